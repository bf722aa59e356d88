// Needs an X server with a window manager (Xvfb and openbox) and the trayer
// tray host. Drives the launched application as a person would: the tray
// icon, the area hot key, a drag on the overlay, a combination another
// program holds, key names as the layout changes, and a second start.
// PICTOVA_TEST_SHOTS=<folder> keeps screenshots of the way.

#include "shell/AppDelegate.h"
#include "shell/Shell.h"
#include "capture/Capturer.h"
#include "capture/SelectionWindow.h"
#include "capture/ThumbnailPanel.h"
#include "core/KeyCombo.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "platform/Fonts.h"
#include "platform/x11/KeyNames.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>

#include <algorithm>
#include <vector>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "support/X11Drive.h"

using namespace pictova;

namespace {

// Another program that holds control+alt+G: with every lock state, or only
// with Num Lock on ("--grab-numlock"). Given a line "try", it says whether
// it can now also grab plain control+alt+G ("free") or not ("taken").
int runGrabber(bool numLockOnly) {
    // Runs as its own process with its own X connection, because the server refuses a grab only
    // when a different client already holds the same key and modifiers.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 2;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_keycode_t g = 42;
    const uint16_t mods = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    // A grab matches the modifier state exactly, so Caps Lock or Num Lock being on makes a
    // different combination. Holding the key whatever the locks are takes four grabs: neither
    // lock, Lock, Mod2, and both. The Num Lock variant holds the Mod2 one alone and leaves plain
    // control+alt+G free.
    const std::vector<int> locks = numLockOnly ? std::vector<int>{int(XCB_MOD_MASK_2)}
                                               : std::vector<int>{0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2),
                                                                  int(XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK)};
    for (int lock : locks)
        xcb_grab_key(c, 1, screen->root, uint16_t(mods | lock), g, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // The grabs above are only queued. Asking for a reply sends them and waits until the server
    // has worked through them in order, so "grabbed" is not printed before they are in force.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::puts("grabbed");
    // Stdout is a pipe here and would be buffered; without the flush the test would wait in vain
    // for the word.
    std::fflush(stdout);
    char line[64];
    // One answer per line read, whatever the line says; the loop ends when stdin closes.
    while (std::fgets(line, sizeof line, stdin)) {
        // The checked request waits for the server's verdict: null means the grab was granted, an
        // error means another client holds the combination.
        xcb_generic_error_t* e = xcb_request_check(
            c, xcb_grab_key_checked(c, 1, screen->root, mods, g, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::puts(e ? "taken" : "free");
        std::fflush(stdout);
        // The error belongs to the caller and must be freed. A granted grab is undone at once, so
        // that asking does not itself take the combination, and the round trip below makes sure
        // the release has reached the server.
        if (e) free(e);
        else xcb_ungrab_key(c, g, screen->root, mods);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    return 0;
}

// Another program's window of one colour, to capture.
int runWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Probe"));
    QWidget w;
    w.setWindowTitle(QStringLiteral("Probe"));
    QPalette palette;
    // The area test looks for exactly this colour in the middle of its capture, so the two values
    // must change together.
    palette.setColor(QPalette::Window, QColor(0xf0, 0x8c, 0x28));
    w.setPalette(palette);
    w.setAutoFillBackground(true);
    // The area test drags from (400, 300) to (640, 480), which lies well inside this rectangle.
    // Moving or shrinking the window can put something else under the drag.
    w.setGeometry(300, 250, 500, 400);
    w.show();
    return app.exec();
}

using x11drive::shot;
using x11drive::spin;
using x11drive::xdotool;

}  // namespace

// Qt Test runs the slots in the order they are declared, and they share one running shell, one
// library and the step counters. Each test therefore has to leave shortcuts, lock keys, layout and
// recording state as the next one expects them; a new test that starts a recording must also
// finish it.
class ShellX11Test : public QObject {
    Q_OBJECT

    QProcess tray_;
    QProcess grabber_;
    QProcess window_;
    // Holds a pointer to steps_, which is declared later and so destroyed earlier.
    // cleanupTestCase() resets the shell while steps_ still exists.
    std::unique_ptr<Shell> shell_;
    AppDelegate* delegate_ = nullptr;
    int stepsStarted_ = 0;
    int stepsFinished_ = 0;
    // The step recordings the delegate starts and finishes, counted.
    struct Steps final : AppDelegate::Steps {
        ShellX11Test& test;
        explicit Steps(ShellX11Test& t) : test(t) {}
        // Recording is derived from the counters: 1 started and 0 finished is on, 1 and 1 is off.
        // Presses of the step hot key thus alternate between start() and finish().
        bool recording() const override { return test.stepsStarted_ > test.stepsFinished_; }
        void start() override { ++test.stepsStarted_; }
        void finish() override { ++test.stepsFinished_; }
    };
    Steps steps_{*this};

private Q_SLOTS:
    void initTestCase() {
        // The tray host comes first, and a started process is not yet a working tray, hence the
        // separate wait for the tray to become available before the shell is made.
        x11drive::startTray(tray_);
        QVERIFY2(tray_.waitForStarted(5000), "trayer is needed for this test");
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), pictova::testing::kStateWaitMs);
        // Starts this same executable again; main() sees the argument and runs the helper window
        // instead of the tests.
        window_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--window")});
        const auto probeShown = [] {
            // Asks the capturer's own window list, so the wait ends only when the code under test
            // can see the window.
            const QList<WindowInfo> windows = Capturer::onScreenWindows();
            return std::any_of(windows.cbegin(), windows.cend(),
                               [](const WindowInfo& w) { return w.title == QLatin1String("Probe"); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(probeShown(), pictova::testing::kStateWaitMs);

        Settings& settings = Settings::shared();
        // Set before the shell exists. The area test relies on the thumbnail being shown.
        settings.setOpenEditor(false);
        settings.setShowThumbnail(true);
        settings.setPlaySound(false);

        AppDelegate::Services s;
        s.steps = &steps_;
        shell_ = std::make_unique<Shell>(AppDelegate::Runs{}, Library::shared(), Settings::shared(), s);
        delegate_ = &shell_->delegate();
        QTRY_COMPARE(delegate_->mode(), AppDelegate::Mode::normal);
        // The baseline for the later tests: every hot key was obtained, so a failure reported
        // afterwards comes from the combination that test took away.
        QVERIFY(delegate_->failedShortcuts().isEmpty());
    }

    void cleanupTestCase() {
        // The layout every other display test expects, also after a failure midway.
        if (!QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty())
            QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("us")});
        // Points into the shell, so it is cleared before the shell goes.
        delegate_ = nullptr;
        shell_.reset();
        tray_.kill();
        tray_.waitForFinished(3000);
        grabber_.kill();
        grabber_.waitForFinished(3000);
        window_.kill();
        window_.waitForFinished(3000);
    }

    void theTrayShowsTheIcon() {
        QSystemTrayIcon* icon = delegate_->statusItem();
        QVERIFY(icon);
        QVERIFY(icon->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!icon->geometry().isEmpty(), pictova::testing::kStateWaitMs);  // embedded in the tray
        // Starting up opens no library window. The last test depends on this, as it takes the
        // window's appearance for the effect of the second start.
        QVERIFY(!shell_->libraryWindow());
        spin(300);
        shot(QStringLiteral("1-tray"));
    }

    void theAreaHotKeyOpensTheOverlayAndADragCaptures() {
        Capturer* capturer = &delegate_->capturer();
        QVERIFY(capturer);
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+a")});
        QTRY_VERIFY_WITH_TIMEOUT(!capturer->overlays().isEmpty() && capturer->overlays().first()->isVisible(), pictova::testing::kStateWaitMs);
        spin(300);
        // The pointer is placed before the button goes down, so the drag begins at a known corner.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("300")});
        spin(200);
        shot(QStringLiteral("2-overlay"));
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        xdotool({QStringLiteral("mousemove"), QStringLiteral("500"), QStringLiteral("380")});
        xdotool({QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("480")});
        spin(100);
        shot(QStringLiteral("3-drag"));
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});

        Library& library = Library::shared();
        // Exactly one document is expected, so the library must be empty when this test starts.
        QTRY_COMPARE_WITH_TIMEOUT(library.docs().size(), 1, pictova::testing::kStateWaitMs);
        const CaptureDoc doc = library.docs().first();
        QCOMPARE(doc.kind, QStringLiteral("Area"));
        // The drag spans 640 - 400 = 240 pixels across; ten either way are allowed.
        QVERIFY(doc.width >= 230 && doc.width <= 250);
        const QString id = uuidText(doc.id);
        const QImage stored(library.folder() + QLatin1Char('/') + id + QStringLiteral(".png"));
        QCOMPARE(stored.size(), QSize(doc.width, doc.height));
        // What lay under the drag: the other program's window.
        QCOMPARE(stored.pixelColor(stored.width() / 2, stored.height() / 2), QColor(0xf0, 0x8c, 0x28));
        QVERIFY(QFile::exists(library.folder() + QLatin1Char('/') + id + QStringLiteral(".json")));
        QVERIFY(library.folder().startsWith(QDir::homePath()));  // the test's own home

        QTRY_VERIFY_WITH_TIMEOUT(ThumbnailPanel::current() && ThumbnailPanel::current()->id() == doc.id, pictova::testing::kStateWaitMs);
        spin(600);
        shot(QStringLiteral("4-thumbnail"));
        // Closed so that the panel does not stay on screen during the following tests.
        ThumbnailPanel::current()->close(false);
    }

    void holdingAHotKeyFiresOnce() {
        xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+shift+r")});
        // If a repeat counted as a press, the second one would finish the recording: the counters
        // would move past 1 and 0, which the comparisons below would show.
        spin(1500);  // long enough for the server to repeat the key
        xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+shift+r")});
        spin(200);
        QCOMPARE(stepsStarted_, 1);
        QCOMPARE(stepsFinished_, 0);
        // A fresh press after the release ends the recording, leaving the counters even at 1 and
        // 1.
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+r")});
        QTRY_COMPARE(stepsFinished_, 1);
    }

    void aShortcutOfOurFocusedWindowWins() {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Ours"));
        window.setGeometry(900, 200, 300, 200);
        int saved = 0;
        auto* saveAs = new QAction(QStringLiteral("Save As"), &window);
        saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        connect(saveAs, &QAction::triggered, [&] { ++saved; });
        window.addAction(saveAs);
        window.show();
        window.activateWindow();
        // The key press goes to whichever window has the focus, so it must not be sent before ours
        // is active.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &window, pictova::testing::kStateWaitMs);

        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+s")});  // also the scrolling capture's
        QTRY_COMPARE(saved, 1);
        // Time for a scrolling capture to begin if the hot key had fired as well; checking
        // straight away could miss it.
        spin(300);
        QVERIFY(!delegate_->capturer().busy());
        // A combination the window has no use for stays global.
        const int started = stepsStarted_, finished = stepsFinished_;
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+r")});
        QTRY_VERIFY(stepsStarted_ + stepsFinished_ == started + finished + 1);
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+r")});
        QTRY_VERIFY(stepsStarted_ + stepsFinished_ == started + finished + 2);
        QCOMPARE(saved, 1);
    }

    void aCombinationHeldElsewhereIsReportedFailed() {
        grabber_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--grab")});
        QVERIFY(grabber_.waitForReadyRead(5000));
        QCOMPARE(grabber_.readAll().trimmed(), QByteArray("grabbed"));
        QMap<QString, KeyCombo> shortcuts;
        shortcuts.insert(QStringLiteral("library"), KeyCombo{5, KeyCombo::control | KeyCombo::option});  // Ctrl+Alt+G
        // The new shortcuts are registered after a delay, so the failure is polled for, not read
        // at once.
        Settings::shared().setShortcuts(shortcuts);
        QTRY_COMPARE(delegate_->failedShortcuts(), QStringList{QStringLiteral("Ctrl+Alt+G")});
        // The others still work.
        const int started = stepsStarted_;
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+r")});
        QTRY_COMPARE(stepsStarted_, started + 1);
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+r")});
        // Comparing finishes with the earlier number of starts works only because both counters
        // were equal on entry: from 2 and 2, the two presses lead to 3 and 3.
        QTRY_COMPARE(stepsFinished_, started + 1);
        // The server drops a client's grabs when its connection closes, so ending the process
        // frees the combination.
        grabber_.kill();
        grabber_.waitForFinished(3000);
        Settings::shared().setShortcuts({});
        // Until the delayed registration has run, the list can still hold the old failure, so it
        // is read only once the timer has stopped.
        QTRY_VERIFY(!delegate_->registerDebounce().isActive());
        QVERIFY(delegate_->failedShortcuts().isEmpty());
    }

    void aCombinationHeldElsewhereOnlyWithNumLockFailsWhole() {
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--grab-numlock")});
        QVERIFY(other.waitForReadyRead(5000));
        QCOMPARE(other.readLine().trimmed(), QByteArray("grabbed"));
        QMap<QString, KeyCombo> shortcuts;
        shortcuts.insert(QStringLiteral("library"), KeyCombo{5, KeyCombo::control | KeyCombo::option});
        Settings::shared().setShortcuts(shortcuts);
        // One refused lock state is enough for the whole combination to count as failed, though
        // the other states could be had.
        QTRY_COMPARE(delegate_->failedShortcuts(), QStringList{QStringLiteral("Ctrl+Alt+G")});
        // What was grabbed of it before the refusal has been let go.
        other.write("try\n");
        QVERIFY(other.waitForReadyRead(5000));
        // Only a full release lets the other process grab the plain combination, so "free" shows
        // that no partial grab was left behind.
        QCOMPARE(other.readLine().trimmed(), QByteArray("free"));
        other.kill();
        other.waitForFinished(3000);
        Settings::shared().setShortcuts({});
        QTRY_VERIFY(!delegate_->registerDebounce().isActive());
        QVERIFY(delegate_->failedShortcuts().isEmpty());
    }

    void hotKeysWorkWithTheLockKeysOn_data() {
        QTest::addColumn<QString>("lock");
        QTest::newRow("Caps Lock") << "Caps_Lock";
        QTest::newRow("Num Lock") << "Num_Lock";
    }
    void hotKeysWorkWithTheLockKeysOn() {
        QFETCH(QString, lock);
        xdotool({QStringLiteral("key"), lock});
        // Relative to the current sum, as the rows share the counters. Two presses per row leave
        // recording off for the next.
        const int before = stepsStarted_ + stepsFinished_;
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+r")});
        QTRY_COMPARE(stepsStarted_ + stepsFinished_, before + 1);
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+r")});
        QTRY_COMPARE(stepsStarted_ + stepsFinished_, before + 2);
        xdotool({QStringLiteral("key"), lock});  // off again
    }

    void keyNamesFollowTheLayout() {
        if (QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty()) QSKIP("setxkbmap is missing");
        QCOMPARE((KeyCombo{0, 0x1200}.label(KeyNames::name)), QStringLiteral("Ctrl+Shift+A"));
        QCOMPARE(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("fr")}), 0);
        // The code stands for a key's position, not its letter. The French layout swaps A and Q,
        // so position 0 now reads Q and position 12 reads A.
        QCOMPARE(KeyCombo::keyName(0, KeyNames::name), QStringLiteral("Q"));
        QCOMPARE(KeyCombo::keyName(12, KeyNames::name), QStringLiteral("A"));
        QCOMPARE(KeyCombo::keyName(33, KeyNames::name), QStringLiteral("#33"));  // a dead key
        QCOMPARE(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("us")}), 0);
        // The same code gives A again after switching back, so the name follows the current layout
        // and is not kept from an earlier lookup.
        QCOMPARE(KeyCombo::keyName(0, KeyNames::name), QStringLiteral("A"));
    }

    void aSecondStartShowsTheLibraryAndEnds() {
        const QString binary = QStringLiteral(PICTOVA_BINARY_DIR "/pictova");
        QVERIFY2(QFile::exists(binary), "build the application first");
        QProcess second;
        second.start(binary, {});
        QVERIFY(second.waitForStarted(5000));
        // This wait keeps the event loop turning, which the running shell needs, since it lives in
        // this process and has to react to the second start.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY(shell_->libraryWindow() && shell_->libraryWindow()->windowVisible());
    }
};

int main(int argc, char** argv) {
    // The helper roles are settled before any test setup, so a child process never runs the tests
    // itself.
    if (argc > 1 && std::strcmp(argv[1], "--grab") == 0) return runGrabber(false);
    if (argc > 1 && std::strcmp(argv[1], "--grab-numlock") == 0) return runGrabber(true);
    if (argc > 1 && std::strcmp(argv[1], "--window") == 0) return runWindow(argc, argv);
    return x11drive::runInOwnHome<ShellX11Test>("pictova-shell", argc, argv);
}

#include "x11_ShellTest.moc"
