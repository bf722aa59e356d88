// Labels, key names and key events of global shortcuts. What the keyboard
// layout prints on a key is handed in; here a US layout's table stands in for
// the display's.

#include "core/KeyCombo.h"

#include <QHash>
#include <QKeyEvent>
#include <QTest>

using namespace pictova;

namespace {

// What a US layout prints on the X key codes the rows use (A, S, K, 1, [ and
// the keypad's *); the quote key prints nothing here, as a dead key does.
QString usPrinted(int xKeycode) {
    static const QHash<int, QString> printed = {
        {38, QStringLiteral("a")}, {39, QStringLiteral("s")}, {45, QStringLiteral("k")},
        {10, QStringLiteral("1")}, {34, QStringLiteral("[")}, {63, QStringLiteral("*")}, {48, QString()}};
    return printed.value(xKeycode);
}

}  // namespace

class KeyComboLabelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labels_data() {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<uint>("mods");
        QTest::addColumn<QString>("label");
        QTest::newRow("turned off") << qint64(-1) << 0u << "None";
        QTest::newRow("any negative code") << qint64(-7) << 0x1200u << "None";
        QTest::newRow("control+shift+A") << qint64(0) << 0x1200u << "Ctrl+Shift+A";
        QTest::newRow("command+Space") << qint64(49) << 0x100u << "Super+Space";
        QTest::newRow("F1 alone") << qint64(122) << 0u << "F1";
        QTest::newRow("control+option+Return") << qint64(36) << 0x1800u << "Ctrl+Alt+Return";
        QTest::newRow("all four, fixed order") << qint64(40) << (0x100u | 0x200u | 0x800u | 0x1000u) << "Ctrl+Alt+Shift+Super+K";
        QTest::newRow("other bits add nothing") << qint64(1) << (0x1000u | 0x1u | 0x40u) << "Ctrl+S";
        QTest::newRow("digit") << qint64(18) << 0x1200u << "Ctrl+Shift+1";
        QTest::newRow("punctuation") << qint64(33) << 0x1000u << "Ctrl+[";
        QTest::newRow("keypad key") << qint64(0x43) << 0u << "*";
        QTest::newRow("no key there") << qint64(50 + 0x40) << 0u << "#114";
        QTest::newRow("Return prints nothing but has a name") << qint64(36) << 0u << "Return";
        QTest::newRow("a key that prints nothing") << qint64(39) << 0x1000u << "Ctrl+#39";
        QTest::newRow("Print Screen alone") << qint64(105) << 0u << "Print";
        QTest::newRow("control+Pause") << qint64(113) << 0x1000u << "Ctrl+Pause";
    }
    void labels() {
        QFETCH(qint64, code);
        QFETCH(uint, mods);
        QFETCH(QString, label);
        QCOMPARE((KeyCombo{code, mods}.label(usPrinted)), label);
    }

    void specials_data() {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("name");
        const std::pair<qint64, const char*> rows[] = {
            {36, "Return"}, {48, "Tab"},    {49, "Space"},   {51, "Backspace"}, {53, "Escape"},  {117, "Delete"},
            {123, "Left"},  {124, "Right"}, {125, "Down"},   {126, "Up"},       {115, "Home"},   {119, "End"},
            {116, "Page Up"}, {121, "Page Down"}, {122, "F1"}, {120, "F2"},     {99, "F3"},      {118, "F4"},
            {96, "F5"},     {97, "F6"},     {98, "F7"},      {100, "F8"},       {101, "F9"},     {109, "F10"},
            {103, "F11"},   {111, "F12"},   {106, "F16"},    {64, "F17"},       {79, "F18"},     {80, "F19"},
            {90, "F20"},    {105, "Print"}, {107, "Scroll Lock"}, {113, "Pause"}};
        for (const auto& [code, name] : rows) QTest::addRow("%lld", code) << code << QString::fromUtf8(name);
    }
    void specials() {
        QFETCH(qint64, code);
        QFETCH(QString, name);
        QCOMPARE(KeyCombo::specialName(code), std::optional<QString>(name));
        // A fixed name is never asked of the layout.
        QCOMPARE(KeyCombo::keyName(code, [](int) { return QStringLiteral("x"); }), name);
    }

    void onlyTheTableIsSpecial() {
        int specials = 0;
        for (qint64 code = 0; code < 256; ++code) specials += KeyCombo::specialName(code).has_value();
        QCOMPARE(specials, 34);
    }

    void fromKeyEvents_data() {
        QTest::addColumn<int>("xKey");
        QTest::addColumn<int>("qtMods");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<uint>("mods");
        QTest::newRow("control+shift+A") << 38 << int(Qt::ControlModifier | Qt::ShiftModifier) << qint64(0) << 0x1200u;
        QTest::newRow("caps lock and keypad flags ignored")
            << 90 << int(Qt::ControlModifier | Qt::KeypadModifier) << qint64(82) << 0x1000u;
        QTest::newRow("Alt is option, Super is command")
            << 67 << int(Qt::AltModifier | Qt::MetaModifier) << qint64(122) << 0x900u;
        QTest::newRow("Print Screen") << 107 << 0 << qint64(105) << 0u;
        QTest::newRow("Scroll Lock") << 78 << 0 << qint64(107) << 0u;
        QTest::newRow("Pause") << 127 << int(Qt::ControlModifier) << qint64(113) << 0x1000u;
        QTest::newRow("a key without a code") << 50 << int(Qt::ShiftModifier) << qint64(-1) << 0x200u;
    }
    void fromKeyEvents() {
        QFETCH(int, xKey);
        QFETCH(int, qtMods);
        QFETCH(qint64, code);
        QFETCH(uint, mods);
        const QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::KeyboardModifiers(qtMods), quint32(xKey), 0, 0);
        const KeyCombo k = KeyCombo::fromEvent(e);
        QCOMPARE(k.keyCode, code);
        QCOMPARE(k.modifiers, mods);
    }

    void storedEntriesWinOverDefaults() {
        QMap<QString, KeyCombo> stored;
        QCOMPARE(ShortcutActions::combo(ShortcutAction::library, stored), (KeyCombo{37, 0x1200}));
        stored.insert(QStringLiteral("library"), KeyCombo{-1, 0});
        const KeyCombo off = ShortcutActions::combo(ShortcutAction::library, stored);
        QCOMPARE(off, (KeyCombo{-1, 0}));
        QCOMPARE(off.label(usPrinted), QStringLiteral("None"));
        QCOMPARE(ShortcutActions::combo(ShortcutAction::area, stored), (KeyCombo{0, 0x1200}));
    }
};

QTEST_GUILESS_MAIN(KeyComboLabelTest)
#include "KeyComboLabelTest.moc"
