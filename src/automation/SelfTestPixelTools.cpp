// The pixel tools through the editing model: step marks, retyping a line of
// the picture, fill, moving pixels, erasing, and a turn and its reverse.

#include "automation/SelfTestKit.h"
#include "model/Marks.h"
#include "capture/StepGuideMaker.h"
#include "editing/EditorModel.h"
#include "editing/TextLines.h"
#include "model/Renderer.h"

#include <algorithm>
#include <cmath>

namespace pictova::SelfTest {

namespace {

// A quarter turn clockwise, then three more: upright again.
constexpr Orientation quarterRight{1, false};
constexpr Orientation threeQuarters{3, false};

Annotation pixelMark(Annotation::Kind kind, QPointF start, RGBA color, double lineWidth) {
    return Marks::stroke(kind, start, QPointF(0, 0), color, lineWidth);
}

}  // namespace

void pixelTools(Run& run) {
    const QImage page = projectPage();
    CaptureDoc doc;
    doc.width = 1600;
    doc.height = 1000;
    EditorModel model(doc, page, *run.library, *run.settings);

    model.addMarks(StepGuideMaker::marks(QPointF(476, 438), 1, 1600));
    endOfEvent(&model);

    const QList<TextLine> lines = TextLines::findLines(page);
    const auto website = std::find_if(lines.begin(), lines.end(), [](const TextLine& line) {
        return line.text.contains(QStringLiteral("Website"));
    });
    if (website != lines.end()) {
        const QUuid label = model.textLines().replaceText(*website);
        model.beginGesture(EditorModel::Gesture::editText);
        model.commitText(label, QStringLiteral("Spring campaign"));
        endOfEvent(&model);
    }

    Annotation fill = pixelMark(Annotation::Kind::fill, QPointF(1000, 40), RGBA::bytes(108, 75, 244), 8);
    model.addMarks({fill});
    endOfEvent(&model);

    model.movePixels(QRectF(1002, 410, 172, 60), QPointF(330, 0));
    endOfEvent(&model);

    Annotation erase = pixelMark(Annotation::Kind::erase, QPointF(0, 0), RGBA(0, 0, 0, 1), 40);
    for (int j = 0; j < 30; ++j) erase.points << QPointF(1420 + 4 * j, 700 + 40 * std::sin(0.25 * j));
    model.addMarks({erase});
    endOfEvent(&model);

    model.orient(quarterRight, QStringLiteral("r"));
    endOfEvent(&model);
    model.orient(threeQuarters, QStringLiteral("l"));
    endOfEvent(&model);

    write(Renderer::flatten(model.base(), model.doc(), model.pixelated(), true),
          run.file(QStringLiteral("17-phase6-tools.png")));
}

}  // namespace pictova::SelfTest
