// Every mark kind over the tools sample, then the same with a crop and the
// frame effects.

#include "automation/SelfTestKit.h"
#include "model/Marks.h"
#include "model/Renderer.h"

#include <cmath>

namespace pictova::SelfTest {

namespace {

constexpr RGBA red = RGBA::bytes(255, 59, 48);
constexpr RGBA blue = RGBA::bytes(10, 132, 255);
constexpr RGBA yellow = RGBA::bytes(255, 204, 0);
constexpr RGBA green = RGBA::bytes(52, 199, 89);
constexpr RGBA navy = RGBA::bytes(30, 42, 68);
constexpr RGBA amber = RGBA::bytes(255, 194, 75);
constexpr RGBA white = RGBA::bytes(255, 255, 255);

Annotation mark(Annotation::Kind kind, QPointF start, QPointF end, RGBA color, double lineWidth = 6) {
    return Marks::stroke(kind, start, end, color, lineWidth);
}

// One mark of every kind that is drawn over a picture, in drawing order.
QList<Annotation> toolMarks() {
    using K = Annotation::Kind;
    QList<Annotation> marks;
    marks << mark(K::spotlight, {40, 100}, {900, 560}, red);
    marks << mark(K::arrow, {1100, 200}, {820, 330}, red, 10);
    marks << mark(K::line, {60, 620}, {600, 620}, blue);
    marks << mark(K::rect, {50, 110}, {860, 170}, red);
    marks << mark(K::ellipse, {640, 660}, {900, 820}, blue);
    marks << mark(K::highlight, {60, 260}, {800, 296}, yellow);

    Annotation pen = mark(K::pen, {0, 0}, {0, 0}, green, 8);
    for (int i = 0; i < 40; ++i) pen.points << QPointF(100 + 12 * i, 760 + 30 * std::sin(i / 3.0));
    marks << pen;

    Annotation label = mark(K::text, {1000, 120}, {0, 0}, red);
    label.text = QStringLiteral("Click here");
    label.fontSize = 44;
    marks << label;

    Annotation callout = mark(K::text, {1000, 380}, {0, 0}, navy);
    callout.text = QStringLiteral("Callout box");
    callout.filled = true;
    callout.fontSize = 40;
    marks << callout;

    for (int n = 1; n <= 2; ++n) {
        Annotation step = mark(K::step, {40, n == 1 ? 140.0 : 280.0}, {0, 0}, amber);
        step.number = n;
        step.fontSize = 36;
        marks << step;
    }
    marks << mark(K::blur, {820, 700}, {1560, 820}, red);
    marks << mark(K::magnify, {1150, 560}, {1450, 860}, white);
    return marks;
}

}  // namespace

void tools(Run& run) {
    run.tools = CaptureDoc();
    run.tools.width = 1600;
    run.tools.height = 1000;
    run.tools.annotations = toolMarks();
    write(Renderer::flatten(run.s1, run.tools, std::nullopt, false), run.file(QStringLiteral("1-tools.png")));

    run.tools.crop = QRectF(0, 80, 1000, 600);
    run.tools.effects.border = true;
    run.tools.effects.borderWidth = 14;
    run.tools.effects.borderColor = navy;
    run.tools.effects.shadow = true;
    run.tools.effects.cornerRadius = 24;
    write(Renderer::flatten(run.s1, run.tools, std::nullopt, false),
          run.file(QStringLiteral("2-crop-effects.png")));
}

}  // namespace pictova::SelfTest
