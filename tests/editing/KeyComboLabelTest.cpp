// Labels, key names and key events of global shortcuts. Without a display
// the default keyboard layout names the keys; the test asks for a US one.

#include "editing/KeyCombo.h"

#include <QKeyEvent>
#include <QTest>

using namespace pictova;

// Checks how a key code and a set of modifier bits become a label, how a key event becomes such a
// pair, and how stored combinations override the defaults. A negative code stands for no key
// throughout: it is labelled "None", results from an event whose key has no code, and can be
// stored to turn a shortcut off.
class KeyComboLabelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other tests, so the layout is set before any key is named. The rows for
    // letters, digits and punctuation depend on it.
    void initTestCase() { qputenv("XKB_DEFAULT_LAYOUT", "us"); }

    void labels_data() {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<uint>("mods");
        QTest::addColumn<QString>("label");
        QTest::newRow("turned off") << qint64(-1) << 0u << "None";
        // Without a key the modifiers are dropped as well, although 0x1200 alone would give ⌃⇧.
        QTest::newRow("any negative code") << qint64(-7) << 0x1200u << "None";
        QTest::newRow("control+shift+A") << qint64(0) << 0x1200u << "⌃⇧A";
        QTest::newRow("command+Space") << qint64(49) << 0x100u << "⌘Space";
        QTest::newRow("F1 alone") << qint64(122) << 0u << "F1";
        QTest::newRow("control+option+Return") << qint64(36) << 0x1800u << "⌃⌥↩";
        // The bits are 0x100 command, 0x200 shift, 0x800 option and 0x1000 control. The symbols
        // come in a fixed order that is not the numeric order of the bits.
        QTest::newRow("all four, fixed order") << qint64(40) << (0x100u | 0x200u | 0x800u | 0x1000u) << "⌃⌥⇧⌘K";
        QTest::newRow("other bits add nothing") << qint64(1) << (0x1000u | 0x1u | 0x40u) << "⌃S";
        QTest::newRow("digit") << qint64(18) << 0x1200u << "⌃⇧1";
        QTest::newRow("punctuation") << qint64(33) << 0x1000u << "⌃[";
        QTest::newRow("keypad key") << qint64(0x43) << 0u << "*";
        // 50 + 0x40 is 114. A code that yields no name falls back to its own number, so the label
        // is never blank.
        QTest::newRow("no key there") << qint64(50 + 0x40) << 0u << "#114";
        QTest::newRow("Return prints nothing but has a name") << qint64(36) << 0u << "↩";
    }
    void labels() {
        QFETCH(qint64, code);
        QFETCH(uint, mods);
        QFETCH(QString, label);
        QCOMPARE((KeyCombo{code, mods}.label()), label);
    }

    void specials_data() {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("name");
        const std::pair<qint64, const char*> rows[] = {
            {36, "↩"},  {48, "⇥"},  {49, "Space"}, {51, "⌫"},  {53, "⎋"},  {117, "⌦"}, {123, "←"}, {124, "→"},
            {125, "↓"}, {126, "↑"}, {115, "↖"},    {119, "↘"}, {116, "⇞"}, {121, "⇟"}, {122, "F1"}, {120, "F2"},
            {99, "F3"}, {118, "F4"}, {96, "F5"},   {97, "F6"}, {98, "F7"}, {100, "F8"}, {101, "F9"}, {109, "F10"},
            {103, "F11"}, {111, "F12"}, {105, "F13"}, {107, "F14"}, {113, "F15"}};
        for (const auto& [code, name] : rows) QTest::addRow("%lld", code) << code << QString::fromUtf8(name);
    }
    void specials() {
        QFETCH(qint64, code);
        QFETCH(QString, name);
        QCOMPARE(KeyCombo::specialName(code), std::optional<QString>(name));
        // keyName has to give the special name too, ahead of whatever the layout would print for
        // the key.
        QCOMPARE(KeyCombo::keyName(code), name);
    }

    void onlyTheTableIsSpecial() {
        int specials = 0;
        for (qint64 code = 0; code < 256; ++code) specials += KeyCombo::specialName(code).has_value();
        // Equals the number of rows in specials_data, so no other code below 256 has a special
        // name. A name added to the table needs a new row there and a higher count here.
        QCOMPARE(specials, 29);
    }

    void fromKeyEvents_data() {
        QTest::addColumn<int>("xKey");
        QTest::addColumn<int>("qtMods");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<uint>("mods");
        QTest::newRow("control+shift+A") << 38 << int(Qt::ControlModifier | Qt::ShiftModifier) << qint64(0) << 0x1200u;
        QTest::newRow("caps lock and keypad flags ignored")
            << 90 << int(Qt::ControlModifier | Qt::KeypadModifier) << qint64(82) << 0x1000u;
        // Option 0x800 and command 0x100 add up to 0x900.
        QTest::newRow("Alt is option, Super is command")
            << 67 << int(Qt::AltModifier | Qt::MetaModifier) << qint64(122) << 0x900u;
        // The modifiers are kept even when the key has no code.
        QTest::newRow("a key without a code") << 50 << int(Qt::ShiftModifier) << qint64(-1) << 0x200u;
    }
    void fromKeyEvents() {
        QFETCH(int, xKey);
        QFETCH(int, qtMods);
        QFETCH(qint64, code);
        QFETCH(uint, mods);
        // The Qt key is A in every row, so the code can come only from the native scan code: 67
        // must give 122, which is F1, in spite of it.
        const QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::KeyboardModifiers(qtMods), quint32(xKey), 0, 0);
        const KeyCombo k = KeyCombo::fromEvent(e);
        QCOMPARE(k.keyCode, code);
        QCOMPARE(k.modifiers, mods);
    }

    void storedEntriesWinOverDefaults() {
        QMap<QString, KeyCombo> stored;
        QCOMPARE(ShortcutActions::combo(ShortcutAction::library, stored), (KeyCombo{37, 0x1200}));
        // A stored combination that is turned off still counts as an entry and must not fall back
        // to the default, whereas area, which has no entry, does.
        stored.insert(QStringLiteral("library"), KeyCombo{-1, 0});
        const KeyCombo off = ShortcutActions::combo(ShortcutAction::library, stored);
        QCOMPARE(off, (KeyCombo{-1, 0}));
        QCOMPARE(off.label(), QStringLiteral("None"));
        QCOMPARE(ShortcutActions::combo(ShortcutAction::area, stored), (KeyCombo{0, 0x1200}));
    }
};

// Runs without a display, so key names come from the default layout set in initTestCase.
QTEST_GUILESS_MAIN(KeyComboLabelTest)
#include "KeyComboLabelTest.moc"
