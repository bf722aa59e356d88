// The role names that controls of other applications are described with:
// the cases where the state of a control or its place decides the name.

#include "platform/x11/Accessibility.h"

#include <QTest>

#include <atspi/atspi.h>

using namespace pictova;
using Accessibility::RoleNames;

Q_DECLARE_METATYPE(pictova::Accessibility::RoleNames)

class AccessibilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roleNames_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<bool>("inMenuBar");
        QTest::addColumn<RoleNames>("names");
        auto n = [](const char* role, const char* subrole = "") {
            return RoleNames{QString::fromLatin1(role), QString::fromLatin1(subrole)};
        };
        QTest::newRow("menu bar entry") << int(ATSPI_ROLE_MENU) << false << false << true << n("AXMenuBarItem");
        QTest::newRow("submenu") << int(ATSPI_ROLE_MENU) << false << false << false << n("AXMenuItem");
        QTest::newRow("menu bar item") << int(ATSPI_ROLE_MENU_ITEM) << false << false << true << n("AXMenuBarItem");
        QTest::newRow("check menu item") << int(ATSPI_ROLE_CHECK_MENU_ITEM) << false << false << false << n("AXMenuItem");
        QTest::newRow("tab") << int(ATSPI_ROLE_PAGE_TAB) << false << false << false << n("AXRadioButton", "AXTabButton");
        QTest::newRow("toggle") << int(ATSPI_ROLE_TOGGLE_BUTTON) << false << false << false << n("AXCheckBox", "AXSwitch");
        QTest::newRow("choice list") << int(ATSPI_ROLE_COMBO_BOX) << false << false << false << n("AXPopUpButton");
        QTest::newRow("editable combo") << int(ATSPI_ROLE_COMBO_BOX) << true << false << false << n("AXComboBox");
        QTest::newRow("password") << int(ATSPI_ROLE_PASSWORD_TEXT) << true << false << false << n("AXTextField", "AXSecureTextField");
        QTest::newRow("text editor") << int(ATSPI_ROLE_TEXT) << true << true << false << n("AXTextArea");
        QTest::newRow("read-only text") << int(ATSPI_ROLE_TEXT) << false << true << false << n("AXStaticText");
        QTest::newRow("entry") << int(ATSPI_ROLE_ENTRY) << true << false << false << n("AXTextField");
        QTest::newRow("label") << int(ATSPI_ROLE_LABEL) << false << false << false << n("AXStaticText");
        QTest::newRow("tree item") << int(ATSPI_ROLE_TREE_ITEM) << false << false << false << n("AXOutlineRow");
        QTest::newRow("panel") << int(ATSPI_ROLE_PANEL) << false << false << false << n("AXGroup");
        QTest::newRow("unlisted role") << int(ATSPI_ROLE_RULER) << false << false << false << n("AXUnknown");
        QTest::newRow("out of range") << 100000 << false << false << false << n("AXUnknown");
    }
    void roleNames() {
        QFETCH(int, role);
        QFETCH(bool, editable);
        QFETCH(bool, multiLine);
        QFETCH(bool, inMenuBar);
        QFETCH(RoleNames, names);
        const RoleNames got = Accessibility::roleNames(role, editable, multiLine, inMenuBar);
        QCOMPARE(got.role, names.role);
        QCOMPARE(got.subrole, names.subrole);
    }
};

QTEST_GUILESS_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
