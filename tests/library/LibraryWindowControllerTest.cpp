// The library window: its frame, its size limits, and that closing only
// hides it with the browser's state intact.

#include "library/LibraryGridView.h"
#include "library/LibraryView.h"
#include "library/LibraryWindowController.h"
#include "support/LibraryFixture.h"
#include "app/AppCommands.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace pictova;
using pictova::testing::LibraryFixture;

// Exercises a LibraryWindowController from construction through show, close and reopen, using real
// top-level windows. Each test makes a LibraryFixture, then an INI-backed QSettings in its home,
// then the controller that uses both; that order makes the controller the first to be destroyed.
// The frame travels from a window into the store and on to the next controller, while the search
// text, filter, selection and thumb size stay in the live view across a close. The same
// AppCommands object is handed to every controller.
class LibraryWindowControllerTest : public QObject {
    Q_OBJECT

    AppCommands commands;

private Q_SLOTS:
    void firstShowIsCentred() {
        LibraryFixture f;
        QSettings store(f.home.filePath("settings.ini"), QSettings::IniFormat);
        LibraryWindowController c(f.lib(), store, commands);
        QMainWindow* w = c.window();
        QCOMPARE(w->windowTitle(), QStringLiteral("Pictova Library"));
        QCOMPARE(w->minimumSize(), QSize(720, 440));
        QVERIFY(!w->isVisible());
        c.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w, pictova::testing::kStateWaitMs));
        QCOMPARE(w->size(), QSize(1040, 680));
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // manhattanLength() adds the horizontal and vertical offsets, so being 2 off on both axes
        // passes and 3 plus 2 fails. The slack is needed because QRect::center() rounds down on
        // even sizes.
        QVERIFY2((w->geometry().center() - screenCentre).manhattanLength() <= 4, qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(w->geometry().center().x()).arg(w->geometry().center().y()).arg(screenCentre.x()).arg(screenCentre.y())));

        // Qt clamps a resize to the minimum size, so asking for 500 by 300 has to leave at least
        // 720 by 440.
        w->resize(500, 300);
        QVERIFY(w->width() >= 720 && w->height() >= 440);
    }

    void frameIsRestoredNotCentred() {
        LibraryFixture f;
        QSettings store(f.home.filePath("settings.ini"), QSettings::IniFormat);
        {
            // The inner scope destroys this controller before the next is built, so the frame can
            // reach the second window only through the store.
            LibraryWindowController c(f.lib(), store, commands);
            c.showWindow();
            QVERIFY(QTest::qWaitForWindowExposed(c.window(), pictova::testing::kStateWaitMs));
            c.window()->setGeometry(60, 80, 900, 600);
            c.window()->close();
        }
        QVERIFY(store.contains("PictovaLibrary"));
        LibraryWindowController again(f.lib(), store, commands);
        // Read without showing the window: the saved frame must already be applied by the time
        // window() is called.
        QCOMPARE(again.window()->geometry().size(), QSize(900, 600));
        QCOMPARE(again.window()->geometry().topLeft(), QPoint(60, 80));
    }

    void closingHidesAndKeepsTheState() {
        LibraryFixture f;
        // Dated now and titled "Alpha", so the capture matches both the today filter and the
        // search text "alp" set below.
        const QUuid a = f.store(LibraryFixture::doc("Alpha", QDateTime::currentDateTime())).id;
        QSettings store(f.home.filePath("settings.ini"), QSettings::IniFormat);
        LibraryWindowController c(f.lib(), store, commands);
        c.showWindow();
        LibraryView* view = c.view();
        view->searchField()->setText("alp");
        view->browser().setFilter(LibraryFilter::today());
        view->browser().setSelection({a});
        view->setThumbSize(300);
        QVERIFY(c.window()->close());
        QVERIFY(!c.window()->isVisible());

        c.showWindow();
        QVERIFY(c.window()->isVisible());
        // Comparing pointers shows that reopening reuses the same view; a rebuilt one could not be
        // trusted to carry the state checked next.
        QCOMPARE(c.view(), view);
        QCOMPARE(view->searchField()->text(), QStringLiteral("alp"));
        QCOMPARE(view->browser().filter(), LibraryFilter::today());
        QCOMPARE(view->browser().selection().toList(), QList<QUuid>{a});
        QCOMPARE(view->thumbSize(), 300.0);
    }

    // Showing and closing are announced (the application's presence follows
    // them), and the view's requests to open an editor leave through the
    // controller.
    void showingClosingAndEditorRequestsAreAnnounced() {
        LibraryFixture f;
        QSettings store(f.home.filePath("settings.ini"), QSettings::IniFormat);
        LibraryWindowController c(f.lib(), store, commands);
        // The spies are attached before the first show, otherwise the count of 1 after
        // showWindow() would miss that signal.
        QSignalSpy shown(&c, &LibraryWindowController::visibilityChanged);
        QSignalSpy requested(&c, &LibraryWindowController::editorRequested);
        QVERIFY(!c.windowVisible());
        c.showWindow();
        QVERIFY(c.windowVisible());
        QCOMPARE(shown.size(), 1);
        c.window()->close();
        // The spy accumulates, so 2 means one signal for the show and one for the close.
        // QTRY_COMPARE runs the event loop while it waits, which allows the second to arrive after
        // close() returns.
        QTRY_COMPARE(shown.size(), 2);
        QVERIFY(!c.windowVisible());
        const QUuid id = QUuid::createUuid();
        // The signal is emitted on the view but spied on the controller, so this checks the
        // forwarding alone; the random id names no stored capture.
        Q_EMIT c.view()->editorRequested(id);
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested.first().first().value<QUuid>(), id);
    }
};

QTEST_MAIN(LibraryWindowControllerTest)
#include "LibraryWindowControllerTest.moc"
