/*
 * Drives the application delegate from launch to quit on a ShellRig, which records what the
 * delegate does so that the tests can read it back. Tests about the state before or during the
 * launch call rig.make and then run the event loop or call finishLaunching themselves; the others
 * call rig.launch and get a delegate that is already set up. The delegate puts part of its work
 * off to later turns of the event loop, so a check made straight after a call and one made after
 * waiting mean different things. Presence is shared by the whole process and has to be put back by
 * the test that changes it.
 */
#include "shell/AppDelegate.h"
#include "support/ShellRig.h"
#include "capture/Capturer.h"
#include "common/ChildProcess.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTest>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

#include "platform/widgets/Presence.h"

using namespace pictova;
using namespace pictova::testing;

// A slot whose name ends in _data supplies the rows for the slot of the same name without that
// ending, so the two have to be renamed together.
class AppDelegateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Made without one of the services it needs, the delegate stops the
    // program as it is made, in every build, naming the missing member.
    void aMissingServiceIsRefused_data() {
        QTest::addColumn<QString>("member");
        for (const char* member : {"checkForUpdates", "openGuides"})
            QTest::newRow(member) << QString::fromLatin1(member);
    }
    void aMissingServiceIsRefused() {
        QFETCH(QString, member);
        // The refusal ends the program, so it has to happen in a child process. The parent returns
        // here with the type and member names it expects; the child alone goes on to build the
        // delegate.
        if (!inChild()) return expectRefused(QStringLiteral("AppDelegate"), member);
        ShellRig rig;
        AppDelegate::Services s = rig.services();
        // One member is cleared per row and the rest stay set, so the name reported can only
        // belong to that member.
        if (member == QLatin1String("checkForUpdates")) s.checkForUpdates = nullptr;
        if (member == QLatin1String("openGuides")) s.openGuides = nullptr;
        // The refusal is expected inside this call, so no check follows it.
        rig.make(s);
    }

    void aSelfTestThatRanEndsTheApplication() {
        int runs = 0;
        ShellRig rig;
        // The hook holds a reference to runs. Since runs is declared first, it outlives the
        // delegate that keeps the hook.
        const std::unique_ptr<AppDelegate> made = rig.make(rig.services(), {.selfTest = [&] {
            ++runs;
            return true;
        }, .recipes = {}, .uiShots = {}});
        AppDelegate& delegate = *made;
        QCOMPARE(runs, 0);  // not before the event loop turns
        // Ends the loop with 7 should the delegate not end it.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        // 60 * 1000 ms is one minute, so a launch that fails to end the loop gives a failed
        // compare and not a hanging test run.
        guard.start(60 * 1000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(runs, 1);
        QCOMPARE(delegate.mode(), AppDelegate::Mode::selfTest);
        QVERIFY(delegate.hotKeys().ids().isEmpty());
        // grabs is a running total of registrations, so zero also rules out keys that were taken
        // and then let go.
        QCOMPARE(rig.keys.grabs, 0);
    }

    void withoutASelfTestTheLaunchGoesOn() {
        int runs = 0;
        ShellRig rig;
        const std::unique_ptr<AppDelegate> made = rig.make(rig.services(), {.selfTest = [&] {
            ++runs;
            return false;
        }, .recipes = {}, .uiShots = {}});
        AppDelegate& delegate = *made;
        // The exit code tells who ended the loop: 7 comes from this timer, while a delegate whose
        // self-test ran ends it with 0. The hook must have been called by the time this timer
        // fires, or runs would still be 0 below.
        QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
        QCOMPARE(QCoreApplication::exec(), 7);
        QCOMPARE(runs, 1);
        QCOMPARE(delegate.mode(), AppDelegate::Mode::normal);
    }

    // The recipes hook is asked first, and a true answer ends the matter, so the first row expects
    // the uiShots hook to be asked 0 times. In the other rows it is asked once, and the launch
    // becomes a normal one when both answer false.
    void documentationRunsStopTheLaunch_data() {
        QTest::addColumn<bool>("recipes");
        QTest::addColumn<bool>("uiShots");
        QTest::addColumn<int>("uiShotsAsked");
        QTest::addColumn<bool>("normal");
        QTest::newRow("recipes") << true << false << 0 << false;
        QTest::newRow("interface pictures") << false << true << 1 << false;
        QTest::newRow("neither") << false << false << 1 << true;
    }
    void documentationRunsStopTheLaunch() {
        QFETCH(bool, recipes);
        QFETCH(bool, uiShots);
        QFETCH(int, uiShotsAsked);
        QFETCH(bool, normal);
        ShellRig rig;
        rig.trayHost.there = true;
        int asked = 0;
        AppDelegate& d = rig.launch({.selfTest = [] { return false; },
                                     .recipes = [&] { return recipes; },
                                     .uiShots = [&] {
                                         ++asked;
                                         return uiShots;
                                     }});
        QCOMPARE(asked, uiShotsAsked);
        QCOMPARE(d.mode(), normal ? AppDelegate::Mode::normal : AppDelegate::Mode::documentation);
        QCOMPARE(d.statusItem() != nullptr, normal);  // made with or without a tray
        // The delegate's own list of ids and the rig's count of held keys, checked below, have to
        // agree: both filled after a normal launch, both empty after a documentation run.
        QCOMPARE(!d.hotKeys().ids().isEmpty(), normal);
        QCOMPARE(d.updateTimer() != nullptr, normal);
        QCOMPARE(rig.keys.held() > 0, normal);
    }

    void aNormalLaunchSetsEverythingUp() {
        ShellRig rig;
        rig.trayHost.there = true;
        AppDelegate& d = rig.launch();
        QVERIFY(rig.launched);
        QVERIFY(d.statusItem());
        QCOMPARE(d.statusItem()->toolTip(), QStringLiteral("Pictova"));
        QVERIFY(d.statusItem()->contextMenu());
        QCOMPARE(rig.libraryShown, 0);  // the tray is the presence
        // The capturer's results take the capture road.
        QVERIFY(d.road());
        // Emitting the capturer's signal by hand tests its connection to the road without taking a
        // capture.
        Q_EMIT d.capturer().textGrabbed(QStringLiteral("grabbed"));
        QCOMPARE(rig.desktop.copiedTexts, QStringList{QStringLiteral("grabbed")});
        CaptureOptions open;
        open.openEditor = true;
        QImage picture(40, 30, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(Qt::darkCyan);
        Q_EMIT d.capturer().captured(picture, QString(), QString(), QStringLiteral("Area"), open);
        // Storing may finish on a later turn of the event loop, so the entry is waited for. The
        // editor is then compared without a wait: it must have been opened by the time the entry
        // is seen.
        QTRY_COMPARE(rig.library->docs().size(), 1);
        QCOMPARE(rig.editors, QList<QUuid>{rig.library->docs().first().id});
        // One key for each of the seven shortcut actions; no preset is set here, so none adds to
        // the count.
        QCOMPARE(rig.keys.held(), 7);
        QVERIFY(d.updateTimer()->isActive());
        // 14,400,000 ms, or four hours. The timer fires more often than checks fall due, because
        // each time it merely repeats the test for a day having passed.
        QCOMPARE(d.updateTimer()->interval(), 4 * 60 * 60 * 1000);
        // Nothing is asked while access is granted; withoutATrayTheLibraryShows takes it away and
        // expects one request.
        QCOMPARE(rig.access.asks, 0);
        QVERIFY(!AppDelegate::shouldTerminateAfterLastWindowClosed());
    }

    // The tray icon shows first, with the hot keys already held; the menu,
    // the update check and its timer follow on a later turn of the event
    // loop, and the delegate says when.
    void theTrayIconComesFirst() {
        ShellRig rig;
        rig.trayHost.there = true;
        const std::unique_ptr<AppDelegate> made = rig.make(rig.services());
        AppDelegate& d = *made;
        // Attached before finishLaunching, so a signal sent too early would be counted as well.
        // From here to the QTRY_COMPARE nothing may turn the event loop, or the half-finished
        // state checked in between would be gone.
        QSignalSpy ready(&d, &AppDelegate::ready);
        d.finishLaunching();
        QCOMPARE(d.mode(), AppDelegate::Mode::normal);
        QVERIFY(!d.isReady());
        QVERIFY(d.statusItem());
        QVERIFY(d.statusItem()->isVisible());
        QCOMPARE(d.statusItem()->toolTip(), QStringLiteral("Pictova"));
        // The empty menu is attached from the start, and the later step fills that same object.
        QCOMPARE(d.statusItem()->contextMenu(), d.statusMenu());
        QVERIFY(d.statusMenu()->actions().isEmpty());
        QCOMPARE(rig.keys.held(), 7);
        QVERIFY(d.road());
        QVERIFY(rig.updateChecks.isEmpty());
        QVERIFY(!d.updateTimer());

        QTRY_COMPARE(ready.size(), 1);
        QVERIFY(d.isReady());
        QVERIFY(!d.statusMenu()->actions().isEmpty());
        // The recorded flag tells whether the user asked for the check; the launch asks on its
        // own, hence false.
        QCOMPARE(rig.updateChecks, QList<bool>{false});
        QVERIFY(d.updateTimer()->isActive());
        // Set up once: the hot keys are not registered again either.
        QCoreApplication::processEvents();
        // A second turn runs whatever the first one queued, so a repeated set-up would show in the
        // counts below.
        QCoreApplication::processEvents();
        QCOMPARE(ready.size(), 1);
        QCOMPARE(rig.keys.grabs, 7);
        QCOMPARE(rig.updateChecks.size(), 1);
    }

    // What reaches the application before the rest is set up finishes it at
    // once: a hot key runs with everything in place, an opened tray menu is
    // filled before it shows.
    void earlyUseFinishesTheLaunch_data() {
        QTest::addColumn<QString>("use");
        QTest::newRow("area hot key") << QStringLiteral("area");
        QTest::newRow("preset hot key") << QStringLiteral("preset");
        QTest::newRow("tray menu") << QStringLiteral("menu");
    }
    void earlyUseFinishesTheLaunch() {
        QFETCH(QString, use);
        ShellRig rig;
        rig.trayHost.there = true;
        Preset preset;
        preset.key = 3;
        preset.mode = CaptureMode::screen;
        // Stored before the delegate is made, so the launch itself registers the preset's key.
        rig.settings.setPresets({preset});
        const std::unique_ptr<AppDelegate> made = rig.make(rig.services());
        AppDelegate& d = *made;
        QSignalSpy ready(&d, &AppDelegate::ready);
        d.finishLaunching();
        QVERIFY(!d.isReady());
        if (use == QLatin1String("area")) {
            // Looked up from the settings, so the test holds whatever key the area action has.
            const KeyCombo area = ShortcutActions::combo(ShortcutAction::area, rig.settings.shortcuts());
            QVERIFY(rig.keys.press(area.keyCode, area.modifiers));
            QCOMPARE(rig.starts.size(), 1);
            // The area action starts in allInOne and the preset in its own mode, screen, so the
            // mode shows which key was served.
            QCOMPARE(rig.starts.first().mode, CaptureMode::allInOne);
        } else if (use == QLatin1String("preset")) {
            // Preset keys count from 1 and the table from 0, so key 3 is found at index 2.
            QVERIFY(rig.keys.press(Preset::digitKeyCodes()[2], KeyCombo::control | KeyCombo::shift));
            QCOMPARE(rig.starts.size(), 1);
            QCOMPARE(rig.starts.first().mode, CaptureMode::screen);
        } else {
            // Qt sends this signal just before a menu opens, the last moment to fill it; emitting
            // it needs no click on a real tray.
            Q_EMIT d.statusMenu()->aboutToShow();
        }
        // Compared without waiting: the test has not turned the event loop since finishLaunching,
        // so the key press or the menu itself must have completed the set-up.
        QVERIFY(d.isReady());
        QCOMPARE(ready.size(), 1);
        QVERIFY(!d.statusMenu()->actions().isEmpty());
        QCOMPARE(rig.updateChecks.size(), 1);
        // The turn the rest was waiting for sets up nothing twice.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(ready.size(), 1);
        QCOMPARE(rig.updateChecks.size(), 1);
    }

    void withoutATrayTheLibraryShows() {
        ShellRig rig;
        rig.trayHost.there = false;
        // Access is taken away because the request for it is a step of the launch that can be
        // counted, which shows whether the launch carried on after showing the library.
        rig.access.allowed = false;
        AppDelegate& d = rig.launch();
        // The icon is made all the same, to show once a tray comes.
        QVERIFY(d.statusItem());
        QVERIFY(d.statusItem()->contextMenu());
        QCOMPARE(rig.libraryShown, 1);
        QCOMPARE(rig.access.asks, 1);  // and the launch went on
        QCOMPARE(rig.keys.held(), 7);
    }

    void reopeningShowsTheLibrary() {
        ShellRig rig;
        AppDelegate& d = rig.launch();
        // The launch may have shown the library already, depending on the rig's tray, so the calls
        // below are counted from here.
        const int before = rig.libraryShown;
        // Each call shows the library anew, also when it was shown a moment ago, and answers
        // false.
        QVERIFY(!d.handleReopen());
        QVERIFY(!d.handleReopen());
        QCOMPARE(rig.libraryShown, before + 2);
    }

    void updateCheckTiming_data() {
        QTest::addColumn<double>("last");
        QTest::addColumn<double>("now");
        QTest::addColumn<bool>("due");
        // Zero is the time stored when no check was made. The gap of 1,800,000,000 seconds is far
        // more than a day, so the check is due.
        QTest::newRow("never checked") << 0.0 << 1'800'000'000.0 << true;
        // The gap must exceed 86,400 seconds: exactly 86,400 is not due, while 86,401 in the next
        // row is.
        QTest::newRow("exactly a day ago") << 1'800'000'000.0 - 86400 << 1'800'000'000.0 << false;
        QTest::newRow("a day and a second ago") << 1'800'000'000.0 - 86401 << 1'800'000'000.0 << true;
        QTest::newRow("an hour ago") << 1'800'000'000.0 - 3600 << 1'800'000'000.0 << false;
        QTest::newRow("just now") << 1'800'000'000.0 << 1'800'000'000.0 << false;
        // Here now - last is -5. A last check in the future counts as due; otherwise a clock set
        // back would hold up checks until it had caught up.
        QTest::newRow("in the future") << 1'800'000'000.0 + 5 << 1'800'000'000.0 << true;
    }
    void updateCheckTiming() {
        QFETCH(double, last);
        QFETCH(double, now);
        QFETCH(bool, due);
        QCOMPARE(AppDelegate::updateCheckDue(last, now), due);
    }

    void theLaunchChecksForUpdatesWhenDue_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("ago");
        QTest::addColumn<int>("checks");
        QTest::newRow("never checked") << true << -1.0 << 1;
        QTest::newRow("checked today") << true << 600.0 << 0;
        QTest::newRow("clock set back") << true << -3600.0 << 1;
        // A check would be due here, as none was made before, so the setting alone holds it back.
        QTest::newRow("turned off") << false << -1.0 << 0;
    }
    void theLaunchChecksForUpdatesWhenDue() {
        QFETCH(bool, enabled);
        QFETCH(double, ago);
        QFETCH(int, checks);
        ShellRig rig;
        rig.settings.setCheckForUpdates(enabled);
        // -1.0 marks a row with no stored time and is not an age. The other values are seconds
        // before now: 600 is ten minutes ago, and -3600 gives now + 3600, an hour ahead.
        if (ago != -1.0) rig.settings.setLastUpdateCheck(rig.now - ago);
        AppDelegate& d = rig.launch();
        QCOMPARE(rig.updateChecks.size(), checks);
        for (bool user : rig.updateChecks) QVERIFY(!user);
        // The timer, scheduled in every case, repeats the same test.
        QVERIFY(d.updateTimer()->isActive());
        rig.updateChecks.clear();
        // Two days ago is due in each row, so the outcome now depends on the setting alone.
        rig.settings.setLastUpdateCheck(rig.now - 2 * 86400);
        d.checkForUpdatesIfDue();
        QCOMPARE(rig.updateChecks.size(), enabled ? 1 : 0);
    }

    void aBurstOfChangesRegistersOnce() {
        ShellRig rig;
        AppDelegate& d = rig.launch();
        QCOMPARE(rig.keys.grabs, 7);  // the launch registers once
        QVERIFY(!d.registerDebounce().isActive());
        QCOMPARE(d.registerDebounce().interval(), 300);

        QMap<QString, KeyCombo> shortcuts;
        shortcuts.insert(QStringLiteral("area"), KeyCombo{3, 0x1800});
        rig.settings.setShortcuts(shortcuts);
        Preset p;
        p.key = 4;
        rig.settings.setPresets({p});
        // The area key goes from 3 to 5 within the burst, so the presses at the end show which
        // value was registered: 5 starts a capture and 3 is no longer known.
        shortcuts.insert(QStringLiteral("area"), KeyCombo{5, 0x1800});
        rig.settings.setShortcuts(shortcuts);
        QVERIFY(d.registerDebounce().isActive());
        QCOMPARE(rig.keys.grabs, 7);  // nothing yet

        QTRY_VERIFY(!d.registerDebounce().isActive());
        // The total is 7 + 8 = 15. Registering after each of the three changes would have added 7,
        // 8 and 8 and made it 30.
        QCOMPARE(rig.keys.grabs, 7 + 8);  // once: seven actions and the preset
        QVERIFY(rig.keys.press(5, 0x1800));
        QCOMPARE(rig.starts.size(), 1);
        QVERIFY(!rig.keys.press(3, 0x1800));
    }

    void theDockRuleFollowsTheWindows() {
        ShellRig rig;
        AppDelegate& d = rig.launch();
        // This object is shared by the whole process, so its policy and callback are set here and
        // do not depend on what ran before.
        Presence& presence = Presence::shared();
        int activations = 0;
        presence.activate = [&] { ++activations; };
        presence.apply(Presence::Policy::accessory);

        d.updateDockIcon();
        QCOMPARE(presence.policy(), Presence::Policy::accessory);
        rig.editorsOpen = true;
        d.updateDockIcon();
        QCOMPARE(presence.policy(), Presence::Policy::regular);
        QCOMPARE(activations, 1);
        d.updateDockIcon();  // nothing changed: no second activation
        QCOMPARE(activations, 1);
        // The editors close and the library opens between two updates. Either kind of window keeps
        // the regular policy, so there is no change and no further activation.
        rig.editorsOpen = false;
        rig.libraryVisible = true;
        d.updateDockIcon();
        QCOMPARE(presence.policy(), Presence::Policy::regular);
        rig.libraryVisible = false;
        d.updateDockIcon();
        QCOMPARE(presence.policy(), Presence::Policy::accessory);
        QCOMPARE(activations, 1);
        // The lambda refers to a local variable of this test, so the shared object must not keep
        // it after the test returns.
        presence.activate = &Presence::raiseNewestWindow;
    }

    void quittingClosesTheEditorsFirst() {
        ShellRig rig;
        AppDelegate& d = rig.launch();
        int closedBeforeLoopEnded = -1;
        // Queued so that quit runs inside the event loop; ending a loop that has not started has
        // no effect in Qt.
        QTimer::singleShot(0, [&] { d.quit(); });
        QCoreApplication::exec();
        closedBeforeLoopEnded = rig.editorsClosed;
        QCOMPARE(closedBeforeLoopEnded, 1);  // once, though aboutToQuit also fired
        // A lower bound, unlike the exact count for the editors: stopping the passes more than
        // once is accepted.
        QVERIFY(rig.backgroundStops >= 1);  // the queued text passes are dropped
    }

    void aboutNamesTheVersion() {
        ShellRig rig;
        AppDelegate::Services s = rig.services();
        // Unlike checkForUpdates and openGuides, this service may be null; the delegate then shows
        // its own message box.
        s.showAbout = nullptr;  // the real box
        const std::unique_ptr<AppDelegate> made = rig.make(s);
        AppDelegate& d = *made;
        d.finishLaunching();
        QString shown;
        // The box blocks showAbout in an event loop of its own, so this is queued first. It fires
        // inside that loop, reads the text and accepts the box, which lets showAbout return.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // With no box open, shown stays empty and the compare at the end fails.
            if (!box) return;
            shown = box->text();
            box->accept();
        });
        d.showAbout();
        // The version the project declares.
        QFile project(QStringLiteral(PICTOVA_SOURCE_DIR "/CMakeLists.txt"));
        QVERIFY(project.open(QIODevice::ReadOnly));
        // Takes the digits and dots after VERSION: a line with project(Pictova VERSION 1.2.3 would
        // give 1.2.3. Raising the version therefore needs no change here.
        const QRegularExpressionMatch declared =
            QRegularExpression(QStringLiteral("project\\(Pictova VERSION ([0-9.]+)")).match(QString::fromUtf8(project.readAll()));
        QVERIFY(declared.hasMatch());
        QCOMPARE(shown, QStringLiteral("Pictova ") + declared.captured(1));
    }
};

// This macro creates a QApplication when the widgets module is in use, which the tray icon, the
// menus and the message box need.
QTEST_MAIN(AppDelegateTest)
#include "AppDelegateTest.moc"
