// The table of global shortcuts, the hot-key registry's numbering and
// failures, and what each hot key and menu command starts.

#include "shell/AppDelegate.h"
#include "shell/HotKeys.h"
#include "platform/widgets/GlobalKeys.h"
#include "support/ShellRig.h"

#include <QApplication>
#include <QTest>

using namespace pictova;
using namespace pictova::testing;

namespace {

// Fields that aren't passed keep the defaults of Preset; runningAPreset sets the delay, border and
// save fields itself afterwards.
Preset preset(const QString& name, int key, CaptureMode mode = CaptureMode::allInOne) {
    Preset p;
    p.name = name;
    p.key = key;
    p.mode = mode;
    return p;
}

// Keeps the table's order, so comparing the result checks the order of the rows as well as which
// ones are there.
QStringList labels(const QList<HotKeys::Shortcut>& table) {
    QStringList out;
    for (const auto& s : table) out.append(s.label);
    return out;
}

}  // namespace

// Most cases set up a ShellRig first and launch second, because launching registers the hot keys
// from the settings and the taken combinations of that moment. A press on the rig's fake keys then
// travels through the registry to the delegate, and the rig's records (starts, step counts,
// windows shown) tell what came of it. Two cases drive HotKeys directly, without a delegate.
class CommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The labels compared below name letters and digits, so the keyboard layout is fixed before
    // any case runs instead of being taken from the machine.
    void initTestCase() { qputenv("XKB_DEFAULT_LAYOUT", "us"); }

    void theDefaultTable() {
        ShellRig rig;
        // A and B share digit 3, C has 0 and D has 10. Only A and E get a row: a digit yields one
        // row however many presets claim it, and 0 and 10 yield none.
        Preset a = preset(QStringLiteral("A"), 3), b = preset(QStringLiteral("B"), 3), none = preset(QStringLiteral("C"), 0),
               high = preset(QStringLiteral("D"), 10), nine = preset(QStringLiteral("E"), 9);
        rig.settings.setPresets({a, b, none, high, nine});
        AppDelegate& d = rig.launch();
        const QList<HotKeys::Shortcut> table = d.shortcutTable();
        QCOMPARE(labels(table), (QStringList{"Ctrl+Shift+A", "Ctrl+Shift+F", "Ctrl+Shift+S", "Ctrl+Shift+R", "Ctrl+Shift+D", "Ctrl+Shift+T", "Ctrl+Shift+L", "Ctrl+Shift+3", "Ctrl+Shift+9"}));
        // Preset rows follow the seven built-in actions, so the first one is at index 7.
        QCOMPARE(table[7].keyCode, 20);  // digit 3
        QCOMPARE(table[8].keyCode, 25);  // digit 9
        for (const auto& row : table) QCOMPARE(row.modifiers, 0x1200u);
        QVERIFY(d.failedShortcuts().isEmpty());

        // Ctrl+Shift+3 runs the first preset with the digit.
        QVERIFY(rig.keys.press(20, 0x1200));
        QCOMPARE(rig.starts.size(), 1);
        // A start from a preset carries options that name it; B, later in the list with the same
        // digit, is not reached.
        QCOMPARE(rig.starts[0].options->preset, QStringLiteral("A"));
    }

    void aTurnedOffActionHasNoRowAndTheIdsMoveUp() {
        ShellRig rig;
        QMap<QString, KeyCombo> stored;
        // A key code of -1 marks the action as turned off, which differs from having no stored
        // entry: the actions missing from this map keep their default combinations.
        stored.insert(QStringLiteral("screen"), KeyCombo{-1, 0});
        rig.settings.setShortcuts(stored);
        AppDelegate& d = rig.launch();
        QCOMPARE(labels(d.shortcutTable()), (QStringList{"Ctrl+Shift+A", "Ctrl+Shift+S", "Ctrl+Shift+R", "Ctrl+Shift+D", "Ctrl+Shift+T", "Ctrl+Shift+L"}));
        QCOMPARE(d.hotKeys().ids(), (QList<quint32>{1, 2, 3, 4, 5, 6}));
        // This 3 is a key code, not the digit, whose code is 20.
        QVERIFY(!rig.keys.press(3, 0x1200));
    }

    // An id is the row's place in the list, counted from 1, and is used up even when the
    // combination is refused. With the second of three refused, the ids are 1 and 3, not 1 and 2.
    void refusedCombinationsAreReportedAndKeepTheirIds() {
        FakeKeys keys;
        keys.taken.insert({1, 0x1000});
        HotKeys hotKeys(keys);
        // Each action adds a different power of ten, so the sum shows which ones ran: 100 means
        // the third ran once and the others not at all.
        int ran = 0;
        hotKeys.registerKeys({{0, 0x1000, QStringLiteral("one"), [&] { ran += 1; }},
                              {1, 0x1000, QStringLiteral("two"), [&] { ran += 10; }},
                              {2, 0x1000, QStringLiteral("three"), [&] { ran += 100; }}});
        QCOMPARE(hotKeys.ids(), (QList<quint32>{1, 3}));
        QCOMPARE(hotKeys.failed(), QStringList{QStringLiteral("two")});
        QCOMPARE(keys.held(), 2);
        QVERIFY(hotKeys.press(3));
        QVERIFY(!hotKeys.press(2));
        QVERIFY(!hotKeys.press(0));  // an id no hot key has
        QCOMPARE(ran, 100);

        // The same combination twice in one list: the second is refused.
        hotKeys.registerKeys({{5, 0, QStringLiteral("x"), [] {}}, {5, 0, QStringLiteral("again"), [] {}}});
        // Registering again without unregisterAll adds to the failures, so "two" from the first
        // list is still there.
        QCOMPARE(hotKeys.failed(), (QStringList{QStringLiteral("two"), QStringLiteral("again")}));

        hotKeys.unregisterAll();
        QVERIFY(hotKeys.failed().isEmpty());
        QVERIFY(hotKeys.ids().isEmpty());
        QCOMPARE(keys.held(), 0);
        // This was the combination of "three", which ran before; once unregistered, its press
        // finds no taker and the sum stays at 100.
        QVERIFY(!keys.press(2, 0x1000));
        QCOMPARE(ran, 100);
    }

    // Off X (these tests run on the offscreen platform) the session's back
    // end refuses every combination, and the registry reports each one.
    void withoutAnXServerEveryHotKeyIsRefused() {
        // There is no shared back end here, yet session() still hands the registry one it can
        // call, so callers need no case of their own for a missing X server.
        QVERIFY(!GlobalKeys::shared());
        HotKeys hotKeys(GlobalKeys::session());
        hotKeys.registerKeys({{0, 0x1200, QStringLiteral("Ctrl+Shift+A"), [] {}},
                              {1, 0x1200, QStringLiteral("Ctrl+Shift+S"), [] {}}});
        QVERIFY(hotKeys.ids().isEmpty());
        QCOMPARE(hotKeys.failed(), (QStringList{QStringLiteral("Ctrl+Shift+A"), QStringLiteral("Ctrl+Shift+S")}));
        hotKeys.unregisterAll();
        QVERIFY(hotKeys.failed().isEmpty());
    }

    void failedShortcutsDescribeTheLatestRegistration() {
        ShellRig rig;
        // Set before the launch, since launching does the first registration.
        rig.keys.taken.insert({15, 0x1200});  // Ctrl+Shift+R
        AppDelegate& d = rig.launch();
        QCOMPARE(d.failedShortcuts(), QStringList{QStringLiteral("Ctrl+Shift+R")});
        rig.keys.taken.clear();
        // HotKeys keeps earlier failures when it only registers more, so the empty list shows that
        // this call starts afresh.
        d.registerShortcuts();
        QVERIFY(d.failedShortcuts().isEmpty());
    }

    void heldHotKeysWaitForTheRecorder() {
        ShellRig rig;
        AppDelegate& d = rig.launch();
        QCOMPARE(rig.keys.held(), 7);
        d.holdShortcuts();
        QCOMPARE(rig.keys.held(), 0);
        // A change meanwhile (a reset arrow, a preset deleted) registers nothing.
        QMap<QString, KeyCombo> changed;
        changed.insert(QStringLiteral("area"), KeyCombo{40, 0x1200});
        rig.settings.setShortcuts(changed);
        QVERIFY(d.registerDebounce().isActive());
        // Waiting until the timer has fired makes the next check count: nothing is held because of
        // the hold, not because the registration is still pending.
        QTRY_VERIFY(!d.registerDebounce().isActive());
        QCOMPARE(rig.keys.held(), 0);
        QVERIFY(!rig.keys.press(0, 0x1200));
        // Releasing registers what the settings hold then.
        d.releaseShortcuts();
        // Still seven: the area action moved from key 0 to key 40 and did not gain a second hot
        // key.
        QCOMPARE(rig.keys.held(), 7);
        QVERIFY(rig.keys.press(40, 0x1200));
        QCOMPARE(rig.starts.size(), 1);
        d.releaseShortcuts();  // once only
        QCOMPARE(rig.keys.held(), 7);
    }

    void hotKeys_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("delay");
        QTest::newRow("area") << int(ShortcutAction::area) << int(CaptureMode::allInOne) << 0;
        QTest::newRow("screen") << int(ShortcutAction::screen) << int(CaptureMode::screen) << 0;
        QTest::newRow("scrolling") << int(ShortcutAction::scrolling) << int(CaptureMode::scrolling) << 0;
        // The 7 matches the delay set in hotKeys(). The other rows expect 0, which shows that the
        // setting reaches the delayed action alone.
        QTest::newRow("delayed") << int(ShortcutAction::delayed) << int(CaptureMode::allInOne) << 7;
        QTest::newRow("text") << int(ShortcutAction::text) << int(CaptureMode::grabText) << 0;
    }
    void hotKeys() {
        QFETCH(int, action);
        QFETCH(int, mode);
        QFETCH(int, delay);
        ShellRig rig;
        rig.settings.setDelaySeconds(7);
        AppDelegate& d = rig.launch();
        const KeyCombo combo = ShortcutActions::defaultCombo(ShortcutAction(action));
        QVERIFY(rig.keys.press(combo.keyCode, combo.modifiers));
        // At once, with the capturer's own default options.
        QCOMPARE(rig.starts.size(), 1);
        QCOMPARE(int(rig.starts[0].mode), mode);
        QCOMPARE(rig.starts[0].delay, delay);
        // Absent options tell a plain action from a preset, whose start carries its own.
        QVERIFY(!rig.starts[0].options);
        Q_UNUSED(d);
    }

    // One hot key serves both ends of a recording: the first press starts it and the second
    // finishes it. Neither goes through the capture starts.
    void theStepHotKeyStartsThenFinishes() {
        ShellRig rig;
        rig.launch();
        QVERIFY(rig.keys.press(15, 0x1200));
        QVERIFY(rig.keys.press(15, 0x1200));
        QCOMPARE(rig.stepsStarted, 1);
        QCOMPARE(rig.stepsFinished, 1);
        QVERIFY(rig.starts.isEmpty());
    }

    void theLibraryHotKeyShowsTheLibrary() {
        ShellRig rig;
        // With a tray present, launching doesn't show the library itself, so the count of 1 comes
        // from the hot key.
        rig.trayHost.there = true;
        rig.launch();
        QVERIFY(rig.keys.press(37, 0x1200));
        QCOMPARE(rig.libraryShown, 1);
    }

    void menuCapturesWaitForTheMenuToClose() {
        ShellRig rig;
        rig.trayHost.there = true;
        AppDelegate& d = rig.launch();
        d.menuScreen();
        d.menuCapture();
        QVERIFY(rig.starts.isEmpty());  // not within the action
        // The captures start only once the event loop runs, and in the order they were chosen.
        QTRY_COMPARE(rig.starts.size(), 2);
        QCOMPARE(rig.starts[0].mode, CaptureMode::screen);
        QCOMPARE(rig.starts[1].mode, CaptureMode::allInOne);

        d.menuDelayed();  // at once
        QCOMPARE(rig.starts.size(), 3);
        QCOMPARE(rig.starts[2].delay, rig.settings.delaySeconds());
        d.menuSteps();
        QCOMPARE(rig.stepsStarted, 1);
        d.menuLibrary();
        d.menuSettings();
        d.menuUpdates();
        d.menuGuides();
        d.showAbout();
        QCOMPARE(rig.libraryShown, 1);
        QCOMPARE(rig.settingsShown, 1);
        QCOMPARE(rig.updateChecks.last(), true);
        QCOMPARE(rig.guides, 1);
        QCOMPARE(rig.abouts, 1);
    }

    void runningAPreset() {
        ShellRig rig;
        Preset p = preset(QStringLiteral("Docs/Shots"), 0, CaptureMode::screen);
        p.delay = 3;
        p.border = true;
        p.saveFolder = QStringLiteral("/tmp/shots");
        p.saveFormat = QStringLiteral("jpg");
        rig.settings.setPresets({p});
        AppDelegate& d = rig.launch();
        // An id that matches no preset is ignored, so a menu or hot key may safely outlive the
        // preset it names.
        d.run(QUuid::createUuid());  // deleted meanwhile: nothing
        QVERIFY(rig.starts.isEmpty());
        d.run(p.id);
        QCOMPARE(rig.starts.size(), 1);
        QCOMPARE(rig.starts[0].mode, CaptureMode::screen);
        QCOMPARE(rig.starts[0].delay, 3);
        // Comparing optionals also fails when the start carries no options at all.
        QCOMPARE(rig.starts[0].options, std::optional<CaptureOptions>(p.options()));
    }
};

QTEST_MAIN(CommandsTest)
#include "CommandsTest.moc"
