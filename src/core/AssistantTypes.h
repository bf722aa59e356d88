#pragma once
// What the assistant works with: a mark planned for one recognised line of
// text, and the facts handed to the model for a description or a step guide.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace pictova {

// One mark planned for a line of recognised text.
struct PlannedMark {
    enum class Action { arrow, box, highlight, blur, circle, step, callout };
    static const std::array<Action, 7>& allActions();
    static QString actionName(Action a);
    // Exact match of one of the seven names; anything else gives nothing.
    static std::optional<Action> actionFromName(const QString& name);

    Action action = Action::arrow;
    int line = 0;  // index into the line texts the plan was made for
    QString note;  // label of an arrow or callout; empty otherwise

    bool operator==(const PlannedMark&) const = default;
};

// What is known of a picture when it is described.
struct PictureFacts {
    QString app;
    QString window;
    QStringList lines;   // recognised lines, top to bottom
    QStringList labels;  // texts the author added as marks

    bool operator==(const PictureFacts&) const = default;
};

// What is known of one recorded click of a step guide.
struct StepFacts {
    QString app;
    QString window;
    QString role;            // accessibility role of the clicked element, e.g. "AXButton"
    QString label;           // the element's label
    QStringList nearbyText;  // recognised text near the click, nearest first
    QString ruleCaption;     // the caption written by rule

    bool operator==(const StepFacts&) const = default;
};

// The title and the captions (one per step, in order) of a step guide.
struct GuideText {
    QString title;
    QStringList captions;

    bool operator==(const GuideText&) const = default;
};

}  // namespace pictova
