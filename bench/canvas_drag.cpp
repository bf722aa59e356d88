// One frame of the editor's canvas while a mark is dragged, on a 5120 x 2880
// picture holding 10, 100 or 1,000 marks, at magnification 0.1, 1 and 8, in a
// 1600 x 1000 window; beside it, a frame that draws the visible picture alone
// at the same magnification. A frame is one mouse move and the repaint it causes.

#include "editing/EditorModel.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "editor/canvas/CanvasView.h"
#include "editor/canvas/CenteringScrollArea.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace pictova;
using Kind = Annotation::Kind;

namespace {

// Builds a real editor window for each benchmark run, feeds it synthetic mouse events and lets the
// event loop repaint it. The runs share one picture, painted once, while each window has its own
// model, settings and library in a temporary folder. The drag benchmark moves the arrow that is
// added after the other marks; the reference benchmark repaints a window without marks. The
// reporter keeps the times by benchmark name, and main looks them up there to divide each drag by
// the reference at the same magnification.
constexpr int kW = 5120, kH = 2880;
const QPointF kDragStart(2500, 1400), kDragEnd(2700, 1500);

QImage screen() {
    QImage img(kW, kH, QImage::Format_RGBA8888_Premultiplied);
    img.fill(QColor(246, 247, 249));
    QPainter p(&img);
    QLinearGradient sky(0, 0, 1600, 1200);
    sky.setColorAt(0, QColor(40, 90, 160));
    sky.setColorAt(1, QColor(240, 170, 90));
    p.fillRect(QRect(3300, 300, 1600, 1200), sky);
    p.fillRect(QRect(0, 0, kW, 110), QColor(228, 230, 235));
    p.setFont(Fonts::ui(34));
    p.setPen(QColor(50, 54, 62));
    // The last baseline is 220 + 44 * 59 = 2816, just inside the height of 2880.
    for (int i = 0; i < 60; ++i)
        p.drawText(QPointF(720, 220 + 44 * i), QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog").arg(i));
    return img;
}

const QImage& picture() {
    static const QImage img = screen();
    return img;
}

// `count` marks of mixed kinds spread over the picture, then the dragged arrow.
CaptureDoc document(int count) {
    CaptureDoc d;
    d.width = kW;
    d.height = kH;
    const auto& pal = RGBA::palette();
    const Kind kinds[] = {Kind::arrow, Kind::rect, Kind::ellipse, Kind::text, Kind::step, Kind::highlight};
    for (int i = 0; i < count; ++i) {
        Annotation a;
        a.kind = kinds[i % 6];
        // The strides wrap around, which scatters the marks the same way in each run: i = 7 gives
        // x = 100 + 5131 % 4720 = 511 and y = 100 + 2723 % 2580 = 243. The margins of 400 and 300
        // keep start and end inside the picture.
        const double x = 100 + (i * 733) % (kW - 400), y = 100 + (i * 389) % (kH - 300);
        a.start = QPointF(x, y);
        a.end = QPointF(x + 180, y + 90);
        // The palette must have at least eight entries. With six kinds, a pairing of kind and
        // colour repeats after 24 marks.
        a.color = pal[size_t(i % 8)];
        a.lineWidth = 8;
        a.fontSize = 40;
        a.number = i + 1;
        a.text = QStringLiteral("Label %1").arg(i);
        d.annotations << a;
    }
    Annotation dragged;
    dragged.kind = Kind::arrow;
    dragged.start = kDragStart;
    dragged.end = kDragEnd;
    dragged.lineWidth = 10;
    d.annotations << dragged;
    return d;
}

// Members are destroyed in reverse order, so the scroll area goes before the model its canvas was
// built on, the model before the library and settings, and the folder last.
struct Window {
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.ini"))};
    Library library{dir.filePath(QStringLiteral("library"))};
    std::unique_ptr<EditorModel> model;
    std::unique_ptr<CenteringScrollArea> scroll;
    CanvasView* canvas = nullptr;

    Window(int marks, double m) {
        CaptureDoc doc = document(marks);
        // A negative count asks for the picture alone; document() still adds the dragged arrow
        // then, so it is cleared here. A count of 0 would keep that arrow.
        if (marks < 0) doc.annotations.clear();
        model = std::make_unique<EditorModel>(doc, picture(), library, settings);
        canvas = new CanvasView(*model);
        scroll = std::make_unique<CenteringScrollArea>(canvas);
        scroll->resize(1600, 1000);
        scroll->show();
        scroll->setMagnification(m);
        // The dragged mark in the middle of the window.
        const QPointF mid = canvas->toView((kDragStart + kDragEnd) / 2);
        // 800 and 500 are half the window's size. QScrollBar clamps values outside its range, as
        // can happen at 0.1, where the picture covers only 512 x 288.
        scroll->horizontalScrollBar()->setValue(int(mid.x()) - 800);
        scroll->verticalScrollBar()->setValue(int(mid.y()) - 500);
        model->setTool(Tool::select);
        settle();
    }

    // Handling one event can post others, such as a repaint after a scroll, hence several passes.
    static void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    // Follows Qt's convention: a move names no causing button but reports the left one as held,
    // and a release names the left one with none held. sendEvent returns after the canvas has
    // handled the event.
    void mouse(QEvent::Type type, QPointF view) {
        QMouseEvent e(type, view, canvas->mapToGlobal(view), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
    }
};

void BM_DragFrame(benchmark::State& state) {
    const int marks = int(state.range(0));
    // Benchmark arguments are integers, so magnification is passed in tenths: 1, 10 and 80 mean
    // 0.1, 1 and 8.
    const double m = state.range(1) / 10.0;
    Window w(marks, m);
    const QPointF grab = w.canvas->toView((kDragStart + kDragEnd) / 2);
    w.mouse(QEvent::MouseButtonPress, grab);
    Window::settle();
    int i = 0;
    for (auto _ : state) {
        // Alternates between 6 and 0 view pixels from the grab point, starting with 6, so each
        // move differs from the position before it.
        w.mouse(QEvent::MouseMove, grab + QPointF((i++ % 2) ? 0 : 6, 0));
        QApplication::processEvents();
    }
    w.mouse(QEvent::MouseButtonRelease, grab);
}

void BM_PictureFrame(benchmark::State& state) {
    const double m = state.range(0) / 10.0;
    Window w(-1, m);
    for (auto _ : state) {
        // update() only schedules the repaint; processEvents() carries it out within the timed
        // iteration.
        w.canvas->update();
        QApplication::processEvents();
    }
}

// MinTime(0.5) also adds "/min_time:0.500" to the benchmark names, which main spells out in its
// lookups; change both together.
BENCHMARK(BM_DragFrame)->ArgsProduct({{10, 100, 1000}, {1, 10, 80}})->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_PictureFrame)->Args({1})->Args({10})->Args({80})->Unit(benchmark::kMillisecond)->MinTime(0.5);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    // Has to precede QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fonts::registerAll();
    // Paints the shared picture before timing starts, and after the fonts are registered because
    // it draws text.
    picture();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\ndrag frame / picture alone (aim: at most 2 with 100 marks)\n");
    for (int mag : {1, 10, 80}) {
        const std::string suffix = "/" + std::to_string(mag);
        // A benchmark left out by a filter reads as 0 here, and the check on alone below then
        // skips the division.
        const double alone = reporter.times["BM_PictureFrame" + suffix + "/min_time:0.500"];
        std::printf("magnification %-4.1f picture %7.3f ms", mag / 10.0, alone);
        for (int marks : {10, 100, 1000}) {
            const double drag =
                reporter.times["BM_DragFrame/" + std::to_string(marks) + suffix + "/min_time:0.500"];
            if (alone > 0) std::printf("   %4d marks %7.3f ms (%.2f)", marks, drag, drag / alone);
        }
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
