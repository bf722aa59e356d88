// How a recorded click is described: the clicked control's role and label,
// and the caption sentence chosen by its role.

#include "capture/StepRecorder.h"

#include "platform/x11/Accessibility.h"

#include <QTextBoundaryFinder>

#include <array>

namespace pictova {

namespace {

// Roles too vague to describe a control by themselves; describeElement() looks at the parent when
// it meets one.
const std::array<QLatin1String, 4> kGenericRoles = {
    QLatin1String("AXStaticText"), QLatin1String("AXImage"), QLatin1String("AXGroup"),
    QLatin1String("AXUnknown")};

// Order is priority: label() takes the first of these that isn't blank.
const std::array<QLatin1String, 4> kLabelAttributes = {
    QLatin1String("AXTitle"), QLatin1String("AXDescription"),
    QLatin1String("AXPlaceholderValue"), QLatin1String("AXHelp")};

bool isGeneric(const QString& role) {
    for (QLatin1String g : kGenericRoles)
        if (role == g) return true;
    return false;
}

// Line breaks: line feed, vertical tab, form feed, carriage return, next line,
// and the Unicode line and paragraph separators.
bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Spaces and tabs, not line breaks.
bool isBlank(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

// Treats a missing attribute and an empty one alike.
QString attributeOrEmpty(const AccessibleElement& e, const char* name) {
    return StepRecorder::string(e, QString::fromLatin1(name)).value_or(QString());
}

StepRecorder::Element elementOf(const AccessibleElement& e, const QString& role) {
    return {role, attributeOrEmpty(e, "AXSubrole"), StepRecorder::label(e)};
}

}  // namespace

std::optional<QString> StepRecorder::string(const AccessibleElement& element,
                                            const QString& attribute) {
    return element.string(attribute);
}

// Cuts at the first line break before trimming, so " Save \nas" gives "Save" and a text that
// starts with a line break gives an empty string.
QString StepRecorder::clean(const QString& text) {
    qsizetype cut = 0;
    while (cut < text.size() && !isLineBreak(text.at(cut))) ++cut;
    qsizetype from = 0, to = cut;
    while (from < to && isBlank(text.at(from))) ++from;
    while (to > from && isBlank(text.at(to - 1))) --to;
    const QString line = text.mid(from, to - from);

    // Count user-perceived characters and remember where the 38th ends.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    int count = 0;
    qsizetype end38 = 0;
    // Works on whole graphemes, so an accented letter or emoji made of several code units is never
    // split.
    for (qsizetype at = graphemes.toNextBoundary(); at != -1; at = graphemes.toNextBoundary()) {
        ++count;
        if (count == 38) end38 = at;
        // Reaching a 41st character proves the text too long: it is cut to 38 plus the ellipsis,
        // while one of 39 or 40 stays whole.
        if (count > 40) return line.left(end38) + QChar(0x2026);
    }
    return line;
}

QString StepRecorder::label(const AccessibleElement& element) {
    for (QLatin1String name : kLabelAttributes) {
        const auto value = string(element, name);
        if (value && !value->trimmed().isEmpty()) return clean(*value);
    }
    // The value is read only for static text, where it is the visible wording. For other roles it
    // is ignored, so what a text field contains doesn't end up in a caption.
    if (attributeOrEmpty(element, "AXRole") == QLatin1String("AXStaticText")) {
        const auto value = string(element, QStringLiteral("AXValue"));
        if (value && !value->isEmpty()) return clean(*value);
    }
    return {};
}

// Nothing is returned when the service isn't available, no element lies at the point, or the climb
// ends at an element without a role.
std::optional<StepRecorder::Element> StepRecorder::describeElement(QPointF at) {
    if (!Accessibility::isTrusted()) return std::nullopt;
    const auto hit = Accessibility::elementAt(at);
    if (!hit) return std::nullopt;
    return describeElement(*hit);
}

// Climbs until an element has both a label and a telling role. For an unlabelled image in an
// unlabelled group in a button "Save", two moves lead to the button.
std::optional<StepRecorder::Element> StepRecorder::describeElement(const AccessibleElement& hit) {
    // Elements met on the way up are kept alive by this chain.
    std::shared_ptr<const AccessibleElement> held;
    // The first element belongs to the caller and must outlive this call; held owns only the
    // parents.
    const AccessibleElement* current = &hit;
    for (int moves = 0; moves < 4;) {
        const QString role = attributeOrEmpty(*current, "AXRole");
        const QString name = label(*current);
        if (!name.isEmpty() && !isGeneric(role)) return elementOf(*current, role);

        std::shared_ptr<const AccessibleElement> up = current->parent();
        if (!up) break;
        if (!name.isEmpty()) {
            // A labelled piece of a larger control: describe the control, with
            // the piece's own role and label where the control lacks them.
            const QString upRole = attributeOrEmpty(*up, "AXRole");
            // A labelled piece ends the climb at its direct parent, even if that is generic too.
            // Static text "Save" in an unlabelled AXButton gives role AXButton with label "Save".
            const QString upLabel = label(*up);
            return Element{upRole.isEmpty() ? role : upRole, attributeOrEmpty(*up, "AXSubrole"),
                           upLabel.isEmpty() ? name : upLabel};
        }
        // Replacing held can free the element that current points to, so current is set again at
        // once.
        held = std::move(up);
        current = held.get();
        ++moves;
    }
    // Reached at the top of the tree or after four moves. The element there is described even
    // without a label, provided it has a role.
    const QString role = attributeOrEmpty(*current, "AXRole");
    if (role.isEmpty()) return std::nullopt;
    return elementOf(*current, role);
}

// An element without a label is treated like no element, so its role has no effect: the result is
// "Click here in Editor." for an application named Editor, or "Click here." for none.
QString StepRecorder::caption(const std::optional<Element>& element, const QString& app) {
    if (!element || element->label.isEmpty()) {
        if (app.isEmpty()) return QStringLiteral("Click here.");
        return QStringLiteral("Click here in ") + app + QLatin1Char('.');
    }
    const QString& role = element->role;
    const QString& subrole = element->subrole;
    auto is = [&role](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (role == QLatin1String(n)) return true;
        return false;
    };
    // The wording for roles not listed below, such as a button: Click “Save”.
    const char* before = "Click ";
    const char* after = ".";
    if (is({"AXMenuItem", "AXMenuBarItem"})) {
        before = "Choose ";
    } else if (is({"AXPopUpButton", "AXMenuButton"})) {
        before = "Open the ";
        after = " menu.";
    } else if (is({"AXTextField", "AXTextArea", "AXComboBox", "AXSearchField"})) {
        before = "Click the ";
        after = " field.";
    } else if (is({"AXCheckBox"})) {
        // The subrole separates a switch from a checkbox: a switch labelled Sound gives Turn
        // “Sound” on or off.
        if (subrole == QLatin1String("AXSwitch")) {
            before = "Turn ";
            after = " on or off.";
        } else {
            before = "Click the ";
            after = " checkbox.";
        }
    } else if (is({"AXRadioButton"})) {
        // A tab may be reported as a radio button with its own subrole; it gets the same sentence
        // as AXTab.
        if (subrole == QLatin1String("AXTabButton")) {
            before = "Open the ";
            after = " tab.";
        } else {
            before = "Select ";
        }
    } else if (is({"AXTab"})) {
        before = "Open the ";
        after = " tab.";
    } else if (is({"AXLink"})) {
        before = "Click the ";
        after = " link.";
    } else if (is({"AXSlider"})) {
        before = "Adjust ";
    } else if (is({"AXRow", "AXCell", "AXOutlineRow"})) {
        before = "Select ";
    }
    // The curly quotes are added as code points because Latin-1, used for the surrounding words,
    // doesn't contain them.
    return QString::fromLatin1(before) + QChar(0x201C) + element->label + QChar(0x201D) +
           QString::fromLatin1(after);
}

}  // namespace pictova
