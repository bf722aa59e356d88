/*
 * Tests the shortcut recorder at two levels: the static decide() as a table of rules, and whole
 * recorders fed with key events. Events are sent to the window rather than to the recorder, so
 * they also prove that a recorder takes keys from its window while recording and lets go
 * afterwards. The fake hot keys count each hold and release in the test object, and init() clears
 * those counts, so the numbers in a test cover that test alone. Results are read from Settings,
 * where an action without an entry uses its default.
 */
#include "app/ShortcutRecorder.h"

#include "core/Settings.h"
#include "platform/x11/KeyNames.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace pictova;
using Kind = ShortcutRecorder::Decision::Kind;

namespace {

constexpr uint32_t ctrlShift = KeyCombo::control | KeyCombo::shift;

// X key codes of the keys the tests press.
constexpr quint32 xK = 45, xEscape = 9, xBackSpace = 22, xF5 = 71, x3 = 12;

// For a real key Qt first asks with ShortcutOverride whether a widget wants it, then sends the
// press. sendEvent() skips that first step, so both are sent here in that order. The X code
// travels as the native scan code, next to the Qt key.
void press(QWidget* target, int qtKey, Qt::KeyboardModifiers mods, quint32 xCode) {
    QKeyEvent override(QEvent::ShortcutOverride, qtKey, mods, xCode, 0, 0);
    QApplication::sendEvent(target, &override);
    QKeyEvent down(QEvent::KeyPress, qtKey, mods, xCode, 0, 0);
    QApplication::sendEvent(target, &down);
}

}  // namespace

class ShortcutRecorderTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // holdShortcuts() raises the first and releaseShortcuts() the second, so the two are equal
    // whenever no recorder is recording.
    int unregistered_ = 0, registered_ = 0;
    QStringList failed_;

    // The hot keys behind the recorders: counts what they are asked.
    struct Keys final : ShortcutRecorder::HotKeyControl {
        ShortcutRecorderTest& test;
        explicit Keys(ShortcutRecorderTest& t) : test(t) {}
        void holdShortcuts() override { ++test.unregistered_; }
        void releaseShortcuts() override { ++test.registered_; }
        const QStringList& failedShortcuts() const override { return test.failed_; }
    };
    // Keeps only a reference to the test object, so the counts and the failed list stay where the
    // tests can read and set them.
    Keys keys_{*this};

    ShortcutRecorder::HotKeyControl* hotKeys() { return &keys_; }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row.
    void init() {
        unregistered_ = registered_ = 0;
        failed_.clear();
    }

    // The codes are those Settings stores, not X key codes: K is 40 here and 45 in a key event.
    // Code -1 means turned off. The kept code is compared only where the kind is store; in the
    // other rows its 0 is a filler.
    void rules_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<uint>("mods");
        QTest::addColumn<QString>("storedAction");  // one stored entry, or none
        QTest::addColumn<qint64>("storedCode");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("keptCode");
        QTest::addColumn<QString>("message");
        const int screen = int(ShortcutAction::screen), text = int(ShortcutAction::text),
                  area = int(ShortcutAction::area), library = int(ShortcutAction::library);
        const int store = int(Kind::store), refuse = int(Kind::refuse), cancel = int(Kind::cancel);
        // Nothing is stored, so the area action holds its default, which is code 0 with
        // Ctrl+Shift. Defaults clash just as stored combinations do.
        QTest::newRow("clash with area") << screen << qint64(0) << uint(ctrlShift) << "" << qint64(0) << refuse
                                         << qint64(0) << "Used by Capture area or window";
        // Both delete codes, 51 and 117, store -1 instead of themselves, here even with a modifier
        // held.
        QTest::newRow("command delete turns off") << screen << qint64(51) << uint(KeyCombo::command) << "" << qint64(0)
                                                  << store << qint64(-1) << "";
        QTest::newRow("forward delete turns off") << screen << qint64(117) << 0u << "" << qint64(0) << store << qint64(-1)
                                                  << "";
        QTest::newRow("escape with control cancels") << screen << qint64(53) << uint(KeyCombo::control) << ""
                                                     << qint64(0) << cancel << qint64(0) << "";
        QTest::newRow("bare F5") << screen << qint64(96) << 0u << "" << qint64(0) << store << qint64(96) << "";
        // Shift alone isn't enough for a letter, since that is ordinary typing. Function keys are
        // free of this rule, as the F5 and F1 rows show.
        QTest::newRow("shift K") << screen << qint64(40) << uint(KeyCombo::shift) << "" << qint64(0) << refuse
                                 << qint64(0) << "Add Ctrl, Alt or Super";
        QTest::newRow("bare K") << screen << qint64(40) << 0u << "" << qint64(0) << refuse << qint64(0)
                                << "Add Ctrl, Alt or Super";
        QTest::newRow("shift F1") << screen << qint64(122) << uint(KeyCombo::shift) << "" << qint64(0) << store
                                  << qint64(122) << "";
        QTest::newRow("preset digit") << screen << qint64(20) << uint(ctrlShift) << "" << qint64(0) << refuse << qint64(0)
                                      << "Used by presets";
        // Presets claim the digit only with exactly Ctrl+Shift; one more modifier makes it another
        // combination, and it is stored.
        QTest::newRow("preset digit with option") << screen << qint64(20) << uint(ctrlShift | KeyCombo::option) << ""
                                                  << qint64(0) << store << qint64(20) << "";
        // The area entry is -1, so its default no longer counts and code 0 is free for the text
        // action.
        QTest::newRow("turned-off area never clashes") << text << qint64(0) << uint(ctrlShift) << "area" << qint64(-1)
                                                       << store << qint64(0) << "";
        // An action is left out of its own clash check; otherwise choosing the present combination
        // again would be refused.
        QTest::newRow("own combination again") << area << qint64(0) << uint(ctrlShift) << "" << qint64(0) << store
                                               << qint64(0) << "";
        // Screen has moved from its default 3 to 5, so 3 is free for library. The next row is the
        // reverse: 5 is now the taken one.
        QTest::newRow("moved shortcut frees its default")
            << library << qint64(3) << uint(ctrlShift) << "screen" << qint64(5) << store << qint64(3) << "";
        QTest::newRow("clash with a stored one") << library << qint64(5) << uint(ctrlShift) << "screen" << qint64(5)
                                                 << refuse << qint64(0) << "Used by Capture full screen";
    }
    void rules() {
        QFETCH(int, action);
        QFETCH(qint64, code);
        QFETCH(uint, mods);
        QFETCH(QString, storedAction);
        QFETCH(qint64, storedCode);
        QFETCH(int, kind);
        QFETCH(qint64, keptCode);
        QFETCH(QString, message);
        QMap<QString, KeyCombo> stored;
        // An empty action name leaves the map empty, so each action is judged by its default.
        if (!storedAction.isEmpty())
            stored.insert(storedAction, storedCode < 0 ? KeyCombo{-1, 0} : KeyCombo{storedCode, ctrlShift});
        const auto d = ShortcutRecorder::decide(ShortcutAction(action), KeyCombo{code, mods}, stored);
        QCOMPARE(int(d.kind), kind);
        QCOMPARE(d.message, message);
        if (d.kind == Kind::store) {
            QCOMPARE(d.combo.keyCode, keptCode);
            // Turning off drops the modifiers too: Command with delete is kept as {-1, 0}, not as
            // -1 with Command.
            QCOMPARE(d.combo.modifiers, keptCode < 0 ? 0u : mods);
        }
    }

    void recordsAKeyAndRegistersAgain() {
        Settings settings(dir_.filePath(QStringLiteral("a.ini")));
        QWidget window;
        // Declared after the window that is its parent, so it is destroyed first. The other way
        // round, the window would try to delete an object on the stack.
        ShortcutRecorder recorder(ShortcutAction::screen, settings, hotKeys(), &window);
        window.show();
        QVERIFY(!recorder.resetButton()->isVisible());
        recorder.button()->click();
        QVERIFY(recorder.recording());
        QCOMPARE(unregistered_, 1);
        QCOMPARE(recorder.button()->text(), QStringLiteral("Type shortcut\u2026"));

        // A refused key keeps recording; its message stays after a cancel.
        press(&window, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier, x3);
        QVERIFY(recorder.recording());
        QCOMPARE(recorder.message(), QStringLiteral("Used by presets"));
        press(&window, Qt::Key_Escape, Qt::NoModifier, xEscape);
        QVERIFY(!recorder.recording());
        // One release for the one hold: the refused key before it must not have given the hot keys
        // back.
        QCOMPARE(registered_, 1);
        QCOMPARE(recorder.message(), QStringLiteral("Used by presets"));
        QVERIFY(settings.shortcuts().isEmpty());

        recorder.button()->click();
        // A new recording clears the old message, which had outlived the cancel.
        QVERIFY(recorder.message().isEmpty());
        press(&window, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, xK);
        QVERIFY(!recorder.recording());
        QCOMPARE(registered_, 2);
        // The X code 45 has become the stored code 40, with the modifiers kept beside it.
        QCOMPARE(settings.shortcuts().value(QStringLiteral("screen")), (KeyCombo{40, ctrlShift}));
        QVERIFY(recorder.resetButton()->isVisible());
        QCOMPARE(recorder.resetButton()->toolTip(),
                 QStringLiteral("Back to ") +
                     ShortcutActions::defaultCombo(ShortcutAction::screen).label(KeyNames::name));

        // Keys reach the window again once recording has stopped.
        QKeyEvent after(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, xF5, 0, 0);
        // The rules accept a bare F5, so a recorder still listening would replace the stored K. An
        // unchanged entry shows that it has let go of the window.
        QApplication::sendEvent(&window, &after);
        QCOMPARE(settings.shortcuts().value(QStringLiteral("screen")), (KeyCombo{40, ctrlShift}));

        recorder.resetButton()->click();
        // Resetting removes the entry instead of storing the default as a value, which is also why
        // the reset button goes away.
        QVERIFY(!settings.shortcuts().contains(QStringLiteral("screen")));
        QVERIFY(!recorder.resetButton()->isVisible());
    }

    // The keys of a PC board above the arrows, and keys no row knows.
    void keysAboveTheArrows_data() {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("qtMods");
        QTest::addColumn<quint32>("xCode");
        QTest::addColumn<qint64>("stored");  // -1: nothing stored, a message instead
        QTest::addColumn<QString>("label");
        QTest::newRow("Print Screen") << int(Qt::Key_Print) << 0 << 107u << qint64(105) << "Print";
        QTest::newRow("Scroll Lock") << int(Qt::Key_ScrollLock) << 0 << 78u << qint64(107) << "Scroll Lock";
        QTest::newRow("Ctrl+Pause") << int(Qt::Key_Pause) << int(Qt::ControlModifier) << 127u << qint64(113)
                                    << "Ctrl+Pause";
        // Ctrl is held in both rows without a stored code, so the refusal can't be put down to a
        // missing modifier.
        QTest::newRow("a key of no row") << int(Qt::Key_Calculator) << int(Qt::ControlModifier) << 148u << qint64(-1)
                                         << "";
        QTest::newRow("a key Qt doesn't name") << int(Qt::Key_unknown) << int(Qt::ControlModifier) << 200u
                                               << qint64(-1) << "";
    }
    void keysAboveTheArrows() {
        QFETCH(int, qtKey);
        QFETCH(int, qtMods);
        QFETCH(quint32, xCode);
        QFETCH(qint64, stored);
        QFETCH(QString, label);
        Settings settings(dir_.filePath(QStringLiteral("keys.ini")));
        // The rows share one file, and the entry a row stores would still be there for the next;
        // the rows that store nothing check for an empty map.
        settings.setShortcuts({});
        QWidget window;
        ShortcutRecorder recorder(ShortcutAction::area, settings, hotKeys(), &window);
        window.show();
        recorder.start();
        press(&window, qtKey, Qt::KeyboardModifiers(qtMods), xCode);
        if (stored < 0) {
            QVERIFY(recorder.recording());
            QCOMPARE(recorder.message(), ShortcutRecorder::cantStore());
            // If cantStore() were empty, the comparison above would pass with no message shown at
            // all.
            QVERIFY(!recorder.message().isEmpty());
            QVERIFY(settings.shortcuts().isEmpty());
        } else {
            QVERIFY(!recorder.recording());
            QCOMPARE(settings.shortcuts().value(QStringLiteral("area")).keyCode, stored);
            QCOMPARE(recorder.button()->text(), label);
        }
    }

    void deleteTurnsOffAndShowsNone() {
        Settings settings(dir_.filePath(QStringLiteral("b.ini")));
        QWidget window;
        ShortcutRecorder recorder(ShortcutAction::library, settings, hotKeys(), &window);
        window.show();
        recorder.start();
        press(&window, Qt::Key_Backspace, Qt::MetaModifier, xBackSpace);
        // The entry stays in the map with code -1. Without an entry the action would fall back to
        // its default and be on again.
        QCOMPARE(settings.shortcuts().value(QStringLiteral("library")), (KeyCombo{-1, 0}));
        QCOMPARE(recorder.button()->text(), QStringLiteral("None"));
        QVERIFY(recorder.resetButton()->isVisible());
    }

    void menuShortcutsAreRecordedNotRun() {
        Settings settings(dir_.filePath(QStringLiteral("c.ini")));
        QWidget window;
        ShortcutRecorder recorder(ShortcutAction::text, settings, hotKeys(), &window);
        window.show();
        recorder.start();
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Q, Qt::ControlModifier, 24, 0, 0);
        // Key events start out accepted, so the flag is cleared first; only then does an accepted
        // event show that the recorder took it. Accepting it makes Qt deliver Ctrl+Q as a plain
        // key press instead of running a menu shortcut.
        override.ignore();
        QApplication::sendEvent(&window, &override);
        QVERIFY(override.isAccepted());
        recorder.stop();
        QKeyEvent later(QEvent::ShortcutOverride, Qt::Key_Q, Qt::ControlModifier, 24, 0, 0);
        // Cleared in the same way, and now expected to stay so: once stopped, the recorder must
        // leave menu shortcuts alone.
        later.ignore();
        QApplication::sendEvent(&window, &later);
        QVERIFY(!later.isAccepted());
    }

    void oneRecorderAtATimeAndHidingStops() {
        Settings settings(dir_.filePath(QStringLiteral("d.ini")));
        QWidget window;
        ShortcutRecorder first(ShortcutAction::area, settings, hotKeys(), &window);
        ShortcutRecorder second(ShortcutAction::screen, settings, hotKeys(), &window);
        window.show();
        first.start();
        second.start();
        QVERIFY(!first.recording());
        QVERIFY(second.recording());
        QCOMPARE(ShortcutRecorder::active(), &second);
        // Two starts but one release: starting the second recorder stopped the first, which gave
        // its hold back.
        QCOMPARE(registered_, 1);
        press(&window, Qt::Key_F5, Qt::NoModifier, xF5);
        // Only the recorder that is still active may store the key, although both sit in the same
        // window.
        QCOMPARE(settings.shortcuts().keys(), QStringList{QStringLiteral("screen")});

        second.start();
        window.hide();
        QVERIFY(!second.recording());
        QCOMPARE(ShortcutRecorder::active(), nullptr);
        // One release each for the first recorder being stopped, F5 being stored and the window
        // being hidden. Without the last, the hot keys would stay held behind a hidden window.
        QCOMPARE(registered_, 3);
    }

    void warnsOfAShortcutThatFailedToRegister() {
        Settings settings(dir_.filePath(QStringLiteral("e.ini")));
        // Failed shortcuts are listed by their label, so the text must be built with the same key
        // names the recorder uses. The list is filled before the recorders are made.
        failed_ = {ShortcutActions::defaultCombo(ShortcutAction::scrolling).label(KeyNames::name)};
        QWidget window;
        ShortcutRecorder scrolling(ShortcutAction::scrolling, settings, hotKeys(), &window);
        ShortcutRecorder area(ShortcutAction::area, settings, hotKeys(), &window);
        window.show();
        QVERIFY(scrolling.warning()->isVisible());
        QCOMPARE(scrolling.warning()->toolTip(), QStringLiteral("Another app already uses this shortcut"));
        QVERIFY(!area.warning()->isVisible());
        scrolling.start();
        // While a new shortcut is being typed, the warning about the old one is hidden.
        QVERIFY(!scrolling.warning()->isVisible());
    }
};

QTEST_MAIN(ShortcutRecorderTest)
#include "ShortcutRecorderTest.moc"
