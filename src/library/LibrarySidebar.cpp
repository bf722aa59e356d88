/*
 * Fills a list with section headers and selectable rows, paints both through its own delegate, and
 * keeps the chosen row and the browser's filter in step. Rows are built as plain data first, then
 * turned into items that carry their row's index, which is how a pick finds its filter and a
 * filter finds its item. Control runs both ways: a pick sets the filter, and a filter change moves
 * the selection. The syncing_ flag is held while the code itself changes the selection, so that
 * those changes are not taken for picks.
 */
#include "library/LibrarySidebar.h"

#include "core/Library.h"
#include "library/LibraryBrowser.h"
#include "platform/Fonts.h"
#include "platform/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace pictova {

namespace {

// An item without this role would read as 0 through toInt() and pass for the first row, so headers
// must store -1 explicitly. The role after it, Qt::UserRole + 2, holds the symbol name.
constexpr int kRowRole = Qt::UserRole + 1;   // index into rows_, or -1 for a header
constexpr int kRowHeight = 28;
constexpr int kHeaderHeight = 30;

class SidebarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF r = option.rect;
        const QColor text = option.palette.color(QPalette::Text);
        const QString label = index.data(Qt::DisplayRole).toString();
        // Headers return before the selection and hover drawing, so they never get a pill. The 10
        // taken off the top centres the text in the lower 20 of the header's 30 pixels, nearer to
        // the rows it names.
        if (index.data(kRowRole).toInt() < 0) {
            QColor header = text;
            header.setAlphaF(0.5);
            p->setFont(Fonts::ui(11, QFont::DemiBold));
            p->setPen(header);
            p->drawText(r.adjusted(14, 10, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
            p->restore();
            return;
        }
        const bool chosen = option.state & QStyle::State_Selected;
        const QColor accent = option.palette.color(QPalette::Highlight);
        // The inset leaves a 26-pixel pill in a 28-pixel row, so neighbouring pills stay 2 apart.
        const QRectF pill = r.adjusted(8, 1, -8, -1);
        if (chosen) {
            QColor fill = accent;
            fill.setAlphaF(0.16);
            QPainterPath path;
            path.addRoundedRect(pill, 6, 6);
            p->fillPath(path, fill);
        } else if (option.state & QStyle::State_MouseOver) {
            QColor fill = text;
            fill.setAlphaF(0.05);
            QPainterPath path;
            path.addRoundedRect(pill, 6, 6);
            p->fillPath(path, fill);
        }
        const QRectF icon(pill.left() + 8, pill.center().y() - 8, 16, 16);
        Symbols::draw(*p, index.data(Qt::UserRole + 2).toString(), icon, QFont::Normal, accent);
        const QFont font = Fonts::ui(13, chosen ? QFont::Medium : QFont::Normal);
        const QFontMetricsF fm(font);
        // The text starts 8 after the icon and ends 8 before the pill's edge. In a row 210 wide
        // the pill is 194, the icon ends 24 into it, and the text gets 194 - 24 - 16 = 154.
        const QRectF textRect(icon.right() + 8, pill.top(), pill.right() - icon.right() - 16, pill.height());
        p->setFont(font);
        p->setPen(text);
        // Line breaks and runs of spaces in a stored name become single spaces for drawing, which
        // keeps it on one line; the item's own text is unchanged.
        p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    fm.elidedText(label.simplified(), Qt::ElideRight, textRect.width()));
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        return QSize(LibrarySidebar::kIdealWidth, index.data(kRowRole).toInt() < 0 ? kHeaderHeight : kRowHeight);
    }
};

}  // namespace

LibrarySidebar::LibrarySidebar(LibraryBrowser& browser, QWidget* parent) : QListWidget(parent), browser_(browser) {
    setItemDelegate(new SidebarDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setMinimumWidth(kMinimumWidth);
    // Headers and rows differ in height, so the view must ask the delegate for each item's size.
    setUniformItemSizes(false);
    // A slightly darker panel than the grid, as desktop sidebars are.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window).darker(104));
    setPalette(pal);
    setSpacing(0);

    rebuild();
    // A rebuild throws away all items, so it is skipped when a change to the captures leaves the
    // names of applications and tags as they were.
    connect(&browser_.library(), &Library::docsChanged, this, [this] {
        if (browser_.library().allApps() != apps_ || browser_.library().allTags() != tags_) rebuild();
    });
    connect(&browser_, &LibraryBrowser::filterChanged, this, &LibrarySidebar::showFilter);
    connect(this, &QListWidget::itemSelectionChanged, this, &LibrarySidebar::chosen);
}

// Rows of one section must stay next to each other, because rebuild() starts a new header wherever
// the section name changes.
QList<LibrarySidebar::Row> LibrarySidebar::rowsFor(const QStringList& apps, const QStringList& tags) {
    const QString library = QStringLiteral("Library");
    QList<Row> rows = {
        {library, QStringLiteral("All captures"), QStringLiteral("photo.on.rectangle"), LibraryFilter::all()},
        {library, QStringLiteral("Favorites"), QStringLiteral("star"), LibraryFilter::favorites()},
        {library, QStringLiteral("Today"), QStringLiteral("sun.max"), LibraryFilter::today()},
        {library, QStringLiteral("Last 7 days"), QStringLiteral("calendar"), LibraryFilter::week()},
        {library, QStringLiteral("Templates"), QStringLiteral("rectangle.3.group"), LibraryFilter::templates()},
    };
    for (const QString& app : apps)
        rows.append({QStringLiteral("Apps"), app, QStringLiteral("app.dashed"), LibraryFilter::app(app)});
    for (const QString& tag : tags)
        rows.append({QStringLiteral("Tags"), tag, QStringLiteral("tag"), LibraryFilter::tag(tag)});
    return rows;
}

QStringList LibrarySidebar::sections() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        if (item(i)->data(kRowRole).toInt() < 0) out.append(item(i)->text());
    return out;
}

QListWidgetItem* LibrarySidebar::itemFor(const LibraryFilter& filter) const {
    for (int i = 0; i < count(); ++i) {
        const int row = item(i)->data(kRowRole).toInt();
        // The check for a header comes first: its -1 must not be used to index rows_.
        if (row >= 0 && rows_[row].filter == filter) return item(i);
    }
    return nullptr;
}

QItemSelectionModel::SelectionFlags LibrarySidebar::selectionCommand(const QModelIndex& index,
                                                                    const QEvent* event) const {
    if (index.isValid() && index.data(kRowRole).toInt() < 0) return QItemSelectionModel::NoUpdate;
    return QListWidget::selectionCommand(index, event);
}

QSize LibrarySidebar::sizeHint() const { return QSize(kIdealWidth, QListWidget::sizeHint().height()); }

void LibrarySidebar::rebuild() {
    // Clearing the list drops the selection. Without the flag, chosen() would take that for an
    // empty pick and reset the filter to all captures.
    syncing_ = true;
    apps_ = browser_.library().allApps();
    tags_ = browser_.library().allTags();
    rows_ = rowsFor(apps_, tags_);
    clear();
    QString section;
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_[i].section != section) {
            section = rows_[i].section;
            auto* header = new QListWidgetItem(section, this);
            header->setData(kRowRole, -1);
            header->setFlags(Qt::ItemIsEnabled);
        }
        auto* item = new QListWidgetItem(rows_[i].label, this);
        // The index counts rows, not list positions, which headers shift. With two applications,
        // the first is row 5 but sits at position 7, after the Library header, five rows and the
        // Apps header.
        item->setData(kRowRole, i);
        item->setData(Qt::UserRole + 2, rows_[i].symbol);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    syncing_ = false;
    showFilter();
}

void LibrarySidebar::showFilter() {
    syncing_ = true;
    QListWidgetItem* item = itemFor(browser_.filter());
    if (item) {
        setCurrentItem(item);
        item->setSelected(true);
    } else {
        // The current filter may have no row, for instance when its tag is gone after a rebuild.
        // Nothing is then shown chosen, and the filter itself is left alone.
        clearSelection();
    }
    syncing_ = false;
}

void LibrarySidebar::chosen() {
    if (syncing_) return;
    const QList<QListWidgetItem*> picked = selectedItems();
    // Nothing picked, as when the chosen row is deselected, falls back to all captures.
    const int row = picked.isEmpty() ? -1 : picked.first()->data(kRowRole).toInt();
    browser_.setFilter(row >= 0 ? rows_[row].filter : LibraryFilter::all());
}

}  // namespace pictova
