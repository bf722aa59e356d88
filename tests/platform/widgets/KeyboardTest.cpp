// The key-code table, key names in given layouts, the repeat rule and the
// modifier masks of global hot keys.

#include "platform/KeyTable.h"
#include "platform/widgets/GlobalKeys.h"
#include "platform/x11/KeyNames.h"

#include <QSet>
#include <QTest>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

using namespace pictova;

namespace {

// Compiles a keymap from layout names alone, with no X server. `layouts` is a comma-separated
// list, and each entry becomes one group, counted from 0. A failed compile leaves `keymap` null.
struct Keymap {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap = nullptr;
    explicit Keymap(const char* layouts) {
        // Zeroed so that rules, model, variant and options stay null, which makes xkbcommon use
        // its defaults for them.
        xkb_rule_names names{};
        names.layout = layouts;
        keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    ~Keymap() {
        // Both unref calls accept null, so this also holds after a failed compile.
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
    }
};

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Walks the codes 0 to 255 and checks that the table is one-to-one: the set catches two codes
    // sharing an X key, and the reverse lookup must lead back to the code it started from.
    void everyStoredCodeMapsToOneXKeyAndBack() {
        QSet<int> xCodes;
        int mapped = 0;
        for (int code = 0; code < 256; ++code) {
            const std::optional<int> x = KeyTable::xKeycode(code);
            // Gaps in the table are allowed; they just don't count towards the total below.
            if (!x) continue;
            ++mapped;
            QVERIFY2(*x >= 9 && *x <= 255, qPrintable(QString::number(code)));
            QVERIFY2(!xCodes.contains(*x), qPrintable(QStringLiteral("X key %1 twice").arg(*x)));
            xCodes.insert(*x);
            QCOMPARE(KeyTable::keyCode(*x), std::optional<int>(code));
        }
        // letters, digits, punctuation, editing, navigation, function keys, keypad
        QVERIFY(mapped >= 95);
        QCOMPARE(KeyTable::xKeycode(-1), std::nullopt);
        QCOMPARE(KeyTable::keyCode(50), std::nullopt);  // left Shift: a modifier
    }

    // Each row is a stored code and then its X key code, so Q is 12 here and 24 there. Return is
    // 36 on both sides, so that row alone wouldn't notice the two being swapped.
    void knownKeys_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("x");
        QTest::newRow("A") << 0 << 38;
        QTest::newRow("Q") << 12 << 24;
        QTest::newRow("1") << 18 << 10;
        QTest::newRow("5") << 23 << 14;
        QTest::newRow("Return") << 36 << 36;
        QTest::newRow("Space") << 49 << 65;
        QTest::newRow("F1") << 122 << 67;
        QTest::newRow("Print Screen") << 105 << 107;
        QTest::newRow("Scroll Lock") << 107 << 78;
        QTest::newRow("Pause") << 113 << 127;
        QTest::newRow("F16") << 106 << 194;
        QTest::newRow("Left") << 123 << 113;
        QTest::newRow("keypad 0") << 82 << 90;
    }
    void knownKeys() {
        QFETCH(int, code);
        QFETCH(int, x);
        QCOMPARE(KeyTable::xKeycode(code), std::optional<int>(x));
    }

    // Print Screen comes as SysRq from most boards and as Print from some:
    // both are recorded as the one key, whose hot key takes both.
    void printScreenHasTwoKeys() {
        // Two X keys lead to code 105, but the forward lookup can return only one, 107. The other,
        // 218, is reached through alternateXKeycode, which is empty for ordinary keys such as code
        // 0.
        QCOMPARE(KeyTable::keyCode(107), std::optional<int>(105));
        QCOMPARE(KeyTable::keyCode(218), std::optional<int>(105));
        QCOMPARE(KeyTable::alternateXKeycode(105), std::optional<int>(218));
        QCOMPARE(KeyTable::alternateXKeycode(0), std::nullopt);
    }

    // The group picks the layout in the list: in "ru,us", 0 is Russian and 1 is US. A Cyrillic
    // letter gives way to the Latin one of another group, so code 0 is "a" there, but with "ru"
    // alone it stays as it is.
    void namesInALayout_data() {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("us A") << "us" << 0 << 0 << "a";
        QTest::newRow("fr A key") << "fr" << 0 << 0 << "q";
        QTest::newRow("fr Q key") << "fr" << 0 << 12 << "a";
        QTest::newRow("fr Z key") << "fr" << 0 << 6 << "w";
        QTest::newRow("fr digit 1") << "fr" << 0 << 18 << "&";
        QTest::newRow("us bracket") << "us" << 0 << 33 << "[";
        QTest::newRow("fr dead key") << "fr" << 0 << 33 << "";
        QTest::newRow("de Y key") << "de" << 0 << 16 << "z";
        QTest::newRow("ru falls back to Latin") << "ru,us" << 0 << 0 << "a";
        QTest::newRow("us second group") << "ru,us" << 1 << 0 << "a";
        QTest::newRow("ru alone keeps its letter") << "ru" << 0 << 0 << QString::fromUtf8("ф");
        QTest::newRow("us Return prints nothing") << "us" << 0 << 36 << "";
    }
    void namesInALayout() {
        QFETCH(QString, layouts);
        QFETCH(int, group);
        QFETCH(int, code);
        QFETCH(QString, name);
        Keymap k(layouts.toLatin1().constData());
        // Needed before the comparison: nameIn gives an empty name for a null keymap, so rows
        // expecting "" would pass without a layout.
        QVERIFY(k.keymap);
        // The optional is dereferenced unchecked, so rows may use only codes that the table maps.
        QCOMPARE(KeyNames::nameIn(k.keymap, unsigned(group), *KeyTable::xKeycode(code)), name);
    }

    void unknownKeysHaveNoName() {
        Keymap k("us");
        // 3 and 300 lie on either side of the 9 to 255 that the table uses; the null keymap is
        // asked about a valid key, 38.
        QCOMPARE(KeyNames::nameIn(k.keymap, 0, 3), QString());
        QCOMPARE(KeyNames::nameIn(k.keymap, 0, 300), QString());
        QCOMPARE(KeyNames::nameIn(nullptr, 0, 38), QString());
    }

    void repeatRule_data() {
        QTest::addColumn<bool>("stillDown");
        QTest::addColumn<qint64>("sinceLast");
        QTest::addColumn<bool>("pairedWithRelease");
        QTest::addColumn<bool>("repeat");
        QTest::newRow("first press") << false << qint64(-1) << false << false;
        QTest::newRow("held, repeating") << true << qint64(33) << false << true;
        QTest::newRow("released, pressed again quickly") << false << qint64(120) << false << false;
        // A key still marked as down isn't enough: after a gap of 5000 the press counts as new, so
        // a lost release can't block the hot key for good.
        QTest::newRow("release lost, pressed much later") << true << qint64(5000) << false << false;
        QTest::newRow("unmarked repeat: release and press at one time") << false << qint64(33) << true << true;
    }
    void repeatRule() {
        QFETCH(bool, stillDown);
        QFETCH(qint64, sinceLast);
        QFETCH(bool, pairedWithRelease);
        QFETCH(bool, repeat);
        QCOMPARE(GlobalKeys::isRepeat(stillDown, sinceLast, pairedWithRelease), repeat);
    }

    // The stored bits add up: 0x1B00 is 0x1200 for control and shift, 0x800 for option and 0x100
    // for command.
    void modifierMasks_data() {
        QTest::addColumn<uint>("bits");
        QTest::addColumn<uint>("mask");
        QTest::newRow("control+shift") << 0x1200u << uint(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT);
        QTest::newRow("option is Alt") << 0x800u << uint(XCB_MOD_MASK_1);
        QTest::newRow("command is Super") << 0x100u << uint(XCB_MOD_MASK_4);
        QTest::newRow("all four") << 0x1B00u
                                  << uint(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
        QTest::newRow("other bits ignored") << 0x0001u << 0u;
    }
    void modifierMasks() {
        QFETCH(uint, bits);
        QFETCH(uint, mask);
        QCOMPARE(uint(GlobalKeys::xModifiers(bits)), mask);
    }
};

// Runs without a GUI application, so this test needs no display.
QTEST_GUILESS_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
