/*
 * Lays captures out in equal slots, with a centred cell in each, and turns mouse input into
 * selection, open, menu and drag actions. Sizes flow one way: the viewport width and thumbnail
 * size give the column count, then the cell width, then the slot size handed to the list view. The
 * selection lives in the browser, not in Qt's selection model. A press only remembers its capture;
 * the release, a drag or a double click decides what it meant.
 */
#include "library/LibraryGridView.h"

#include "core/Library.h"
#include "library/LibraryBrowser.h"
#include "library/LibraryGridModel.h"
#include "library/Thumb.h"
#include "library/ThumbDelegate.h"
#include "library/ThumbnailLoader.h"
#include "platform/Fonts.h"
#include "platform/Symbols.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>

#include <cmath>

namespace pictova {

namespace {
// Distances of the message for an empty grid; the top one counts from the view's edge, not the
// viewport's.
constexpr double kEmptyTop = 120;
constexpr double kEmptySpacing = 12;
constexpr double kEmptySymbol = 44;
}  // namespace

LibraryGridView::LibraryGridView(LibraryBrowser& browser, LibraryGridModel& model, ThumbnailLoader& loader,
                                 QWidget* parent)
    : QListView(parent), browser_(browser), model_(model), loader_(loader) {
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setLayoutMode(QListView::SinglePass);
    setUniformItemSizes(true);
    // The browser keeps the selection, and the mouse handlers below start drags themselves, so the
    // list view's own versions are off.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setFrameShape(QFrame::NoFrame);
    // Always on, so the viewport width, and with it the column count, doesn't depend on how many
    // rows there are.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Window);
    // Half a gap of every cell's slot lies outside it; the rest of the margin
    // is kept here. The list view starts a new row for a slot that would end
    // exactly at the viewport's right edge, so the viewport reaches one pixel
    // further right than the slots may (see layoutWidth()).
    setViewportMargins(int(kMargin - kColumnGap / 2), int(kMargin - kRowGap / 2), int(kMargin - kColumnGap / 2) - 1,
                       int(kMargin - kRowGap / 2));

    setModel(&model_);
    setItemDelegate(new ThumbDelegate(*this, model_, browser_, loader_));
    connect(&loader_, &ThumbnailLoader::loaded, this, [this](const QUuid& id) { model_.touch(id); });
    connect(&browser_.library(), &Library::thumbVersionChanged, viewport(), qOverload<>(&QWidget::update));
    // The message for an empty grid is painted on the viewport itself, so a reset must repaint all
    // of it.
    connect(&model_, &QAbstractItemModel::modelReset, viewport(), qOverload<>(&QWidget::update));
    relayout();
}

void LibraryGridView::setThumbSize(double size) {
    size = std::clamp(size, 120.0, 360.0);
    // Compared after clamping, so pushing past either end causes no new layout.
    if (size == thumbSize_) return;
    thumbSize_ = size;
    relayout();
}

// n cells need n sizes and n - 1 gaps, hence the gap added to the inner width. If the gap were 20,
// an inner width of 500 and size 150 would give 520 / 170, so 3 columns. A view too narrow for one
// cell still gets one.
int LibraryGridView::columnsFor(double width, double size) {
    const double inner = width - 2 * kMargin;
    return std::max(1, int(std::floor((inner + kColumnGap) / (size + kColumnGap))));
}

// Shares out what the gaps leave: in the same example (500 - 40) / 3, about 153. The upper bound
// keeps a few columns in a wide view from growing without end.
double LibraryGridView::columnWidthFor(double width, double size) {
    const double inner = width - 2 * kMargin;
    const int n = columnsFor(width, size);
    const double share = (inner - (n - 1) * kColumnGap) / n;
    return std::clamp(share, size, 1.4 * size);
}

// Leaves out the extra pixel the right viewport margin gave away.
int LibraryGridView::layoutWidth() const { return viewport()->width() - 1; }

// The slots are narrower than the view by the side margins.
int LibraryGridView::columns() const {
    // columnsFor() expects the full width and takes the margins off itself, so the part lying
    // outside the viewport is added back.
    return columnsFor(layoutWidth() + 2 * (kMargin - kColumnGap / 2), thumbSize_);
}

double LibraryGridView::columnWidth() const {
    return columnWidthFor(layoutWidth() + 2 * (kMargin - kColumnGap / 2), thumbSize_);
}

void LibraryGridView::relayout() {
    const int n = columns();
    // At least 1, so a view not yet given a width can't produce an empty slot.
    const double width = std::max(1, layoutWidth());
    // Every column gets an equal slot of the width; the cell sits centred in
    // it. One column too wide for the view still keeps to the width, so that
    // the list view doesn't start with an empty row.
    const double slot = std::min(std::max(columnWidth() + kColumnGap, width / n), width);
    // Rounded down across, so the columns together never exceed the width; rounded up in height,
    // so rows don't overlap.
    const QSize grid(int(std::floor(slot)), int(std::ceil(Thumb::cellHeight(thumbSize_) + kRowGap)));
    if (grid != gridSize()) setGridSize(grid);
    verticalScrollBar()->setSingleStep(grid.height() / 4);
    viewport()->update();
}

// Takes the whole slot of an item and returns the part the cell covers, with half a row gap above
// it.
QRectF LibraryGridView::cellRect(const QRect& item) const {
    const double w = columnWidth();
    return QRectF(item.x() + (item.width() - w) / 2, item.y() + kRowGap / 2, w, Thumb::cellHeight(thumbSize_));
}

// indexAt() answers for the whole slot, so the cell is tested too: a point in the gaps is on no
// capture.
std::optional<QUuid> LibraryGridView::captureAt(QPoint pos) const {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || !cellRect(visualRect(index)).contains(pos)) return std::nullopt;
    const CaptureDoc* d = model_.docAt(index.row());
    if (!d) return std::nullopt;
    return d->id;
}

QString LibraryGridView::emptyTitle() const {
    if (model_.rowCount() > 0) return {};
    return browser_.library().docs().isEmpty() ? QStringLiteral("No captures yet") : QStringLiteral("Nothing matches");
}

QString LibraryGridView::emptyHint() const {
    if (model_.rowCount() > 0) return {};
    return browser_.library().docs().isEmpty() ? QStringLiteral("Press Ctrl+Shift+A to capture an area or window.")
                                               : QStringLiteral("Try another search or filter.");
}

// Returns an object in every case, without content when the export or reading fails. It offers
// both a file link and the PNG bytes, so targets that take either can accept the drop.
QMimeData* LibraryGridView::dragData(Library& library, const QUuid& id) {
    auto* data = new QMimeData;
    const std::optional<QString> path = library.exportTemp(id);
    if (!path) return data;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) return data;
    data->setUrls({QUrl::fromLocalFile(*path)});
    data->setData(QStringLiteral("image/png"), file.readAll());
    return data;
}

void LibraryGridView::resizeEvent(QResizeEvent* e) {
    QListView::resizeEvent(e);
    relayout();
}

void LibraryGridView::paintEvent(QPaintEvent* e) {
    QListView::paintEvent(e);
    const QString title = emptyTitle();
    if (title.isEmpty()) return;

    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    QColor secondary = palette().color(QPalette::Text);
    secondary.setAlphaF(0.45);
    const double w = layoutWidth();
    // Painting starts below the viewport's top margin, so that margin is taken off the distance.
    double y = kEmptyTop - (kMargin - kRowGap / 2);
    Symbols::draw(p, QStringLiteral("camera.viewfinder"), QRectF(w / 2 - kEmptySymbol / 2, y, kEmptySymbol, kEmptySymbol),
                  QFont::Normal, secondary);
    y += kEmptySymbol + kEmptySpacing;

    const QFont titleFont = Fonts::ui(17, QFont::DemiBold);
    const QFontMetricsF tm(titleFont);
    p.setFont(titleFont);
    p.setPen(palette().color(QPalette::Text));
    p.drawText(QRectF(0, y, w, tm.height()), Qt::AlignHCenter | Qt::AlignVCenter, title);
    y += tm.height() + kEmptySpacing;

    const QFont hintFont = Fonts::ui(13);
    const QFontMetricsF hm(hintFont);
    QColor hintColor = palette().color(QPalette::Text);
    hintColor.setAlphaF(0.55);
    p.setFont(hintFont);
    p.setPen(hintColor);
    p.drawText(QRectF(0, y, w, hm.height()), Qt::AlignHCenter | Qt::AlignVCenter, emptyHint());
}

void LibraryGridView::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    // Other buttons leave the selection and the remembered press alone, so a right click doesn't
    // deselect what the menu may act on.
    if (e->button() != Qt::LeftButton) {
        e->accept();
        return;
    }
    pressAt_ = e->position().toPoint();
    pressed_ = captureAt(pressAt_);
    // A press beside the cells clears at once, whatever keys are held.
    if (!pressed_) browser_.clearSelection();
    e->accept();
}

void LibraryGridView::mouseMoveEvent(QMouseEvent* e) {
    if (!pressed_ || !(e->buttons() & Qt::LeftButton)) return;
    if ((e->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // Forgotten before the drag begins, so a release afterwards can't count as a click. The drag
    // carries this one capture, even when several are selected.
    const QUuid id = *std::exchange(pressed_, std::nullopt);
    startDragOf(id);
}

void LibraryGridView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // Both states are reset before either is judged, so nothing carries over to the next click.
    const std::optional<QUuid> pressed = std::exchange(pressed_, std::nullopt);
    if (std::exchange(swallowRelease_, false)) return;
    // Releasing over another cell or a gap cancels the click. Key modifiers are those held at
    // release.
    if (pressed && captureAt(e->position().toPoint()) == pressed) browser_.tap(*pressed, e->modifiers());
}

void LibraryGridView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // Qt sends press, release, double click, release. The first release already tapped the
    // capture; a second tap would, with Ctrl held, undo it.
    swallowRelease_ = true;
    pressed_.reset();
    if (const std::optional<QUuid> id = captureAt(e->position().toPoint())) Q_EMIT openRequested(*id);
}

void LibraryGridView::contextMenuEvent(QContextMenuEvent* e) {
    const std::optional<QUuid> id = captureAt(e->pos());
    if (!id) return;
    const int row = model_.rowOf(*id);
    if (const CaptureDoc* d = model_.docAt(row)) {
        const CaptureDoc doc = *d;  // the row may change while the menu is open
        Q_EMIT menuRequested(doc, e->globalPos());
    }
    e->accept();
}

void LibraryGridView::startDragOf(const QUuid& id) {
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData(browser_.library(), id));
    const QImage image = loader_.image(id, QSize(1, 1));
    if (!image.isNull()) {
        const QImage icon = image.scaled(QSize(120, 120), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        drag->setPixmap(QPixmap::fromImage(icon));
        // Centres the picture under the pointer. Without an image the drag still runs, with no
        // picture set.
        drag->setHotSpot(QPoint(icon.width() / 2, icon.height() / 2));
    }
    // Only copying is offered, so a drop target can't ask for a move.
    drag->exec(Qt::CopyAction);
}

}  // namespace pictova
