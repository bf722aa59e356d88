// Flattening a 5120 x 2880 document with about fifty marks of mixed kinds,
// border and shadow on, against one plain QPainter copy of the same picture.

#include "model/Renderer.h"
#include "platform/Fonts.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

using namespace pictova;
using Kind = Annotation::Kind;

namespace {

// Times two ways of producing a full-size picture from the same drawn screen: Renderer::flatten
// with a document of marks, and a single drawImage into a fresh image. Both take the screen from
// base(), which draws it once and keeps it, so the drawing stays out of the timings as long as
// main calls it first. RatioReporter catches the time of each benchmark while the console output
// goes on as usual, and main divides the two.
constexpr int kW = 5120, kH = 2880;

// A busy screen: panels, text lines, buttons and a photo-like gradient.
QImage screen() {
    // The same pixel format as the target in BM_PlainCopy, so the baseline has no conversion to
    // pay for.
    QImage img(kW, kH, QImage::Format_RGBA8888_Premultiplied);
    img.fill(QColor(246, 247, 249));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 1600, 1200);
    sky.setColorAt(0, QColor(40, 90, 160));
    sky.setColorAt(1, QColor(240, 170, 90));
    p.fillRect(QRect(3300, 300, 1600, 1200), sky);
    p.fillRect(QRect(0, 0, kW, 110), QColor(228, 230, 235));
    p.fillRect(QRect(0, 110, 640, kH - 110), QColor(236, 238, 242));
    p.setFont(Fonts::ui(34));
    // The last baseline lies at 220 + 44 * 59 = 2816, still inside the 2880 px height.
    for (int i = 0; i < 60; ++i) {
        p.setPen(QColor(50 + i % 5 * 10, 54, 62));
        p.drawText(QPointF(720, 220 + 44 * i),
                   QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog, 0123456789").arg(i));
    }
    // Four columns and three rows: button 5 is in column 1, row 1, with its corner at (3720,
    // 1860).
    for (int i = 0; i < 12; ++i) {
        p.setBrush(QColor(10, 132, 255));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(3300 + (i % 4) * 420, 1700 + (i / 4) * 160, 360, 110), 18, 18);
    }
    return img;
}

// Fills what the kinds have in common; callers set text, number, radius or filled on the copy they
// get back. Text and step marks pass {} for b, which leaves their end at (0, 0).
Annotation mark(Kind kind, QPointF a, QPointF b, RGBA color) {
    Annotation m;
    m.kind = kind;
    m.start = a;
    m.end = b;
    m.color = color;
    m.lineWidth = 10;
    m.fontSize = 64;
    return m;
}

// Places 50 marks, and their positions follow the layout of screen(): a change there can leave
// blurs, highlights or frames over empty background, which changes what is measured. Border,
// rounded corners and shadow are on so that their cost is part of the flattening.
CaptureDoc document() {
    CaptureDoc d;
    d.width = kW;
    d.height = kH;
    d.effects.border = true;
    d.effects.borderWidth = 16;
    d.effects.shadow = true;
    d.effects.cornerRadius = 24;
    // Indices 0 to 6 are used below, so the palette must hold at least seven colours.
    const auto& pal = RGBA::palette();
    auto& marks = d.annotations;
    for (int i = 0; i < 12; ++i)
        marks << mark(Kind::arrow, {300.0 + 380 * i, 2600}, {500.0 + 380 * i, 2200.0 - 30 * i}, pal[size_t(i % 7)]);
    // Integer division picks the row: label 5 has column 1 and row 1, so it starts at (1300,
    // 1700).
    for (int i = 0; i < 8; ++i) {
        Annotation t = mark(Kind::text, {800.0 + 500 * (i % 4), 1500.0 + 200 * (i / 4)}, {}, pal[size_t(i % 7)]);
        t.text = QStringLiteral("Label %1").arg(i + 1);
        marks << t;
    }
    // Filled text with a line break, unlike the plain one-line labels above.
    for (int i = 0; i < 6; ++i) {
        Annotation c = mark(Kind::text, {700.0 + 700 * (i % 3), 2000.0 + 260 * (i / 3)}, {}, pal[size_t(i % 7)]);
        c.text = QStringLiteral("Click here\nto continue");
        c.filled = true;
        c.fontSize = 44;
        marks << c;
    }
    for (int i = 0; i < 8; ++i) {
        Annotation s = mark(Kind::step, {700.0, 240.0 + 220 * i}, {}, pal[size_t(i % 7)]);
        s.number = i + 1;
        s.fontSize = 48;
        marks << s;
    }
    // The blurs lie over lines of text, so they have detail to work on.
    marks << mark(Kind::blur, {720, 400}, {2200, 480}, pal[0]) << mark(Kind::blur, {720, 900}, {2600, 1000}, pal[0]);
    // Leaves a margin of 100 px on every side of the gradient panel, which spans (3300, 300) to
    // (4900, 1500).
    marks << mark(Kind::spotlight, {3200, 200}, {5000, 1600}, pal[0]);
    marks << mark(Kind::magnify, {2600, 300}, {3100, 800}, pal[6]);
    // Even stamps are emoji and odd ones are named symbols, two of each.
    for (int i = 0; i < 4; ++i) {
        Annotation s = mark(Kind::stamp, {3400.0 + 300 * i, 2300}, {3600.0 + 300 * i, 2500}, pal[size_t(i)]);
        s.text = i % 2 ? QStringLiteral("sf:checkmark.circle.fill") : QStringLiteral("emoji:⭐");
        marks << s;
    }
    // One frame around each button of the first row: the button at x 3300 to 3660 gets a frame
    // from 3280 to 3670.
    for (int i = 0; i < 4; ++i) {
        Annotation r = mark(Kind::rect, {3280.0 + 420 * i, 1690}, {3670.0 + 420 * i, 1820}, pal[0]);
        r.radius = 20;
        marks << r;
    }
    marks << mark(Kind::highlight, {710, 1100}, {2400, 1150}, pal[2]) << mark(Kind::highlight, {710, 1200}, {2000, 1250}, pal[2]);
    marks << mark(Kind::line, {3300, 1560}, {4900, 1560}, pal[6]) << mark(Kind::ellipse, {4000, 2000}, {4600, 2600}, pal[5]);
    return d;
}

// Drawn on the first call and shared from then on. It draws text, so the application and the fonts
// must be there before that call.
const QImage& base() {
    static const QImage img = screen();
    return img;
}

// The document is built before the loop, so an iteration times the flattening alone.
void BM_Flatten(benchmark::State& state) {
    const CaptureDoc d = document();
    for (auto _ : state) {
        std::optional<QImage> out = Renderer::flatten(base(), d, std::nullopt, true);
        benchmark::DoNotOptimize(out);
    }
    state.counters["marks"] = double(d.annotations.size());
}

// Allocating and clearing the target are part of the iteration, since a flattened result needs a
// new picture too.
void BM_PlainCopy(benchmark::State& state) {
    for (auto _ : state) {
        QImage out(kW, kH, QImage::Format_RGBA8888_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.drawImage(0, 0, base());
        // Ends the painting before the image is handed on, so the copy is complete inside the
        // timed iteration.
        p.end();
        benchmark::DoNotOptimize(out);
    }
}

BENCHMARK(BM_Flatten)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps each benchmark's time per iteration so the ratio can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Stores the time under the bare function name, without the suffix that MinTime adds to the
    // full name, so main can look it up as "BM_Flatten". The time is per iteration in the
    // benchmark's own unit, here milliseconds. A later run of the same name replaces the earlier
    // one.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) times[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Fonts::registerAll();
    // Draws the shared screen now; otherwise the first benchmark to run would pay for it.
    base();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark left out by a filter has no entry, and operator[] then gives 0, so the ratio is
    // skipped instead of dividing by zero.
    const double flat = reporter.times["BM_Flatten"], copy = reporter.times["BM_PlainCopy"];
    if (flat > 0 && copy > 0)
        std::printf("flatten %.1f ms, plain copy %.1f ms, ratio %.2f (aim: at most 8)\n", flat, copy, flat / copy);
    benchmark::Shutdown();
    return 0;
}
