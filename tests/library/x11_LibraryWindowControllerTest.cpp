// The library window on a real X server with a window manager, driven as a
// person would with xdotool: 50 captures, a search typed in, a sidebar
// filter clicked, cells clicked and double-clicked, the context menu and the
// template sheet opened, the window closed and shown again. When
// PICTOVA_TEST_SHOTS names a folder, pictures of the screen at each stage are
// written there.

#include "app/AppCommands.h"
#include "library/LibraryGridModel.h"
#include "library/LibraryGridView.h"
#include "library/LibrarySidebar.h"
#include "library/LibraryView.h"
#include "library/LibraryWindowController.h"
#include "library/TagPrompt.h"
#include "library/TemplatePicker.h"
#include "library/ThumbnailLoader.h"
#include "platform/Fonts.h"
#include "support/LibraryFixture.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolButton>

using namespace pictova;
using pictova::testing::LibraryFixture;

namespace {

// True only when the program could be started and ended with exit code 0. The call blocks until
// then, so one step of input is sent before the next begins; what the window makes of it still has
// to be waited for.
bool xdotool(const QStringList& args) { return QProcess::execute("xdotool", args) == 0; }

// Takes screen coordinates. With --sync the pointer has arrived before the click is sent, so the
// click can't land at the old place. Buttons are numbered as X does it: 1 is the left one, 3 the
// right one.
void clickAt(QPoint global, const QString& button = "1") {
    xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())});
    xdotool({"click", button});
}

struct App {
    const char* name;
    QColor tint;
};
// Capture i belongs to entry i % 5, so Mail owns captures 1, 6, 11 and so on. The sidebar step
// looks the name "Mail" up again, and windowPicture compares with "Terminal".
const App kApps[] = {{"Web Browser", QColor(52, 120, 246)}, {"Mail", QColor(42, 157, 143)},
                     {"Terminal", QColor(40, 44, 52)},      {"Editor", QColor(142, 68, 173)},
                     {"Files", QColor(230, 126, 34)}};
const char* const kTitles[] = {"Pricing page",  "Inbox",          "Build log",     "Settings.cpp",
                               "Downloads",     "Checkout flow",  "Invoice 2041",  "Release notes",
                               "Team calendar", "Dashboard",      "Profile",       "Error dialog"};

// A picture that looks like a window of the application.
QImage windowPicture(int i, const App& app) {
    // Two landscape shapes and a portrait one take turns, so the grid has to fit different
    // proportions into its cells.
    const QSize size(i % 3 == 0 ? QSize(1200, 800) : i % 3 == 1 ? QSize(1440, 900) : QSize(900, 1100));
    QImage img(size, QImage::Format_RGBA8888_Premultiplied);
    const bool dark = QString(app.name) == "Terminal";
    img.fill(dark ? QColor(30, 32, 38) : QColor(250, 250, 252));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 0, size.width(), 56), app.tint);
    p.setFont(Fonts::ui(26, QFont::DemiBold));
    p.setPen(Qt::white);
    p.drawText(QRect(24, 0, size.width(), 56), Qt::AlignVCenter, QString(app.name) + " — " + kTitles[i % 12]);
    // Starts below the title bar but is as tall as the whole picture; the painter clips the 56
    // pixels that stick out at the bottom.
    p.fillRect(QRect(0, 56, 220, size.height()), dark ? QColor(24, 26, 30) : app.tint.lighter(185));
    QColor ink = dark ? QColor(120, 220, 140) : QColor(60, 64, 72);
    for (int row = 0; row < 14; ++row) {
        const int y = 100 + row * 48;
        p.fillRect(QRect(24, y, 150, 14), dark ? QColor(60, 64, 72) : app.tint.lighter(150));
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        // Bar widths run from 200 to 699 and depend only on i and row, so each run draws the same
        // pictures: capture 1, row 1 gives 200 + (37 + 53) % 500 = 290.
        const int w = 200 + ((i * 37 + row * 53) % 500);
        p.drawRoundedRect(QRect(260, y, w, 16), 6, 6);
    }
    if (i % 4 == 0) {
        p.setBrush(app.tint);
        p.drawRoundedRect(QRect(size.width() - 260, size.height() - 120, 200, 56), 12, 12);
    }
    return img;
}

// Asking for winId creates the native window if there is none yet, so the id can be handed to
// xprop and xdotool.
QString windowId(QWidget* w) { return QString::number(w->winId()); }

// The frame the window manager drew around a window, as it announces it:
// left, right, top, bottom; empty while there is none.
QList<int> frameExtents(QWidget* w) {
    QProcess p;
    p.start("xprop", {"-id", windowId(w), "_NET_FRAME_EXTENTS"});
    if (!p.waitForFinished(5000)) return {};
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // For a property that isn't set, xprop prints a line without an equals sign, which gives the
    // empty list.
    const qsizetype eq = out.indexOf('=');
    if (eq < 0) return {};
    QList<int> values;
    for (const QString& part : out.mid(eq + 1).split(',')) values.append(part.trimmed().toInt());
    return values.size() == 4 ? values : QList<int>{};
}

// The window's outer rectangle on screen: its content where X put it, grown
// by the frame.
QRect outerRect(QWidget* w) {
    // The extents come as left, right, top, bottom, while adjusted takes left, top, right, bottom,
    // hence the crossed indices. Content of 1040 x 680 at (100, 130) with extents 1, 1, 28, 1
    // becomes 1042 x 709 at (99, 102).
    const QList<int> e = frameExtents(w);
    const QRect content(w->mapToGlobal(QPoint(0, 0)), w->size());
    if (e.isEmpty()) return content;
    return content.adjusted(-e[0], -e[2], e[1], e[3]);
}

// Counts the leading items that share the top edge of item 0. This measures the layout itself
// instead of asking the grid for its column count. An empty model gives 0, and a single row ends
// the loop through the row count.
int columnsShown(LibraryGridView* grid) {
    const int rows = grid->model()->rowCount();
    const int top = rows > 0 ? grid->visualRect(grid->model()->index(0, 0)).top() : 0;
    int n = 0;
    while (n < rows && grid->visualRect(grid->model()->index(n, 0)).top() == top) ++n;
    return n;
}

}  // namespace

// One fixture serves all the tests: Qt Test runs initTestCase first and then the slots in the
// order they are declared, on the same object. The tests that use f expect the 50 captures to be
// still there.
class LibraryWindowControllerX11Test : public QObject {
    Q_OBJECT

    LibraryFixture f;
    QString shots;
    // Index i is the capture made with number i, which is also its row in the grid while no search
    // or filter is set.
    QList<QUuid> ids;  // newest first
    QUuid favoriteId;

    // Grabs a part of the screen and not the widget, so the window manager's frame and open popups
    // come out too. Does nothing when no folder was named, so no check may depend on the waiting
    // done here.
    void shoot(QWidget* window, const QString& name) {
        if (shots.isEmpty()) return;
        QApplication::processEvents();
        QTest::qWait(150);
        QScreen* screen = window->screen();
        const QRect frame = window->frameGeometry().adjusted(-24, -24, 24, 24);
        screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
            .save(QDir(shots).filePath(name + ".png"));
    }

    // Takes the whole primary screen, to show where on it a window was placed.
    void shootScreen(const QString& name) {
        if (shots.isEmpty()) return;
        QApplication::processEvents();
        QTest::qWait(150);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(shots).filePath(name + ".png"));
    }

private Q_SLOTS:
    void initTestCase() {
        shots = qEnvironmentVariable("PICTOVA_TEST_SHOTS");
        if (!shots.isEmpty()) QDir().mkpath(shots);
        const QDateTime now = QDateTime::currentDateTime();
        // Counts down because the capture stored last comes first in the list: 49 is the oldest, 0
        // the newest.
        for (int i = 49; i >= 0; --i) {
            const App& app = kApps[i % 5];
            // Titles repeat after twelve, so later ones get their number: capture 13 is "Inbox
            // 13". Captures lie four hours apart and the newest is a minute old, so capture 6 is a
            // day and a minute old.
            CaptureDoc d = LibraryFixture::doc(QString(kTitles[i % 12]) + (i >= 12 ? QString(" %1").arg(i) : QString()),
                                               now.addSecs(-i * 4 * 3600 - 60), app.name);
            if (i % 7 == 0) d.tags.append("release");
            // Captures 2, 7, 12 and so on, ten in all. The header test filters by this tag.
            if (i % 5 == 2) d.tags.append("docs");
            if (i % 11 == 3) d.tags.append("bug");
            d.favorite = i % 6 == 1;
            if (i % 13 == 4) d.kind = "Template";
            // Captures 2, 6, 10 up to 46, twelve in all, carry the word the search types in. The
            // four titled "Invoice 2041" are among them, since i % 12 == 6 implies i % 4 == 2.
            if (i % 4 == 2) d.text = "Invoice total due";
            const QImage picture = windowPicture(i, app);
            // The fixture can only store a plain colour, so white in the right size sets the width
            // and height first. The drawn picture then replaces the file of the same id, and the
            // capture is saved again with it.
            d = f.store(d, Qt::white, picture.size());
            Files::writeAtomically(QDir(f.folder()).filePath(uuidText(d.id) + ".png"), *Files::encodePng(picture));
            f.lib().save(d, picture, false, false);
            ids.prepend(d.id);
            if (d.favorite && favoriteId.isNull()) favoriteId = d.id;
        }
    }

    // One long session: each step starts from the search, filter, selection and window state the
    // step before it left, so steps can't be reordered or taken out on their own.
    void driveTheWindow() {
        QSettings store(f.home.filePath("settings.ini"), QSettings::IniFormat);
        AppCommands commands;
        LibraryWindowController c(f.lib(), store, commands);
        // Collects each request to open the editor, so the double click can be checked for its
        // capture and for coming just once.
        QList<QUuid> opened;
        connect(&c, &LibraryWindowController::editorRequested, this, [&](const QUuid& id) { opened.append(id); });
        c.showWindow();
        QMainWindow* w = c.window();
        // xdotool sends keys to whichever window has the focus, so nothing may be typed before
        // this window is active.
        QVERIFY(QTest::qWaitForWindowActive(w, pictova::testing::kStateWaitMs));
        LibraryView* view = c.view();
        LibraryGridView* grid = view->grid();
        QCOMPARE(grid->model()->rowCount(), 50);
        QTRY_VERIFY(!view->thumbnails()->busy());
        // A loader that has not begun isn't busy either, so the cache is checked for finished
        // thumbnails as well.
        QTRY_VERIFY(view->thumbnails()->cachedCount() >= 8);
        shoot(w, "library-all");

        // Type a search.
        clickAt(view->searchField()->mapToGlobal(view->searchField()->rect().center()));
        // Keys typed before the click has been handled would go to another widget.
        QTRY_VERIFY(view->searchField()->hasFocus());
        xdotool({"type", "--delay", "30", "invoice"});
        QTRY_COMPARE(view->browser().search(), QStringLiteral("invoice"));
        QTRY_COMPARE(grid->model()->rowCount(), view->shown().size());
        // The twelve captures with the invoice text lie between these bounds; 0 or 50 would mean
        // the search matched nothing or was not applied.
        QVERIFY(grid->model()->rowCount() > 0 && grid->model()->rowCount() < 50);

        // And a filter from the sidebar.
        LibrarySidebar* side = view->sidebar();
        // Item rectangles are in the coordinates of the list's viewport, so the viewport has to
        // map them to the screen.
        const QRect mailRow = side->visualItemRect(side->itemFor(LibraryFilter::app("Mail")));
        clickAt(side->viewport()->mapToGlobal(mailRow.center()));
        QTRY_COMPARE(view->browser().filter(), LibraryFilter::app("Mail"));
        QTRY_VERIFY(!view->thumbnails()->busy());
        // The search is still set, so filter and search work together here: captures 6, 26 and 46
        // are from Mail and carry the invoice text.
        for (const CaptureDoc& d : view->shown()) QCOMPARE(d.app, QStringLiteral("Mail"));
        shoot(w, "library-filter-and-search");

        // Clear the search, back to all captures.
        view->searchField()->clear();
        const QRect allRow = side->visualItemRect(side->itemFor(LibraryFilter::all()));
        clickAt(side->viewport()->mapToGlobal(allRow.center()));
        QTRY_COMPARE(view->browser().filter(), LibraryFilter::all());
        QTRY_COMPARE(grid->model()->rowCount(), 50);

        // Finds the point anew on each call, so it stays right after the thumbnail size changes.
        // The item's slot is narrowed to the cell inside it, whose centre is sure to hit the
        // capture.
        auto cellCentre = [&](int row) {
            return grid->viewport()->mapToGlobal(
                grid->cellRect(grid->visualRect(grid->model()->index(row, 0))).center().toPoint());
        };
        // Click, Ctrl-click, Shift-click.
        clickAt(cellCentre(1));
        QTRY_COMPARE(view->browser().selection().toList(), QList<QUuid>{ids[1]});
        // The key stays down for the whole X session until keyup, so each keydown needs its keyup
        // before the next step.
        xdotool({"keydown", "ctrl"});
        clickAt(cellCentre(3));
        xdotool({"keyup", "ctrl"});
        QTRY_COMPARE(view->browser().selection().size(), 2);
        xdotool({"keydown", "shift"});
        clickAt(cellCentre(5));
        xdotool({"keyup", "shift"});
        QTRY_COMPARE(view->browser().selection().size(), 5);  // 1, 3, then 2, 4, 5
        QTRY_VERIFY(view->deleteButton()->isEnabled());
        shoot(w, "library-selection");

        // The grid adapts to the thumbnail size.
        const int columns = grid->columns();
        // Smaller thumbnails must give more columns than before and larger ones fewer; both are
        // compared with the count taken before the slider moved.
        view->sizeSlider()->setValue(120);
        QTRY_VERIFY(!view->thumbnails()->busy());
        QVERIFY(grid->columns() > columns);
        shoot(w, "library-small-thumbnails");
        view->sizeSlider()->setValue(360);
        QTRY_VERIFY(!view->thumbnails()->busy());
        QVERIFY(grid->columns() < columns);
        shoot(w, "library-large-thumbnails");
        // Back to the middle size: at 360 the cell of row 8, clicked further down, could lie below
        // the visible part of the grid.
        view->sizeSlider()->setValue(200);

        // The template sheet, with the selection oldest first.
        clickAt(view->templateButton()->mapToGlobal(view->templateButton()->rect().center()));
        QTRY_VERIFY(view->templatePicker() && view->templatePicker()->isVisible());
        // The ids are newest first, so 5 down to 1 is oldest first, whatever order the cells were
        // clicked in.
        QCOMPARE(view->templatePicker()->ids(), (QList<QUuid>{ids[5], ids[4], ids[3], ids[2], ids[1]}));
        QTest::qWait(300);
        shoot(w, "library-template-picker");
        xdotool({"key", "Escape"});
        QTRY_VERIFY(!view->templateSheet());

        // The tag prompt: Escape cancels and forgets the text.
        view->setTagPrompt(true);
        // The prompt is a window of its own and must be active, or the text would be typed into
        // the library window.
        QTRY_VERIFY(view->tagPromptDialog() && view->tagPromptDialog()->isActiveWindow());
        xdotool({"type", "--delay", "30", "review"});
        QTRY_COMPARE(view->newTag(), QStringLiteral("review"));
        shoot(w, "library-tag-prompt");
        xdotool({"key", "Escape"});
        QTRY_VERIFY(!view->tagPrompt());
        QVERIFY(view->newTag().isEmpty());

        // The context menu of a capture outside the selection.
        clickAt(cellCentre(8), "3");
        QMenu* menu = nullptr;
        // The popup appears some time after the click, so the assignment is repeated until a menu
        // is found.
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Open in Editor"));
        shoot(w, "library-context-menu");
        xdotool({"key", "Escape"});
        QTRY_VERIFY(!QApplication::activePopupWidget());
        // Row 8 is not among the selected rows 1 to 5, and opening its menu must leave those five
        // selected.
        QCOMPARE(view->browser().selection().size(), 5);

        // A click on empty space clears; a double click opens.
        const QRect last = grid->visualRect(grid->model()->index(0, 0));
        // A point just inside the corner of row 0's slot, outside the cell drawn in it, so it hits
        // no capture.
        clickAt(grid->viewport()->mapToGlobal(QPoint(last.left() + 2, last.top() + 3)));
        QTRY_VERIFY(view->browser().selection().isEmpty());
        const QPoint open = cellCentre(2);
        xdotool({"mousemove", "--sync", QString::number(open.x()), QString::number(open.y())});
        // Both clicks come from one command, 80 ms apart at the same spot, so they count as a
        // double click.
        xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
        QTRY_COMPARE(opened, QList<QUuid>{ids[2]});

        // Dragging a capture out drops its exported picture elsewhere.
        struct DropSpot : QWidget {
            QStringList formats;
            QList<QUrl> urls;
            // Without this the window gets no drag events, and without accepting the enter and
            // move events below it would not get the drop.
            DropSpot() { setAcceptDrops(true); }
            void dragEnterEvent(QDragEnterEvent* e) override { e->acceptProposedAction(); }
            void dragMoveEvent(QDragMoveEvent* e) override { e->acceptProposedAction(); }
            void dropEvent(QDropEvent* e) override {
                // The mime data is only valid while the drop is handled, so what the checks need
                // is copied out.
                formats = e->mimeData()->formats();
                urls = e->mimeData()->urls();
                e->acceptProposedAction();
            }
        } spot;
        spot.setWindowTitle("Drop here");
        // Placed to the right of the library window's frame, so the two don't overlap and the drop
        // can't land on the library.
        spot.setGeometry(w->frameGeometry().right() + 40, w->y() + 100, 240, 240);
        spot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&spot, pictova::testing::kStateWaitMs));
        const QPoint from = cellCentre(4);
        const QPoint to = spot.mapToGlobal(spot.rect().center());
        // The whole drag is one xdotool command: press on row 4, twelve moves, a rest, release.
        QStringList chain{"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"};
        for (int step = 1; step <= 12; ++step) {
            // Small steps make it a drag and not a jump. From (100, 100) to (1300, 100), step 1 is
            // at (200, 100) and step 12 exactly on the target.
            const QPoint at = from + (to - from) * step / 12;
            chain << "sleep" << "0.05" << "mousemove" << QString::number(at.x()) << QString::number(at.y());
        }
        chain << "sleep" << "0.3" << "mouseup" << "1";
        // Must not wait: this process is both source and target of the drag, and its events have
        // to run while xdotool moves the pointer. The blocking xdotool() would hold them up.
        QProcess::startDetached("xdotool", chain);
        QTRY_VERIFY_WITH_TIMEOUT(!spot.urls.isEmpty(), pictova::testing::kStateWaitMs);
        QVERIFY(spot.formats.contains("text/uri-list"));
        QVERIFY(spot.formats.contains("image/png"));
        QVERIFY(spot.urls.first().toLocalFile().endsWith(".png"));
        QVERIFY(QFile::exists(spot.urls.first().toLocalFile()));
        spot.hide();

        // Closing hides the window; showing it again brings back the same state.
        view->searchField()->setText("log");
        // The window manager closes the active window on Alt+F4.
        QTRY_VERIFY(xdotool({"windowactivate", "--sync", QString::number(w->winId())}));
        xdotool({"key", "alt+F4"});
        QTRY_VERIFY(!w->isVisible());
        c.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w, pictova::testing::kStateWaitMs));
        QCOMPARE(view->searchField()->text(), QStringLiteral("log"));
    }

    // Opened for the first time, the window sits with its frame in the middle
    // of the screen; sized from outside, the grid shows as many columns as the
    // width holds; clicks on the section headers leave the filter alone.
    void openSizeAndClickTheHeaders() {
        // Fresh settings, so there is no stored window position and the first-time placement
        // applies.
        QTemporaryDir dir;
        QSettings store(dir.filePath("settings.ini"), QSettings::IniFormat);
        AppCommands commands;
        LibraryWindowController c(f.lib(), store, commands);
        QMainWindow* w = c.window();
        c.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w, pictova::testing::kStateWaitMs));
        // The window manager announces the frame only after it has taken the window over, so the
        // property may come late.
        QTRY_VERIFY(!frameExtents(w).isEmpty());
        QVERIFY2(frameExtents(w)[2] > 0, "the window manager drew no title bar");
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Two pixels leave room for rounding in both directions. The rectangle is measured again
        // on each try, since the window may still be moving.
        QTRY_VERIFY2((outerRect(w).center() - screenCentre).manhattanLength() <= 2,
                     qPrintable(QString("frame centre %1,%2, screen centre %3,%4")
                                    .arg(outerRect(w).center().x()).arg(outerRect(w).center().y())
                                    .arg(screenCentre.x()).arg(screenCentre.y())));
        QCOMPARE(w->size(), QSize(1040, 680));
        shootScreen("library-opened");

        LibraryGridView* grid = c.view()->grid();
        for (int width : {879, 880, 881, 1040, 1117, 1118}) {
            // Resizes through X, as a person dragging the edge would, instead of through the
            // widget.
            xdotool({"windowsize", windowId(w), QString::number(width), "680"});
            QTRY_COMPARE(w->width(), width);
            QTest::qWait(100);
            const double inner = grid->width() - grid->verticalScrollBar()->width() - 2 * LibraryGridView::kMargin;
            // n columns of 200 need n - 1 gaps, so one gap is added before dividing. With a gap of
            // 20, say, an inner width of 860 gives 880 / 220 = 4 columns and 859 gives 3.
            const int expected = int((inner + LibraryGridView::kColumnGap) / (200 + LibraryGridView::kColumnGap));
            QVERIFY2(columnsShown(grid) == expected, qPrintable(QString("%1 px: %2 columns, %3 expected")
                                                                    .arg(width).arg(columnsShown(grid)).arg(expected)));
            shoot(w, QString("library-%1px").arg(width));
        }

        LibrarySidebar* side = c.view()->sidebar();
        // A filter other than the default, so that a header click that reset it would be noticed.
        c.view()->browser().setFilter(LibraryFilter::tag("docs"));
        int headers = 0;
        for (int i = 0; i < side->count(); ++i) {
            QListWidgetItem* item = side->item(i);
            // Headers are the items that can't be selected; the filter rows are skipped.
            if (item->flags() & Qt::ItemIsSelectable) continue;
            ++headers;
            clickAt(side->viewport()->mapToGlobal(side->visualItemRect(item).center()));
            // Nothing is expected to change, so there is no condition to wait for; the pause gives
            // a wrong change time to show.
            QTest::qWait(150);
            QVERIFY2(c.view()->browser().filter() == LibraryFilter::tag("docs"), qPrintable(item->text()));
            QVERIFY(side->itemFor(LibraryFilter::tag("docs"))->isSelected());
        }
        // Also makes sure the loop really clicked something.
        QCOMPARE(headers, 3);
        shoot(w, "library-header-clicked");
    }

    void emptyLibrary() {
        // The controller refers to the library, settings and commands, so it is declared last and
        // goes first; the folder goes last.
        QTemporaryDir dir;
        Library empty(dir.filePath("Pictova"));
        QSettings store(dir.filePath("settings.ini"), QSettings::IniFormat);
        AppCommands commands;
        LibraryWindowController c(empty, store, commands);
        c.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(c.window(), pictova::testing::kStateWaitMs));
        QCOMPARE(c.view()->grid()->emptyTitle(), QStringLiteral("No captures yet"));
        shoot(c.window(), "library-empty");
    }
};

// Needs a QApplication, since widgets are shown. It is made before the test object, so the fixture
// sets its environment variables only after the application has started.
QTEST_MAIN(LibraryWindowControllerX11Test)
#include "x11_LibraryWindowControllerTest.moc"
