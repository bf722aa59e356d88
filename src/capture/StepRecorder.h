#pragma once
// Step capture: the record of one recorded click, and how the clicked control
// is described and turned into a one-sentence caption.

#include <QImage>
#include <QPointF>
#include <QString>
#include <QUuid>

#include <optional>

namespace pictova {

class AccessibleElement;

class StepRecorder {
public:
    // The clicked control: its accessibility role ("AXMenuItem", ...), its
    // subrole (empty when it has none) and a short label (possibly empty).
    struct Element {
        QString role;
        QString subrole;
        QString label;
        bool operator==(const Element&) const = default;
    };

    // One recorded click.
    struct Step {
        QUuid id = QUuid::createUuid();
        QImage image;      // the cropped picture of the window or area, in pixels
        QPointF click;     // where the click was, in pixels of image, top-left origin
        QString app;       // the clicked window's application, else the front one, else ""
        QString window;    // the clicked window's title, "" when none
        QString caption;   // the rule-made sentence
        QImage thumbnail;  // small copy of image for the panel
        std::optional<Element> element;  // nothing when the control could not be read
    };

    // The control under a point in global coordinates (top-left origin);
    // nothing without the accessibility service or when nothing is found.
    static std::optional<Element> describeElement(QPointF at);
    // The climb from the element under the point to the control it belongs
    // to: at most four parents up.
    static std::optional<Element> describeElement(const AccessibleElement& hit);
    // A short label for the element, empty when it has no usable one.
    static QString label(const AccessibleElement& element);
    // The first line of a text, without surrounding spaces and tabs, cut to
    // at most 40 characters ("…" ends a cut text).
    static QString clean(const QString& text);
    // The attribute's value when it is a string.
    static std::optional<QString> string(const AccessibleElement& element,
                                         const QString& attribute);
    // The caption sentence for a click on the element in the application.
    static QString caption(const std::optional<Element>& element, const QString& app);
};

}  // namespace pictova
