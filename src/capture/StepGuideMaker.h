#pragma once
// Turns a finished step recording into library content: one document per
// step (kind "Step") showing its picture with a gold ring around the click
// and a numbered badge beside it, and one guide document that shows the
// title, the numbered steps, a caption per step and the pictures one below
// the other. The captions are the rule-made ones unless the assistant's
// model is ready to write better ones. The guide opens in the editor.

#include "capture/StepRecorder.h"
#include "core/Template.h"
#include "core/AssistantTypes.h"
#include "core/AssistantServices.h"
#include "editing/TextLines.h"
#include "model/CaptureDoc.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <functional>

namespace pictova {

class Desktop;
class Library;

namespace StepGuideMaker {

// What the guide maker takes besides the library it stores in and the
// desktop it speaks on. The editor opener is required; the other members,
// left empty, use the template builder and the editing model's text lines.
struct Services {
    TemplateBuild build;  // stands in for the template builder (tests)
    std::function<void(const QUuid& guide)> openEditor;
    std::function<QList<TextLine>(const QImage& picture)> findLines;
    // The assistant that may write better captions; members left empty are
    // those of a system without one.
    AssistantServices assistant;
};

// The colour of the ring and the badge.
RGBA gold();

// The ring around a click and the numbered badge at its upper right, for a
// picture of this width in pixels; ring first.
QList<Annotation> marks(QPointF click, int number, double imageWidth);

// "How to … in " and the application when every step names the same one,
// else "How to …".
QString ruleTitle(const QList<StepRecorder::Step>& steps);

// "Guide made from N step" or "... steps".
QString madeMessage(int steps);

// What the model is told about a step, from the recognised lines of its
// picture: those whose centre lies within 320 pixels of the click, nearest
// first.
StepFacts facts(const StepRecorder::Step& step, const QList<TextLine>& lines);

// Stores one document per step in `library` at once (a step whose picture
// can't be stored is left out, and its caption with it), then, in a later
// turn of the event loop, asks the model for the text when it is ready,
// builds the guide, tags it, opens it and says so on `desktop`. Main thread
// only.
void make(const QList<StepRecorder::Step>& steps, Library& library, Desktop& desktop, Services services);

}  // namespace StepGuideMaker
}  // namespace pictova
