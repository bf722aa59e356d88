#pragma once
// The controls of other applications, read through the desktop's
// accessibility service (AT-SPI2). Elements are described with the role and
// attribute names the step captions are written for: "AXRole", "AXSubrole",
// "AXTitle", "AXDescription", "AXPlaceholderValue", "AXHelp" and "AXValue".
// Main thread only: the calls are synchronous and not thread-safe.

#include <QPoint>
#include <QPointF>
#include <QString>

#include <memory>
#include <optional>

namespace pictova {

// One element of an accessibility tree. Every read that fails gives nothing.
class AccessibleElement {
public:
    virtual ~AccessibleElement() = default;
    // The attribute's value when the element has it as a string.
    virtual std::optional<QString> string(const QString& attribute) const = 0;
    // The element that contains this one; nothing at the top of the tree.
    virtual std::shared_ptr<const AccessibleElement> parent() const = 0;
};

namespace Accessibility {

// Whether the accessibility service can be reached: without it no element
// of another application can be read. The first call connects and starts
// loading the list of applications, so call it ahead of the first lookup
// (when a recording starts).
bool isTrusted();

// The innermost element of another application under a point in global
// coordinates (device-independent pixels, origin at the top left of the
// virtual desktop). Nothing when no element of another application is there,
// when the point lies on one of this process's own windows, or when the
// service cannot be reached.
std::shared_ptr<const AccessibleElement> elementAt(QPointF global);

// A point in global device-independent pixels as a pixel of the X root
// window, through the display that holds it and that display's scale.
QPoint nativePoint(QPointF global);

// The role and subrole names of an element with this AT-SPI role. Text
// controls need to know whether they are editable and hold several lines,
// menu items whether they sit in a menu bar.
struct RoleNames {
    QString role;
    QString subrole;
    bool operator==(const RoleNames&) const = default;
};
RoleNames roleNames(int atspiRole, bool editable, bool multiLine, bool inMenuBar);

}  // namespace Accessibility
}  // namespace pictova
