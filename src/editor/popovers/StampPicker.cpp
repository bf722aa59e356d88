/*
 * Shows stamps as a grid of tiles in titled sections and makes the clicked one the model's current
 * stamp. The picker builds its sections from the recent stamps in the settings, the built-in
 * groups and custom_, its list of the user's own stamps; after adding or removing an image it
 * reads that list again and rebuilds the grid. Tiles ask the model for the current stamp and
 * colour while painting, so for those changes a repaint is enough. The user's pictures are read on
 * a worker thread and painted once they are in the cache. The button shows the selected stamp
 * mark, or else the current stamp.
 */
#include "editor/popovers/StampPicker.h"

#include "model/StampPictures.h"

#include <QApplication>
#include <QPointer>
#include <QThreadPool>

#include "editing/EditorModel.h"
#include "core/Settings.h"
#include "model/Stamps.h"
#include "platform/PaintArea.h"
#include "platform/Opener.h"
#include "platform/Symbols.h"
#include "platform/widgets/HUD.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace pictova {

namespace {

// Six tiles of 40 and five gaps of 6 take 270 pixels; with the margins of 14 on both sides that is
// 298 of the picker's 340, which leaves room for the scroll bar that is always shown.
constexpr int kColumns = 6;

// One replaceable file chooser for all pickers, returned by reference so that setFilePicker can
// assign to it. While it is empty, addImages uses the ordinary file dialog.
StampPicker::FilePicker& filePicker() {
    static StampPicker::FilePicker picker;
    return picker;
}

}  // namespace

// ---- StampCell ------------------------------------------------------------------------

StampCell::StampCell(EditorModel& model, const QString& ref, bool removable, QWidget* parent)
    : QAbstractButton(parent), model_(model), ref_(ref) {
    setFixedSize(40, 40);
    setFocusPolicy(Qt::TabFocus);
    // Repaints the tile when the mouse enters or leaves; paintEvent relies on this for its hover
    // shade.
    setAttribute(Qt::WA_Hover);
    // A stamp's name comes from a file name: plain text in the tool tip.
    setToolTip(plainToolTip(Stamps::name(ref)));
    setAccessibleName(Stamps::name(ref));
    if (removable) {
        // The context menu is made from the widget's actions, so the one action added below is the
        // whole menu. Tiles that aren't removable get neither.
        setContextMenuPolicy(Qt::ActionsContextMenu);
        remove_ = new QAction(QStringLiteral("Remove Stamp"), this);
        connect(remove_, &QAction::triggered, this, [this] { Q_EMIT removeRequested(ref_); });
        addAction(remove_);
    }
}

bool StampCell::isCurrent() const { return ref_ == model_.stamp(); }

void StampCell::paintEvent(QPaintEvent*) {
    // Made when shown, never kept.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0, 0, 40, 40), 7, 7);
    // Being current wins over hovering: the current tile has the accent colour at 20 percent, a
    // hovered one the primary colour at 10 percent and the others at 5.
    QColor back = isCurrent() ? accentColor(this) : primaryColor(this, 1);
    back.setAlphaF(isCurrent() ? 0.2f : (underMouse() ? 0.1f : 0.05f));
    p.fillPath(tile, back);
    if (hasFocus()) {
        p.setPen(QPen(accentColor(this), 2));
        p.drawPath(tile);
    }
    // A picture of the user's is read off the main thread, at the tile's
    // size; the tile shows it once it is there.
    const double ratio = PaintArea::ratio(p);
    // Only references that start with "file:" can take this path; others are drawn at once below.
    // A picture that failed to load isn't tried again by this tile and also falls through to the
    // preview. The cache lookup and the read use the same box, 52 by 52 at a ratio of 2.
    if (ref_.startsWith(QLatin1String("file:")) && !unreadable_ &&
        !StampPictures::cached(ref_, QSizeF(26, 26) * ratio)) {
        // Repaints can come often, for instance on hover, while a read is under way. The flag
        // keeps each of them from queuing another read.
        if (!reading_) {
            reading_ = true;
            QPointer<StampCell> self(this);
            // The worker gets copies of the reference and the size and doesn't touch the tile. It
            // only carries the weak pointer along; that is tested back on the main thread, where
            // widgets are destroyed, so the tile can't vanish between the test and its use.
            QThreadPool::globalInstance()->start([self, ref = ref_, box = QSizeF(26, 26) * ratio] {
                const bool read = StampPictures::get(ref, box) != nullptr;
                QMetaObject::invokeMethod(
                    qApp,
                    [self, read] {
                        if (!self) return;
                        self->reading_ = false;
                        self->unreadable_ = !read;
                        self->update();
                    },
                    Qt::QueuedConnection);
            });
        }
        // Until the picture is there, the tile shows just its background and, if it has the focus,
        // the frame.
        return;
    }
    p.drawImage(QRectF(5, 5, 30, 30), Stamps::preview(ref_, model_.style().color, 30, ratio));
}

// ---- StampPicker ------------------------------------------------------------------------

void StampPicker::setFilePicker(FilePicker picker) { filePicker() = std::move(picker); }

QString StampPicker::startFolder() {
    // The system may name no pictures folder, or name one that doesn't exist; both cases fall back
    // to the home folder.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
    return QDir::homePath();
}

QString StampPicker::fileFilter() {
    QStringList patterns{QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                         QStringLiteral("*.tif"), QStringLiteral("*.tiff")};
    // HEIC and HEIF depend on the image plugins installed with Qt, so they are offered only where
    // Qt reports them as readable. The other patterns are always listed.
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    if (readable.contains("heic")) patterns << QStringLiteral("*.heic");
    if (readable.contains("heif")) patterns << QStringLiteral("*.heif");
    patterns << QStringLiteral("*.pdf") << QStringLiteral("*.svg");
    return QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

StampPicker::StampPicker(EditorModel& model, std::function<void()> close, QWidget* parent)
    : QWidget(parent), model_(model), close_(std::move(close)) {
    setFixedWidth(340);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    scroll_ = new QScrollArea(this);
    scroll_->setFixedHeight(380);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(scroll_);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: palette(mid);"));
    column->addWidget(line);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(10, 10, 10, 10);
    bottom->setSpacing(8);
    add_ = new QPushButton(QStringLiteral("Add Image…"), this);
    add_->setAutoDefault(false);
    connect(add_, &QPushButton::clicked, this, &StampPicker::addImages);
    folder_ = new QPushButton(QStringLiteral("Show Folder"), this);
    folder_->setAutoDefault(false);
    connect(folder_, &QPushButton::clicked, this, [] {
        // The failure callback uses nothing of the picker and is tied to the application, so the
        // message can still appear after the popover has closed.
        Opener::open(QUrl::fromLocalFile(Stamps::folder()), QCoreApplication::instance(), [] {
            HUD::show(Opener::failureMessage(QStringLiteral("the stamp folder")),
                      QStringLiteral("exclamationmark.triangle.fill"), 3);
        });
    });
    bottom->addWidget(add_);
    bottom->addWidget(folder_);
    bottom->addStretch(1);
    column->addLayout(bottom);

    // Must be read before rebuild, which takes the user's stamps from custom_. A rebuild caused by
    // the recent list then uses the list already held.
    custom_ = Stamps::custom();
    rebuild();
    // The tinted tile follows the current stamp; every picture the style colour.
    for (auto signal : {&EditorModel::stampChanged, &EditorModel::styleChanged})
        connect(&model_, signal, this, [this] {
            // Goes through sections_ to reach the tiles, which is why rebuild empties it before
            // the old tiles go.
            for (const auto& s : sections_)
                for (StampCell* c : s.second) c->update();
        });
    connect(&model_.settings(), &Settings::recentStampsChanged, this, &StampPicker::rebuild);
}

QStringList StampPicker::sectionTitles() const {
    QStringList titles;
    for (const auto& s : sections_) titles.append(s.first);
    return titles;
}

QList<StampCell*> StampPicker::cells(const QString& title) const {
    // The first section with the title counts. The result is empty both for an unknown title and
    // for a section without tiles.
    for (const auto& s : sections_)
        if (s.first == title) return s.second;
    return {};
}

void StampPicker::section(QVBoxLayout* column, const QString& title, const QStringList& refs, bool removable) {
    auto* box = new QVBoxLayout;
    box->setSpacing(6);
    box->addWidget(captionLabel(title, body_));
    QList<StampCell*> cells;
    // Only the user's own section is removable, so only there does an empty list show the hint in
    // place of a grid. The section is still recorded in sections_, with no cells.
    if (refs.isEmpty() && removable) {
        QLabel* hint = captionLabel(QStringLiteral("Add your own logos, icons or badges (PNG, PDF, SVG…)."), body_);
        QFont f = hint->font();
        f.setWeight(QFont::Normal);
        hint->setFont(f);
        hint->setWordWrap(true);
        box->addWidget(hint);
    } else {
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(6);
        grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        for (qsizetype i = 0; i < refs.size(); ++i) {
            auto* cell = new StampCell(model_, refs[i], removable, body_);
            // The reference is copied into the lambda, since refs belongs to the caller and is
            // gone by the time of the click.
            connect(cell, &QAbstractButton::clicked, this, [this, ref = refs[i]] { choose(ref); });
            connect(cell, &StampCell::removeRequested, this, &StampPicker::remove);
            // Fills row by row: the eighth stamp has index 7 and lands in row 1, column 1, both
            // counted from 0.
            grid->addWidget(cell, int(i / kColumns), int(i % kColumns));
            cells.append(cell);
        }
        box->addLayout(grid);
    }
    column->addLayout(box);
    sections_.append({title, cells});
}

void StampPicker::rebuild() {
    // The scroll position is noted before the old content goes and set again at the end, so the
    // view doesn't jump to the top when a stamp is added or removed.
    const int at = scroll_->verticalScrollBar()->value();
    sections_.clear();
    if (body_) body_->deleteLater();
    body_ = new QWidget;
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    const QStringList recent = model_.settings().recentStamps();
    // No stamps used yet means no such section at all. Tiles here can't be removed, even when they
    // show one of the user's own stamps; that is done in its own section below.
    if (!recent.isEmpty()) section(column, QStringLiteral("Recent"), recent, false);
    for (const Stamps::Group& g : Stamps::builtIn()) section(column, g.name, g.refs, false);
    section(column, QStringLiteral("My stamps"), custom_, true);
    column->addStretch(1);
    scroll_->setWidget(body_);
    scroll_->verticalScrollBar()->setValue(at);
}

void StampPicker::choose(const QString& ref) {
    model_.chooseStamp(ref);
    // With a mark selected the tool stays as it is. With nothing selected the stamp tool is
    // switched on, so that the next click can place the stamp.
    if (!model_.selection()) model_.setTool(Tool::stamp);
    if (close_) close_();
}

void StampPicker::addImages() {
    const QString message = QStringLiteral("Choose images to use as stamps");
    QWidget* parent = Popover::dialogParent(this);
    // The file chooser runs its own event loop, in which the picker may be destroyed. The weak
    // pointer is checked before any member is used again.
    QPointer<StampPicker> self(this);
    QStringList paths;
    {
        // The picker stays open under the file chooser, and after it.
        const Popover::Hold open(this);
        paths = filePicker() ? filePicker()(parent, message, fileFilter())
                             : QFileDialog::getOpenFileNames(parent, message, startFolder(), fileFilter());
    }
    // An empty list means the user cancelled: nothing is added and the grid stays.
    if (!self || paths.isEmpty()) return;
    const QStringList added = Stamps::addCustom(paths);
    custom_ = Stamps::custom();
    rebuild();
    // Several images can be added in one go; the first one added becomes the current stamp. The
    // picker stays open, unlike after a click on a tile.
    if (!added.isEmpty()) model_.chooseStamp(added.first());
}

void StampPicker::remove(const QString& ref) {
    if (!Stamps::removeCustom(ref))
        model_.tell(QStringLiteral("Couldn't move to the Trash: ") + Stamps::name(ref),
                    QStringLiteral("exclamationmark.triangle.fill"), 1.4);
    // The list is read again whether or not the removal worked, so a stamp that couldn't be moved
    // to the Trash is shown again if it is still listed.
    custom_ = Stamps::custom();
    rebuild();
}

// ---- StampPickerButton -------------------------------------------------------------------

StampPickerButton::StampPickerButton(EditorModel& model, QWidget* parent)
    : PopoverButton(QString(), QStringLiteral("Stamp"), parent), model_(model) {
    setToolTip(QStringLiteral("Choose a stamp"));
    setChevron(true);
    // The selection and the document count as well as the stamp and style, because shownStamp
    // looks at the selected mark, whose stamp an edit or an undo can change.
    for (auto signal : {&EditorModel::stampChanged, &EditorModel::styleChanged, &EditorModel::selectionChanged,
                        &EditorModel::docChanged})
        connect(&model_, signal, this, qOverload<>(&QWidget::update));
}

QString StampPickerButton::shownStamp() const {
    // For a mark of the stamp kind, the text field holds the stamp's reference. Any other
    // selection, or none, leaves the model's current stamp.
    if (const std::optional<Annotation> mark = model_.selected(); mark && mark->kind == Annotation::Kind::stamp)
        return mark->text;
    return model_.stamp();
}

StampPicker* StampPickerButton::picker() const { return popover() ? popover()->findChild<StampPicker*>() : nullptr; }

void StampPickerButton::paintEvent(QPaintEvent* e) {
    // Comes first, as the stamp is painted on top of what it draws.
    BarButton::paintEvent(e);  // the tile and the chevron
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(QRectF(8, (height() - 20) / 2.0, 20, 20),
                Stamps::preview(shownStamp(), model_.style().color, 20, PaintArea::ratio(p)));
}

void StampPickerButton::fill(Popover& popover) {
    QPointer<Popover> guard(&popover);
    // The picker brings its own margins, and without an inset its dividing line and scroll bar
    // reach the popover's edges.
    popover.setInset(0);
    popover.content()->addWidget(new StampPicker(model_, [guard] {
        if (guard) guard->close();
    }, &popover));
}

}  // namespace pictova
