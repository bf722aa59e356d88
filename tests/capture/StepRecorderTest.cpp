/*
 * Checks how the element under a click becomes the words of a step: its label is picked and
 * cleaned, a better element is looked for among its ancestors, and a caption is made from role,
 * subrole and label. The input is a made-up accessibility tree, built from the topmost element
 * down because each node holds its parent. Nothing here needs a display or a real accessibility
 * service. The table tests cover the wording and cleaning, and the later ones cover where the
 * climb through the parents stops.
 */
#include "capture/StepRecorder.h"

#include "platform/x11/Accessibility.h"

#include <QHash>
#include <QTest>

using namespace pictova;

using Element = StepRecorder::Element;
// Lets QTest carry the optional in a data column and QFETCH read it back. It must stand in the
// global namespace and before the first use of the type.
Q_DECLARE_METATYPE(std::optional<pictova::StepRecorder::Element>)

namespace {

// An element of a made-up accessibility tree: a map of string attributes and
// an optional parent. Counts the elements read, so tests can see how far a
// climb went.
class FakeElement : public AccessibleElement {
public:
    FakeElement(QHash<QString, QString> attributes,
                std::shared_ptr<const FakeElement> up = nullptr)
        : attributes_(std::move(attributes)), up_(std::move(up)) {}

    // A missing attribute gives nullopt, which is not the same as one present with an empty value.
    std::optional<QString> string(const QString& attribute) const override {
        ++reads;
        const auto it = attributes_.find(attribute);
        if (it == attributes_.end()) return std::nullopt;
        return *it;
    }
    std::shared_ptr<const AccessibleElement> parent() const override { return up_; }

    // Goes up by one for each attribute asked for, found or not, and asking for the parent is not
    // counted. So zero proves that an element was never looked at, while other values depend on
    // how many attributes the code tries. It is mutable because string() is const.
    mutable int reads = 0;

private:
    QHash<QString, QString> attributes_;
    std::shared_ptr<const FakeElement> up_;
};

// Takes the parent as an argument, so a tree is written from the top down. Each child shares
// ownership of its parent, which keeps the whole chain alive through its lowest element.
std::shared_ptr<const FakeElement> node(QHash<QString, QString> attributes,
                                        std::shared_ptr<const FakeElement> up = nullptr) {
    return std::make_shared<FakeElement>(std::move(attributes), std::move(up));
}

const QString kRole = QStringLiteral("AXRole");
const QString kSubrole = QStringLiteral("AXSubrole");
const QString kTitle = QStringLiteral("AXTitle");
const QString kValue = QStringLiteral("AXValue");

}  // namespace

class StepRecorderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void captions_data() {
        QTest::addColumn<std::optional<Element>>("element");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("caption");
        // Roles are plain Latin-1, but labels come as QString because some hold characters outside
        // it, such as the ellipsis in "Export…".
        auto e = [](const char* role, const char* subrole, const QString& label) {
            return std::optional<Element>(
                Element{QString::fromLatin1(role), QString::fromLatin1(subrole), label});
        };
        const QString any = QStringLiteral("Mail");
        QTest::newRow("button") << e("AXButton", "", "Save") << any << "Click “Save”.";
        QTest::newRow("menu item") << e("AXMenuItem", "", "Export…") << any << "Choose “Export…”.";
        QTest::newRow("menu bar item") << e("AXMenuBarItem", "", "File") << any << "Choose “File”.";
        QTest::newRow("pop-up") << e("AXPopUpButton", "", "Size") << any << "Open the “Size” menu.";
        QTest::newRow("menu button") << e("AXMenuButton", "", "More") << any << "Open the “More” menu.";
        // The subrole decides between this row and the next, which share a role and a label. The
        // same goes for the two radio button rows below.
        QTest::newRow("switch") << e("AXCheckBox", "AXSwitch", "Wi-Fi") << any << "Turn “Wi-Fi” on or off.";
        QTest::newRow("checkbox") << e("AXCheckBox", "", "Wi-Fi") << any << "Click the “Wi-Fi” checkbox.";
        QTest::newRow("tab button") << e("AXRadioButton", "AXTabButton", "General") << any << "Open the “General” tab.";
        QTest::newRow("radio") << e("AXRadioButton", "", "Dark") << any << "Select “Dark”.";
        QTest::newRow("tab") << e("AXTab", "", "Colors") << any << "Open the “Colors” tab.";
        QTest::newRow("search field") << e("AXSearchField", "", "Search") << any << "Click the “Search” field.";
        QTest::newRow("text area") << e("AXTextArea", "", "Notes") << any << "Click the “Notes” field.";
        QTest::newRow("combo box") << e("AXComboBox", "", "Font") << any << "Click the “Font” field.";
        QTest::newRow("link") << e("AXLink", "", "Help") << any << "Click the “Help” link.";
        QTest::newRow("slider") << e("AXSlider", "", "Volume") << any << "Adjust “Volume”.";
        QTest::newRow("row") << e("AXRow", "", "Inbox") << any << "Select “Inbox”.";
        QTest::newRow("cell") << e("AXCell", "", "B2") << any << "Select “B2”.";
        QTest::newRow("outline row") << e("AXOutlineRow", "", "Pictures") << any << "Select “Pictures”.";
        // A role that matches no known one still gives a usable caption, with the general "Click"
        // wording.
        QTest::newRow("roles are case-sensitive") << e("axmenuitem", "", "Open") << any << "Click “Open”.";
        // An empty label counts as no label at all: the caption then names the application, or
        // nothing if that is empty too, and never shows empty quotes.
        QTest::newRow("empty label") << e("AXButton", "", "") << "Notes" << "Click here in Notes.";
        QTest::newRow("no element") << std::optional<Element>() << "" << "Click here.";
        QTest::newRow("no element, app") << std::optional<Element>() << "Files" << "Click here in Files.";
    }
    void captions() {
        QFETCH(std::optional<Element>, element);
        QFETCH(QString, app);
        QFETCH(QString, caption);
        QCOMPARE(StepRecorder::caption(element, app), caption);
    }

    void clean_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        // Forty characters is the longest text kept whole.
        const QString forty = QString(40, QLatin1Char('a'));
        QTest::newRow("plain") << "Save" << "Save";
        QTest::newRow("spaces and tabs") << " \t Save as…\t " << "Save as…";
        QTest::newRow("first line") << "Open the file\nChooses a file to open" << "Open the file";
        QTest::newRow("carriage return") << "Line one\r\nLine two" << "Line one";
        QTest::newRow("paragraph separator") << QStringLiteral("One\u2029Two") << "One";
        // The text is cut at the first line break before anything else is considered, so a leading
        // break leaves nothing, and the second line is not used instead.
        QTest::newRow("leading line break") << "\nHidden" << "";
        QTest::newRow("exactly forty") << forty << forty;
        // One character over the limit shortens the text to 38 characters and an ellipsis, 39 in
        // all, rather than cutting just the last one.
        QTest::newRow("forty-one") << forty + "b" << QString(38, QLatin1Char('a')) + "…";
        // Forty-one user-perceived characters made of 82 code units.
        QTest::newRow("graphemes") << QString(41, QChar(0x00E9)).replace(QChar(0x00E9), QStringLiteral("e\u0301"))
                                   << QString(38, QChar(0x00E9)).replace(QChar(0x00E9), QStringLiteral("e\u0301")) + "…";
        // Each of these is one code unit and one character, so forty of them are exactly at the
        // limit and stay as they are.
        QTest::newRow("forty emoji") << QString().fill(QChar(0x2B50), 40) << QString().fill(QChar(0x2B50), 40);
        QTest::newRow("blank") << "   " << "";
    }
    void clean() {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QCOMPARE(StepRecorder::clean(text), cleaned);
    }

    void labels_data() {
        QTest::addColumn<QStringList>("pairs");  // attribute, value, attribute, value...
        QTest::addColumn<QString>("label");
        QTest::newRow("title first") << QStringList{"AXTitle", "Save", "AXDescription", "Saves"} << "Save";
        // A title of nothing but white space is passed over for the next attribute, unlike the
        // title further down that has text after its line break: that one is chosen and then
        // cleaned to nothing.
        QTest::newRow("blank title skipped") << QStringList{"AXTitle", " \n", "AXDescription", "Close"} << "Close";
        QTest::newRow("placeholder") << QStringList{"AXPlaceholderValue", "Search"} << "Search";
        QTest::newRow("help, first line") << QStringList{"AXHelp", "Undo\nReverts the last change"} << "Undo";
        // Passes the blank test but cleans to nothing.
        QTest::newRow("line break first") << QStringList{"AXTitle", "\nSave", "AXDescription", "Other"} << "";
        QTest::newRow("static text value") << QStringList{"AXRole", "AXStaticText", "AXValue", "Hello"} << "Hello";
        // The value serves as a label for static text alone. For a button it may be a state rather
        // than a name, so the label stays empty.
        QTest::newRow("value of others ignored") << QStringList{"AXRole", "AXButton", "AXValue", "Hello"} << "";
        QTest::newRow("nothing") << QStringList{"AXRole", "AXGroup"} << "";
    }
    void labels() {
        QFETCH(QStringList, pairs);
        QFETCH(QString, label);
        QHash<QString, QString> attributes;
        // Takes the strings two at a time, and the bound keeps a list of odd length from being
        // read past its end.
        for (int i = 0; i + 1 < pairs.size(); i += 2) attributes.insert(pairs[i], pairs[i + 1]);
        QCOMPARE(StepRecorder::label(FakeElement(attributes)), label);
    }

    // The text has a label of its own, "Save now", yet the parent's role and title both win,
    // because the button is what the user clicked.
    void textInsideButtonDescribesTheButton() {
        auto button = node({{kRole, "AXButton"}, {kTitle, "Save"}});
        auto text = node({{kRole, "AXStaticText"}, {kValue, "Save now"}}, button);
        QCOMPARE(StepRecorder::describeElement(*text), std::optional<Element>(Element{"AXButton", "", "Save"}));
    }

    // Role and subrole come from the button, while the label falls back to the text inside it, as
    // the button offers none.
    void textInsideUnlabelledButtonKeepsItsOwnLabel() {
        auto button = node({{kRole, "AXButton"}, {kSubrole, "AXCloseButton"}});
        auto text = node({{kRole, "AXStaticText"}, {kValue, "Close"}}, button);
        QCOMPARE(StepRecorder::describeElement(*text),
                 std::optional<Element>(Element{"AXButton", "AXCloseButton", "Close"}));
    }

    // A parent without a role can't replace the element, so the image keeps its own role along
    // with its label.
    void labelledGenericWithRolelessParent() {
        auto parent = node({});
        auto image = node({{kRole, "AXImage"}, {kTitle, "Logo"}}, parent);
        QCOMPARE(StepRecorder::describeElement(*image), std::optional<Element>(Element{"AXImage", "", "Logo"}));
    }

    // Once a label is known, one step up is enough: the direct parent lends its role and the climb
    // ends there. Going on would have turned this into the toolbar "Tools", and the zero reads
    // show it wasn't looked at.
    void labelledGenericParentsParentNotVisited() {
        auto toolbar = node({{kRole, "AXToolbar"}, {kTitle, "Tools"}});
        auto group = node({{kRole, "AXGroup"}}, toolbar);
        auto image = node({{kRole, "AXImage"}, {kTitle, "Icon"}}, group);
        QCOMPARE(StepRecorder::describeElement(*image), std::optional<Element>(Element{"AXGroup", "", "Icon"}));
        QCOMPARE(toolbar->reads, 0);
    }

    // Neither group has a label to keep, so the climb goes on until it meets an element worth
    // naming, and takes role, subrole and label from there.
    void climbsThroughUnlabelledGroups() {
        auto button = node({{kRole, "AXButton"}, {kSubrole, "AXToolbarButton"}, {kTitle, "Share"}});
        auto outer = node({{kRole, "AXGroup"}}, button);
        auto inner = node({{kRole, "AXGroup"}}, outer);
        QCOMPARE(StepRecorder::describeElement(*inner),
                 std::optional<Element>(Element{"AXButton", "AXToolbarButton", "Share"}));
    }

    // With no parent to climb to and no label, the role and subrole are still reported. The
    // caption doesn't use them: without a label it reads as if no element had been found.
    void lonelyElementNamesOnlyItsRole() {
        auto field = node({{kRole, "AXTextField"}, {kSubrole, "AXSecureTextField"}});
        const auto e = StepRecorder::describeElement(*field);
        QCOMPARE(e, std::optional<Element>(Element{"AXTextField", "AXSecureTextField", ""}));
        QCOMPARE(StepRecorder::caption(e, QStringLiteral("Mail")), QStringLiteral("Click here in Mail."));
    }

    // Here the climb ends on an element without a role and there is no label to save, so the
    // result is empty rather than the group passed on the way.
    void rolelessEndGivesNothing() {
        auto top = node({});
        auto group = node({{kRole, "AXGroup"}}, top);
        QCOMPARE(StepRecorder::describeElement(*group), std::optional<Element>());
    }

    // Five elements at most: the hit and four ancestors, the last one only
    // described where the climb stops.
    void climbStopsAfterFourParents_data() {
        // With n groups the button is parent n + 1. Two groups give image, group, group, button,
        // so it is the third parent. With four groups the climb ends on the fourth group, which is
        // described by its role and an empty label.
        QTest::addColumn<int>("groups");  // unlabelled groups between the hit and the button
        QTest::addColumn<std::optional<Element>>("expected");
        QTest::newRow("button is the third parent")
            << 2 << std::optional<Element>(Element{"AXButton", "", "Deep"});
        QTest::newRow("button is the fourth parent")
            << 3 << std::optional<Element>(Element{"AXButton", "", "Deep"});
        QTest::newRow("button is the fifth parent")
            << 4 << std::optional<Element>(Element{"AXGroup", "", ""});
    }
    void climbStopsAfterFourParents() {
        QFETCH(int, groups);
        QFETCH(std::optional<Element>, expected);
        std::shared_ptr<const FakeElement> chain = node({{kRole, "AXButton"}, {kTitle, "Deep"}});
        // Kept because chain moves down to the newest group in the loop, and the test still needs
        // the button to look at its count.
        const auto button = chain;
        for (int i = 0; i < groups; ++i) chain = node({{kRole, "AXGroup"}}, chain);
        auto hit = node({{kRole, "AXImage"}}, chain);
        QCOMPARE(StepRecorder::describeElement(*hit), expected);
        // Beyond the limit the button must not even be asked for its attributes; the expected
        // result alone would not show that.
        if (groups == 4) QCOMPARE(button->reads, 0);
    }
};

// Works on strings and made-up trees only, so a core application without a display is enough.
QTEST_GUILESS_MAIN(StepRecorderTest)
#include "StepRecorderTest.moc"
