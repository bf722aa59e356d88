#pragma once
// A library and settings of their own in a temporary folder, so that editing
// models under test never touch the user's data, and small documents made in code.

#include "editing/AssistantRequests.h"
#include "editing/BackgroundRemoval.h"
#include "editing/EditorModel.h"
#include "editing/RedactionReview.h"
#include "editing/SimplifyRun.h"
#include "editing/TextLines.h"
#include "core/Library.h"
#include "core/Settings.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

namespace pictova::testing {

// A model whose edit protocol the tests of the protocol drive directly, and
// other tests use to set up a document the way no view may.
class ProtocolModel : public EditorModel {
public:
    using EditorModel::EditorModel;
    using EditorModel::changed;
    using EditorModel::checkpoint;
    using EditorModel::editDoc;
};

struct ModelFixture {
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<Library> library;
    AssistantServices assistant = AssistantServices::unavailable();  // given to every model made

    ModelFixture() { reset(); }

    void reset() {
        library.reset();
        settings.reset();
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("settings-%1.ini").arg(++generation)));
        library = std::make_unique<Library>(dir.filePath(QStringLiteral("library-%1").arg(generation)));
    }

    std::unique_ptr<ProtocolModel> model(const CaptureDoc& doc, const QImage& picture) {
        auto made = std::make_unique<ProtocolModel>(doc, picture, *library, *settings);
        made->requests().setAssistant(assistant);
        return made;
    }

    int generation = 0;
};

// A picture of one colour in the standard format.
inline QImage solid(int w, int h, QColor color = QColor(240, 240, 240)) {
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    image.fill(color);
    return image;
}

// A document of the picture's size holding the given marks.
inline CaptureDoc docFor(const QImage& picture, const QList<Annotation>& marks = {}) {
    CaptureDoc doc;
    doc.width = picture.width();
    doc.height = picture.height();
    doc.annotations = marks;
    return doc;
}

inline Annotation mark(Annotation::Kind kind, QPointF start, QPointF end = QPointF(), int number = 0) {
    Annotation a;
    a.kind = kind;
    a.start = start;
    a.end = end;
    a.number = number;
    return a;
}

// Ends the user event being handled: checkpoints made after this start a new undo step.
inline void endEvent() { QCoreApplication::processEvents(); }

}  // namespace pictova::testing
