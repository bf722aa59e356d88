// The library window: its frame, its size limits, and that closing only
// hides it with the browser's state intact.

#include "library/LibraryGridView.h"
#include "library/LibraryView.h"
#include "library/LibraryWindowController.h"
#include "support/LibraryFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QTest>

using namespace pictova;
using pictova::testing::LibraryFixture;

// Checks the library window's first placement, its restored frame, the view state it keeps while
// hidden, and the process-wide controller. The first three tests build their own controller on a
// fixture and an INI file in its home, so nothing passes between them. The last test goes through
// the static shared(), show() and windowVisible() instead, and needs a process in which no shared
// controller has been made yet.
class LibraryWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstShowIsCentred() {
        LibraryFixture f;
        QSettings store(f.home.filePath("settings.ini"), QSettings::IniFormat);
        LibraryWindowController c(f.lib(), store);
        QMainWindow* w = c.window();
        QCOMPARE(w->windowTitle(), QStringLiteral("Pictova Library"));
        QCOMPARE(w->minimumSize(), QSize(720, 440));
        // Building the controller creates the window but leaves it hidden until showWindow().
        QVERIFY(!w->isVisible());
        c.showWindow();
        // The size and position are read after the window is exposed, since a window system may
        // still adjust the geometry while mapping it.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->size(), QSize(1040, 680));
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // The allowed distance is the sum of both offsets: 1 across and 3 down gives 4 and passes,
        // 4 across and 1 down gives 5 and fails.
        QVERIFY2((w->geometry().center() - screenCentre).manhattanLength() <= 4, qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(w->geometry().center().x()).arg(w->geometry().center().y()).arg(screenCentre.x()).arg(screenCentre.y())));

        w->resize(500, 300);
        QVERIFY(w->width() >= 720 && w->height() >= 440);
    }

    void frameIsRestoredNotCentred() {
        LibraryFixture f;
        QSettings store(f.home.filePath("settings.ini"), QSettings::IniFormat);
        {
            LibraryWindowController c(f.lib(), store);
            c.showWindow();
            QVERIFY(QTest::qWaitForWindowExposed(c.window()));
            // Differs from the 1040 by 680 default and sits near the top left corner, so a window
            // that was centred again could not pass by accident.
            c.window()->setGeometry(60, 80, 900, 600);
            c.window()->close();
        }
        // The frame is stored under this key; renaming it would make windows forget the frames
        // already saved.
        QVERIFY(store.contains("PictovaLibrary"));
        LibraryWindowController again(f.lib(), store);
        QCOMPARE(again.window()->geometry().size(), QSize(900, 600));
        QCOMPARE(again.window()->geometry().topLeft(), QPoint(60, 80));
    }

    void closingHidesAndKeepsTheState() {
        LibraryFixture f;
        const QUuid a = f.store(LibraryFixture::doc("Alpha", QDateTime::currentDateTime())).id;
        QSettings store(f.home.filePath("settings.ini"), QSettings::IniFormat);
        LibraryWindowController c(f.lib(), store);
        c.showWindow();
        LibraryView* view = c.view();
        view->searchField()->setText("alp");
        view->browser().setFilter(LibraryFilter::today());
        view->browser().setSelection({a});
        view->setThumbSize(300);
        // close() returns true when the window accepts the close event, so hiding must not be done
        // by refusing the close.
        QVERIFY(c.window()->close());
        QVERIFY(!c.window()->isVisible());

        c.showWindow();
        QVERIFY(c.window()->isVisible());
        QCOMPARE(c.view(), view);
        QCOMPARE(view->searchField()->text(), QStringLiteral("alp"));
        QCOMPARE(view->browser().filter(), LibraryFilter::today());
        QCOMPARE(view->browser().selection().toList(), QList<QUuid>{a});
        // The setter is given an integer but the getter yields a floating-point value, hence
        // 300.0: QCOMPARE wants both sides to have the same type.
        QCOMPARE(view->thumbSize(), 300.0);
    }

    // The process's window, on the library and settings of this test's home.
    void sharedControllerIsMadeOnce() {
        LibraryFixture f;
        // Asking for the shared controller must not create it; show() does that. A call to show()
        // in an earlier test of this class would break this check.
        QVERIFY(!LibraryWindowController::shared());
        QVERIFY(!LibraryWindowController::windowVisible());
        LibraryWindowController::show();
        LibraryWindowController* first = LibraryWindowController::shared();
        QVERIFY(first);
        QVERIFY(LibraryWindowController::windowVisible());
        first->window()->close();
        QVERIFY(!LibraryWindowController::windowVisible());
        LibraryWindowController::show();
        // The second show() must bring back the controller that was closed, not make another.
        QCOMPARE(LibraryWindowController::shared(), first);
        QVERIFY(LibraryWindowController::windowVisible());
        int windows = 0;
        // Adds 1 for each top-level widget that is a QMainWindow, hidden ones included. A second
        // library window would give 2, and so would one left over from an earlier test, so those
        // controllers have to take their windows with them.
        for (QWidget* w : QApplication::topLevelWidgets()) windows += qobject_cast<QMainWindow*>(w) != nullptr;
        QCOMPARE(windows, 1);
    }
};

QTEST_MAIN(LibraryWindowTest)
#include "LibraryWindowTest.moc"
