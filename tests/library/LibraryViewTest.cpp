// The library browser as a widget, driven offscreen: the sidebar, the empty
// states, the toolbar, clicks on the grid, drag data and thumbnails.

#include "core/CaptureFiles.h"
#include "library/LibraryGridModel.h"
#include "library/LibraryGridView.h"
#include "library/LibrarySidebar.h"
#include "library/LibraryView.h"
#include "library/Thumb.h"
#include "library/ThumbnailLoader.h"
#include "common/HugePng.h"
#include "model/DocRecord.h"
#include "support/LibraryFixture.h"

#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <sys/resource.h>

#include <cstring>

using namespace pictova;
using pictova::testing::LibraryFixture;

namespace {

// Drives a library view on a temporary library through its widgets and models and compares what
// the sidebar, toolbar, grid and thumbnails then show. Most captures are stored at fixed times
// counted from one start, so their order in the grid, newest first, is known. Tests that click or
// measure show the window and wait for it to be exposed, because cell positions count only once
// the layout is done. Thumbnails are made in the background, so those tests ask once, then keep
// asking until the picture arrives. Sizes and dates are also checked through static functions that
// need no window.
const QDateTime kStart(QDate(2026, 3, 10), QTime(9, 0));

// The most memory the process has held at once.
long peakResidentKiB() {
    // The system keeps this as a high-water mark that doesn't fall when memory is freed. A caller
    // therefore reads it before and after the work and looks at the growth. Linux gives the value
    // in KiB.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Goes from id to row, from row to the item's rectangle and from there to the cell drawn inside
// it. The result is in viewport coordinates, so mouse events must be sent to the viewport. The
// capture must be in the current result.
QPoint centreOf(LibraryGridView* grid, const QUuid& id) {
    const QModelIndex index = grid->model()->index(static_cast<LibraryGridModel*>(grid->model())->rowOf(id), 0);
    return grid->cellRect(grid->visualRect(index)).center().toPoint();
}

}  // namespace

// A slot whose name ends in _data fills a table, and Qt Test runs the slot of the same name once
// for each row; QFETCH reads that row's columns.
class LibraryViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyStates() {
        LibraryFixture f;
        LibraryView view(f.lib());
        QCOMPARE(view.grid()->emptyTitle(), QStringLiteral("No captures yet"));
        QCOMPARE(view.grid()->emptyHint(), QStringLiteral("Press Ctrl+Shift+A to capture an area or window."));
        QCOMPARE(view.gridModel()->rowCount(), 0);

        // Stored after the view was made: the view has to notice the change in the library by
        // itself.
        f.store(LibraryFixture::doc("One", kStart, "Mail"));
        QVERIFY(view.grid()->emptyTitle().isEmpty());
        QCOMPARE(view.gridModel()->rowCount(), 1);
        view.searchField()->setText("nothing like it");
        QCOMPARE(view.browser().search(), QStringLiteral("nothing like it"));
        // The library isn't empty now, so the text speaks of the search and no longer of taking a
        // first capture.
        QCOMPARE(view.grid()->emptyTitle(), QStringLiteral("Nothing matches"));
        QCOMPARE(view.grid()->emptyHint(), QStringLiteral("Try another search or filter."));
    }

    void sidebarSectionsAndFilter() {
        LibraryFixture f;
        LibraryView view(f.lib());
        QCOMPARE(view.sidebar()->sections(), QStringList{"Library"});
        const CaptureDoc d = f.store(LibraryFixture::doc("One", kStart, "Mail & Co", {"b", "a"}));
        // The sections for apps and tags appear with the first capture that has either.
        QCOMPARE(view.sidebar()->sections(), (QStringList{"Library", "Apps", "Tags"}));
        QStringList labels;
        for (const LibrarySidebar::Row& r : view.sidebar()->rows()) labels.append(r.label);
        // The capture's tags are b, a, but the sidebar lists them in alphabetical order.
        QCOMPARE(labels, (QStringList{"All captures", "Favorites", "Today", "Last 7 days", "Templates", "Mail & Co", "a", "b"}));

        view.sidebar()->itemFor(LibraryFilter::tag("a"))->setSelected(true);
        QCOMPARE(view.browser().filter(), LibraryFilter::tag("a"));
        // No row chosen: back to everything.
        view.sidebar()->clearSelection();
        QCOMPARE(view.browser().filter(), LibraryFilter::all());
        QVERIFY(view.sidebar()->itemFor(LibraryFilter::all())->isSelected());

        CaptureDoc plain = d;
        plain.app.clear();
        plain.tags.clear();
        // With the last app and tag gone from the library, their sections go too.
        f.lib().save(plain);
        QCOMPARE(view.sidebar()->sections(), QStringList{"Library"});
    }

    void toolbarFollowsTheSelection() {
        LibraryFixture f;
        const QUuid a = f.store(LibraryFixture::doc("A", kStart)).id;
        const QUuid b = f.store(LibraryFixture::doc("B", kStart.addSecs(60))).id;
        LibraryView view(f.lib());
        QVERIFY(!view.templateButton()->isEnabled());
        QVERIFY(!view.deleteButton()->isEnabled());
        QCOMPARE(view.templateButton()->text(), QStringLiteral("New from template"));
        QCOMPARE(view.deleteButton()->toolTip(), QStringLiteral("Move to Trash"));
        view.browser().setSelection({a});
        view.searchField()->setText("B");  // the selected capture is hidden
        // The buttons follow the selection and not what the grid shows, so a hidden capture can
        // still be used or deleted.
        QVERIFY(view.templateButton()->isEnabled());
        QVERIFY(view.deleteButton()->isEnabled());

        view.templateButton()->click();
        QVERIFY(view.templateSheet());
        view.setTemplateSheet(false);
        view.deleteButton()->click();
        // The hidden but selected capture is the one removed; B, the visible one, stays.
        QVERIFY(!f.lib().doc(a));
        QVERIFY(f.lib().doc(b));
        QVERIFY(view.browser().selection().isEmpty());
        QVERIFY(!view.deleteButton()->isEnabled());
    }

    // The column count is the whole part of (inner + 16) / (size + 16), at least 1. The 16 added
    // to the inner width makes up for the last column, which has no gap after it.
    void gridColumns_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("columnWidth");
        // Inner width = width - 32; columns of at least `size`, 16 apart.
        QTest::newRow("exactly three") << 32.0 + 3 * 200 + 2 * 16 << 200.0 << 3 << 200.0;
        // 716 / 216 is a little over 3. The two gaps take 32 of the 700, and the columns share the
        // remaining 668.
        QTest::newRow("three, widened") << 32.0 + 700 << 200.0 << 3 << (700.0 - 32) / 3;
        // 416 / 216 is below 2, so there is one column. It stops at 1.4 * 200 = 280 instead of
        // filling 400.
        QTest::newRow("one, at most 1.4 x") << 32.0 + 400 << 200.0 << 1 << 280.0;
        // Inner width 118 can't hold a cell of 200, yet there is still one column, and it keeps
        // the full size.
        QTest::newRow("narrow: one at the size") << 150.0 << 200.0 << 1 << 200.0;
        // 1016 / 136 gives 7 columns; six gaps take 96 and leave 904 to share.
        QTest::newRow("small cells") << 32.0 + 1000 << 120.0 << 7 << (1000.0 - 6 * 16) / 7;
    }
    void gridColumns() {
        QFETCH(double, width);
        QFETCH(double, size);
        QFETCH(int, columns);
        QFETCH(double, columnWidth);
        QCOMPARE(LibraryGridView::columnsFor(width, size), columns);
        QCOMPARE(LibraryGridView::columnWidthFor(width, size), columnWidth);
    }

    // What the view lays out, at every window width of a range: as many
    // columns as the width holds at the thumbnail size, all inside the
    // margins, never one short.
    void gridColumnsAsLaidOut_data() {
        QTest::addColumn<double>("size");
        QTest::newRow("smallest") << 120.0;
        QTest::newRow("initial") << 200.0;
        QTest::newRow("between") << 237.0;
        QTest::newRow("largest") << 360.0;
    }
    void gridColumnsAsLaidOut() {
        QFETCH(double, size);
        LibraryFixture f;
        for (int i = 0; i < 12; ++i) f.store(LibraryFixture::doc(QString::number(i), kStart.addSecs(i)));
        LibraryView view(f.lib());
        view.setThumbSize(size);
        view.resize(1040, 680);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, pictova::testing::kStateWaitMs));
        LibraryGridView* grid = view.grid();
        // Failures are collected and reported together after the loop, so one run shows which
        // widths are wrong and not just the first of them.
        QStringList wrong;
        for (int width = 720; width <= 1500; ++width) {
            view.resize(width, 680);
            // The width between the grid's margins, as the window gives it.
            const double inner = grid->width() - grid->verticalScrollBar()->width() - 2 * LibraryGridView::kMargin;
            // The formula from gridColumns, here with the measured inner width: 1000 at size 200
            // gives 1016 / 216, so 4. The limit of 12 is the number of captures; at size 120,
            // twelve columns would need 1616, more than the widest window tried.
            const int expected = std::min(12, std::max(1, int((inner + 16) / (size + 16))));
            int inFirstRow = 0;
            double rightmost = 0;
            const int firstTop = grid->visualRect(grid->model()->index(0, 0)).top();
            for (int row = 0; row < 12; ++row) {
                const QRect item = grid->visualRect(grid->model()->index(row, 0));
                // Cells in one row share their top edge, so the first different one ends the
                // count.
                if (item.top() != firstTop) break;
                ++inFirstRow;
                // The cell is in viewport coordinates; adding the viewport's position makes it
                // comparable with the grid's own right edge.
                rightmost = grid->cellRect(item).right() + grid->viewport()->x();
            }
            const double rightEdge = grid->width() - grid->verticalScrollBar()->width() - LibraryGridView::kMargin;
            // Checks the cells as placed as well as the number the grid reports, since the two
            // could disagree. Half a pixel is allowed for rounding.
            if (inFirstRow != expected || grid->columns() != expected || rightmost > rightEdge + 0.5)
                wrong << QStringLiteral("%1: %2 laid out, %3 expected, right edge %4 of %5")
                             .arg(width).arg(inFirstRow).arg(expected).arg(rightmost).arg(rightEdge);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 12).join(QStringLiteral("; "))));
    }

    // Section headers are labels, not choices: clicking one keeps the filter.
    void sectionHeadersAreNotChoices() {
        LibraryFixture f;
        f.store(LibraryFixture::doc("One", kStart, "Mail", {"draft"}));
        LibraryView view(f.lib());
        view.resize(1040, 680);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, pictova::testing::kStateWaitMs));
        LibrarySidebar* sidebar = view.sidebar();
        view.browser().setFilter(LibraryFilter::tag("draft"));
        QVERIFY(sidebar->itemFor(LibraryFilter::tag("draft"))->isSelected());
        int headers = 0;
        for (int i = 0; i < sidebar->count(); ++i) {
            QListWidgetItem* item = sidebar->item(i);
            // Headers are recognised by the missing selectable flag, the same flag that keeps a
            // click from choosing them.
            if (!(item->flags() & Qt::ItemIsSelectable)) {
                ++headers;
                const QPoint at = sidebar->visualItemRect(item).center();
                QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, at);
                QVERIFY2(view.browser().filter() == LibraryFilter::tag("draft"), qPrintable(item->text()));
                QVERIFY(sidebar->itemFor(LibraryFilter::tag("draft"))->isSelected());
            }
        }
        // Library, Apps and Tags. Without this count the test would pass even if the loop had
        // found no header to click.
        QCOMPARE(headers, 3);
        // A row is still a choice.
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {},
                          sidebar->visualItemRect(sidebar->itemFor(LibraryFilter::app("Mail"))).center());
        QCOMPARE(view.browser().filter(), LibraryFilter::app("Mail"));
    }

    void dateText_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        // The evening hour tells 12-hour and 24-hour clocks apart, and the 42 seconds of the
        // tested time must not appear.
        QTest::newRow("month first, 12-hour") << "en_US" << "Mar 10, 9:05 PM";
        QTest::newRow("day first, 24-hour") << "en_GB" << "10 Mar, 21:05";
        QTest::newRow("C") << "C" << "10 Mar, 21:05";
        QTest::newRow("German") << "de_DE" << "10. März, 21:05";
        QTest::newRow("German, Austria") << "de_AT" << "10. März, 21:05";
        QTest::newRow("French") << "fr_FR" << "10 mars, 21:05";
        // The month-day form and the joining of the time are the locale's own.
        QTest::newRow("Chinese") << "zh_CN" << "3月10日 21:05";
        QTest::newRow("Chinese, Taiwan") << "zh_TW" << "3月10日 下午9:05";
        QTest::newRow("Japanese") << "ja_JP" << "3月10日 21:05";
        QTest::newRow("Korean") << "ko_KR" << "3월 10일 오후 9:05";
        QTest::newRow("Arabic digits") << "ar_EG" << "١٠ مارس، ٩:٠٥ م";
    }
    void dateText() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        const QDateTime t(QDate(2026, 3, 10), QTime(21, 5, 42));
        // Narrow and plain spaces count the same.
        auto plain = [](QString s) { return s.replace(QChar(0x202F), QChar(0x20)); };
        const QString got = plain(Thumb::dateText(t, QLocale(locale)));
        QCOMPARE(got, plain(text));
        CaptureDoc d;
        d.created = t;
        d.tags = {"a", "b"};
        // The details line is the date text, a middle dot and the tags joined with commas.
        QCOMPARE(plain(Thumb::detailsText(d, QLocale(locale))), got + QStringLiteral(" \u00B7 a, b"));
    }

    void cellLayout() {
        // The picture area is 0.72 times as high as the cell is wide; 240 wide gives the 144 used
        // in the thumbnail test below.
        QCOMPARE(Thumb::pictureHeight(200), 144.0);
        LibraryFixture f;
        for (int i = 0; i < 7; ++i) f.store(LibraryFixture::doc(QString::number(i), kStart.addSecs(i)));
        LibraryView view(f.lib());
        view.resize(1040, 680);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, pictova::testing::kStateWaitMs));
        LibraryGridView* grid = view.grid();
        // Waits for the last of the seven cells, so the others have been laid out too.
        QTRY_VERIFY(grid->visualRect(grid->model()->index(6, 0)).isValid());
        QList<QRectF> cells;
        for (int row = 0; row < 7; ++row) cells.append(grid->cellRect(grid->visualRect(grid->model()->index(row, 0))));
        const int n = grid->columns();
        // At least two columns are needed to measure a gap between columns, and fewer than seven
        // so that cells[n] exists and starts the second row.
        QVERIFY(n >= 2 && n < 7);
        for (const QRectF& c : cells) {
            // At the initial size of 200, cells may widen up to 1.4 * 200 = 280.
            QVERIFY2(c.width() >= 200 && c.width() <= 280, qPrintable(QString::number(c.width())));
            // In the grid's own coordinates, inside its 16-pixel margin.
            const QRectF inGrid = c.translated(grid->viewport()->pos());
            QVERIFY(inGrid.left() >= 15.5 && inGrid.right() <= grid->width() - grid->verticalScrollBar()->width() - 15.5);
        }
        // Columns 16 apart, rows 18 apart, first cell 16 from the corner.
        QVERIFY(qAbs(cells[1].left() - cells[0].right() - 16) <= 1);
        QVERIFY(qAbs(cells[n].top() - cells[0].bottom() - 18) <= 1);
        QVERIFY(qAbs(cells[0].left() + grid->viewport()->x() - 16) <= 1);
        QVERIFY(qAbs(cells[0].top() + grid->viewport()->y() - 16) <= 1);

        // A bigger thumbnail size makes fewer, taller cells.
        view.sizeSlider()->setValue(360);
        QCOMPARE(view.thumbSize(), 360.0);
        // Compares with the cells measured before the slider moved, which is why they were kept as
        // copies.
        QVERIFY(grid->columns() < n);
        QVERIFY(grid->cellRect(grid->visualRect(grid->model()->index(0, 0))).height() > cells[0].height());
    }

    // The thumbnail keeps its aspect ratio inside the 8-point margin and sits
    // in the picture area's top trailing corner, under the star.
    void thumbnailInTheTopTrailingCorner_data() {
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<QRectF>("expected");
        // The area 0,0 240x144: inside the margin 8,8 224x128.
        QTest::newRow("wide: touches the sides, at the top") << QSizeF(448, 128) << QRectF(8, 8, 224, 64);
        // The scale is the smaller of 224 / 50 and 128 / 100, so 1.28, which gives 64 x 128. Set
        // against the right margin, it starts at 8 + 224 - 64 = 168.
        QTest::newRow("tall: touches top and bottom, at the right") << QSizeF(50, 100) << QRectF(168, 8, 64, 128);
        // Enlarged by 2: small pictures are scaled up to the area as well.
        QTest::newRow("same shape: fills it") << QSizeF(112, 64) << QRectF(8, 8, 224, 128);
        // A picture with no width has no shape to fit, so the result is an empty rectangle, and
        // the check against the star is passed over.
        QTest::newRow("empty picture") << QSizeF(0, 10) << QRectF();
    }
    void thumbnailInTheTopTrailingCorner() {
        QFETCH(QSizeF, image);
        QFETCH(QRectF, expected);
        const QRectF area(0, 0, 240, 144);
        const QRectF got = Thumb::imageRect(area, image);
        QCOMPARE(got, expected);
        if (!got.isEmpty()) QVERIFY(got.intersects(Thumb::starRect(area)));
    }

    void clicksOnTheGrid() {
        LibraryFixture f;
        QList<QUuid> ids;
        // Each new capture goes to the front of the list, so ids[0] is the newest and the index
        // matches the row in the grid.
        for (int i = 0; i < 4; ++i) ids.prepend(f.store(LibraryFixture::doc(QString::number(i), kStart.addSecs(i))).id);
        LibraryView view(f.lib());
        view.resize(1040, 680);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, pictova::testing::kStateWaitMs));
        QWidget* vp = view.grid()->viewport();
        QList<QUuid> opened;
        connect(&view, &LibraryView::editorRequested, this, [&](const QUuid& id) { opened.append(id); });

        QTest::mouseClick(vp, Qt::LeftButton, {}, centreOf(view.grid(), ids[0]));
        QCOMPARE(view.browser().selection().toList(), QList<QUuid>{ids[0]});
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, centreOf(view.grid(), ids[2]));
        QCOMPARE(view.browser().selection().toList(), (QList<QUuid>{ids[0], ids[2]}));
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, centreOf(view.grid(), ids[3]));
        // Four includes ids[1], which was never clicked: the Shift click takes in the whole range
        // back to the first cell.
        QCOMPARE(view.browser().selection().size(), 4);
        // The gap between cells is empty space.
        const QPoint gap = centreOf(view.grid(), ids[0]) +
                           QPoint(int(view.grid()->columnWidth() / 2 + 8), 0);
        QTest::mouseClick(vp, Qt::LeftButton, {}, gap);
        QVERIFY(view.browser().selection().isEmpty());

        QTest::mouseDClick(vp, Qt::LeftButton, {}, centreOf(view.grid(), ids[1]));
        QCOMPARE(opened, QList<QUuid>{ids[1]});
    }

    // Deleting and adding captures moves rows instead of rebuilding the grid,
    // so it keeps its scroll position; an unrelated new result rebuilds it.
    void gridRowsFollowTheLibrary() {
        LibraryFixture f;
        QList<QUuid> ids;  // newest first
        for (int i = 0; i < 6; ++i) ids.prepend(f.store(LibraryFixture::doc(QString::number(i), kStart.addSecs(i))).id);
        LibraryView view(f.lib());
        LibraryGridModel* model = view.gridModel();
        // The spies are set up after the view has been filled, so they count only the changes made
        // below.
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        auto rowIds = [&] {
            QList<QUuid> out;
            for (const CaptureDoc& d : model->docs()) out.append(d.id);
            return out;
        };

        f.lib().deleteDocs({ids[1], ids[2], ids[4]});
        QCOMPARE(rowIds(), (QList<QUuid>{ids[0], ids[3], ids[5]}));
        // Removal runs from the bottom up, so the row numbers of the part still to be removed stay
        // valid. Neighbouring rows 1 and 2 go in one step.
        QCOMPARE(removed.count(), 2);  // rows 4, then 1 to 2
        // The signal's arguments are the parent, the first row and the last row, so index 1 is the
        // first row and index 2 the last.
        QCOMPARE(removed.at(0).at(1).toInt(), 4);
        QCOMPARE(removed.at(1).at(1).toInt(), 1);
        QCOMPARE(removed.at(1).at(2).toInt(), 2);
        QCOMPARE(model->rowOf(ids[5]), 2);

        const QUuid added = f.store(LibraryFixture::doc("new", kStart.addSecs(60))).id;
        QCOMPARE(rowIds(), (QList<QUuid>{added, ids[0], ids[3], ids[5]}));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(reset.count(), 0);

        view.browser().setSearch("new");
        QCOMPARE(rowIds(), QList<QUuid>{added});
        // The one match was already in the grid, so the other rows are just taken out.
        QCOMPARE(reset.count(), 0);
        view.browser().setSearch("0");
        // The old result held only the new capture and this one only the oldest. With no row in
        // common there is nothing to keep, so the model resets.
        QCOMPARE(rowIds(), QList<QUuid>{ids[5]});  // the oldest, titled "0"
        QCOMPARE(reset.count(), 1);
    }

    void dragCarriesTheExportedPicture() {
        LibraryFixture f;
        const CaptureDoc d = f.store(LibraryFixture::doc("Drag me", kStart), Qt::green, QSize(90, 60));
        std::unique_ptr<QMimeData> data(LibraryGridView::dragData(f.lib(), d.id));
        QCOMPARE(data->urls().size(), 1);
        const QString path = data->urls().first().toLocalFile();
        // The file is named after the title, with something before it; the check leaves that part
        // open.
        QVERIFY(path.endsWith(QStringLiteral(" Drag me.png")));
        QVERIFY(QFile::exists(path));
        QImage picture;
        QVERIFY(picture.loadFromData(data->data("image/png"), "PNG"));
        QCOMPARE(picture.size(), QSize(90, 60));

        QFile::remove(QDir(f.folder()).filePath(uuidText(d.id) + ".png"));
        std::unique_ptr<QMimeData> empty(LibraryGridView::dragData(f.lib(), d.id));
        // When the picture file is gone the drag data is an object without formats, not null, so a
        // caller may still read it.
        QVERIFY(empty->formats().isEmpty());
    }

    // Thumbnails arrive later, from their files or made again when the file
    // is gone, and a rewritten thumbnail replaces the one shown.
    void thumbnailsArriveInTheBackground() {
        LibraryFixture f;
        const CaptureDoc d = f.store(LibraryFixture::doc("T", kStart), Qt::red, QSize(400, 200));
        ThumbnailLoader loader(f.lib());
        // The first request returns a null image and starts the loading; repeated requests pick up
        // the result.
        QVERIFY(loader.image(d.id, QSize(100, 100)).isNull());
        QTRY_VERIFY(!loader.image(d.id, QSize(100, 100)).isNull());
        QImage first = loader.image(d.id, QSize(100, 100));
        // The 100-pixel box is rounded up to 128, and 400 x 200 fitted into it gives 128 x 64.
        QCOMPARE(first.size(), QSize(128, 64));  // fitted in the box rounded up to 128
        QCOMPARE(first.pixelColor(10, 10), QColor(Qt::red));

        // The editor saves a new picture: the library writes the thumbnail again.
        QImage blue(400, 200, QImage::Format_RGBA8888_Premultiplied);
        blue.fill(Qt::blue);
        QTest::qWait(20);  // a file time the loader can tell apart
        f.lib().save(*f.lib().doc(d.id), blue, true, true);
        // The old red picture may still be returned for a while, so the colour is polled instead
        // of checked once.
        QTRY_COMPARE(loader.image(d.id, QSize(100, 100)).pixelColor(10, 10), QColor(Qt::blue));

        // Without a thumbnail file it is made again from the stored picture.
        const QString thumb = QDir(f.folder()).filePath(uuidText(d.id) + "-thumb.png");
        QVERIFY(QFile::remove(thumb));
        // A second library and loader on the same folder have served no request yet, so the
        // picture can't come from what the first loader holds.
        Library reopened(f.folder());
        ThumbnailLoader fresh(reopened);
        fresh.image(d.id, QSize(100, 100));
        QTRY_VERIFY(!fresh.image(d.id, QSize(100, 100)).isNull());
        QVERIFY(QFile::exists(thumb));
        // Waits for the background work to end before the loader and its library are destroyed at
        // the end of the test.
        QTRY_VERIFY(!fresh.busy());
    }

    // A 23000 x 23000 capture in a small file, its record with a blur mark, a
    // mask or a cut, and no thumbnail: the grid and the tray menu both ask for
    // it at once. It is made once, from a reduced read of the picture (and of
    // the mask) with the blur, mask and cut applied at that scale, and
    // nothing near the picture's decoded size is ever held.
    void aHugeCaptureGetsOneThumbnailFromAReducedRead_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("blur mark") << "blur";
        QTest::newRow("mask") << "mask";
        QTest::newRow("one cut") << "cut";
    }
    void aHugeCaptureGetsOneThumbnailFromAReducedRead() {
        QFETCH(QString, change);
        // Decoded at three bytes a pixel, 23000 x 23000 takes about 1.5 GiB, far above the growth
        // allowed below.
        constexpr int kSide = 23000;
        LibraryFixture f;
        CaptureDoc doc = LibraryFixture::doc("Huge", kStart);
        doc.width = doc.height = kSide;
        // A light page with dark bands across it and two dark dots: one under
        // the blur mark, one outside it.
        const QRect hidden(11440, 13000, 120, 120), shown(11440, 20000, 120, 120);
        // Fills one row at a time, so the picture is never held whole while it is written. A band
        // is 997 rows high and the first covers rows 2991 to 3987. Both dots lie on light rows:
        // 13000 / 997 is 13 and 20000 / 997 is 20, and each leaves 6, not 3, when divided by 7.
        const auto page = [&](int y, uchar* rgb) {
            const bool band = (y / 997) % 7 == 3;
            std::memset(rgb, band ? 40 : 245, size_t(kSide) * 3);
            for (const QRect& dot : {hidden, shown})
                if (y >= dot.top() && y <= dot.bottom())
                    std::memset(rgb + size_t(dot.left()) * 3, 20, size_t(dot.width()) * 3);
        };
        const QString base = QDir(f.folder()).filePath(uuidText(doc.id));
        QVERIFY(testing::writeHugePng(base + ".png", kSide, kSide, 3, page));
        // Long runs of equal rows compress well. The limit is 4 MiB, as the shift is done before
        // the comparison.
        QVERIFY(QFileInfo(base + ".png").size() < 4 << 20);
        if (change == "blur") {
            Annotation blur;
            blur.kind = Annotation::Kind::blur;
            // The mark covers rows 12000 to 14500 and so the first dot; the second, at row 20000,
            // stays clear of it.
            blur.start = QPointF(5000, 12000);
            blur.end = QPointF(18000, 14500);
            doc.annotations = {blur};
        } else if (change == "mask") {
            doc.maskID = QUuid::createUuid();
            QVERIFY(testing::writeHugePng(f.lib().maskURL(doc.id, *doc.maskID), kSide, kSide, 1,
                                          [](int, uchar* grey) {
                                              // One byte a pixel: 0 drops the picture there and
                                              // 255 keeps it.
                                              std::memset(grey, 0, kSide / 2);  // the left half is dropped
                                              std::memset(grey + kSide / 2, 255, kSide - kSide / 2);
                                          }));
        } else {
            doc.cuts = QList<Cut>{Cut{false, 0, 2991, Cut::Edge::none}};  // up to the first band
        }
        {
            // The record is written straight to its file, not saved through the library, so no
            // thumbnail exists yet. The library used for the test is opened afterwards and finds
            // the capture on disk.
            QFile record(base + ".json");
            QVERIFY(record.open(QIODevice::WriteOnly));
            record.write(*DocRecord::write(doc));
        }

        Library lib(f.folder());
        QVERIFY(lib.doc(doc.id));
        ThumbnailLoader grid(lib);
        // This counter and the memory peak cover the whole process, so both are read after the
        // large files are written and only the difference is judged.
        const int made = CaptureFiles::thumbnailsMadeFromFiles();
        const long peak = peakResidentKiB();
        // This request and the loader's on the next line come before either can be answered, so
        // they ask for the same thumbnail at once.
        QVERIFY(!lib.thumbnail(doc.id));  // the tray's recent captures
        QVERIFY(grid.image(doc.id, QSize(200, 200)).isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!grid.image(doc.id, QSize(200, 200)).isNull(), 120000);
        // Both sides must be idle before the counts are compared, or a second thumbnail still in
        // the making would be missed.
        QTRY_VERIFY_WITH_TIMEOUT(!lib.makingThumbnail(doc.id) && !grid.busy(), 120000);
        const long grown = peakResidentKiB() - peak;
        QVERIFY2(grown < 256 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(grown)));
        // Two requests, one thumbnail made: the second one shares the work of the first.
        QCOMPARE(CaptureFiles::thumbnailsMadeFromFiles() - made, 1);

        const std::optional<QImage> thumb = lib.thumbnail(doc.id);
        QVERIFY(thumb);
        // The thumbnail written to disk has the size of the one the library hands out.
        QCOMPARE(QImage(base + "-thumb.png").size(), thumb->size());
        const auto grey = [&](int x, int y) { return qGray(thumb->pixel(x, y)); };
        // Converts a position in the capture to one in the 480-pixel thumbnail: 11500 becomes 240
        // and 3500 becomes 73, inside the first band, which covers about rows 62 to 83.
        const auto at = [](int v) { return int(v * 480.0 / kSide); };
        if (change == "blur") {
            QCOMPARE(thumb->size(), QSize(480, 480));
            // A dot of 120 pixels shrinks to about 2.5, so its edge mixes with the page. The limit
            // lies between the dot's 20 and the page's 245 to allow for that.
            QVERIFY2(grey(at(11500), at(20060)) < 140, "the dot outside the blur shows");
            QVERIFY2(grey(at(11500), at(13060)) > 180, "the dot under the blur is hidden");
            QVERIFY(grey(240, at(3500)) < 80);   // a band
            QVERIFY(grey(240, at(1000)) > 220);  // the page
        } else if (change == "mask") {
            QCOMPARE(thumb->size(), QSize(480, 480));
            // Column 100 lies in the dropped left half and column 380 in the kept right half; the
            // border is at 240.
            QCOMPARE(thumb->pixelColor(100, 240).alpha(), 0);
            QCOMPARE(thumb->pixelColor(380, 240).alpha(), 255);
            QVERIFY(grey(380, at(3500)) < 80);
        } else {
            // The cut takes 2991 rows and leaves 20009. Scaled by 480 / 23000 that is 417.6, which
            // comes out as 417.
            QCOMPARE(thumb->size(), QSize(480, 417));  // 23000 x 20009
            // The band of 997 rows now covers about the first 20 rows of the thumbnail, so row 10
            // is dark and row 40 is page again.
            QVERIFY(grey(240, 10) < 80);   // the first band is now at the top
            QVERIFY(grey(240, 40) > 220);
        }
    }
};

QTEST_MAIN(LibraryViewTest)
#include "LibraryViewTest.moc"
