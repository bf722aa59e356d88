// Gaussian blur and subject-free masks on a 5K picture, against a plain copy
// of the same pixels. The blur's cost must not grow with its radius.

#include "model/Masker.h"
#include "model/Shadow.h"

#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>

#include <cstdio>
#include <string>

using namespace pictova;

namespace {

// Times two blur radii, a flood mask and a colour mask on one shared 5120 x 2880 picture, and
// relates them to a plain copy of it. The picture is painted on the first call and kept for the
// rest of the process, so each benchmark reads the same pixels. The functions are registered by
// name, main runs them through a reporter that gathers their times, and the ratios are taken from
// those times.
const QImage& picture() {
    static const QImage img = [] {
        QImage i(5120, 2880, QImage::Format_RGBA8888_Premultiplied);
        QPainter p(&i);
        QLinearGradient g(0, 0, 5120, 2880);
        g.setColorAt(0, QColor(240, 242, 246));
        g.setColorAt(1, QColor(200, 210, 230));
        p.fillRect(i.rect(), g);
        // The last rectangle, k = 59, starts at (4720, 2360) and ends exactly at the right edge,
        // 4720 + 400 = 5120; its colour is (207, 80, 82), still in range.
        for (int k = 0; k < 60; ++k)
            p.fillRect(QRect(80 * k, 40 * k, 400, 160), QColor(30 + 3 * k, 80, 200 - 2 * k));
        return i;
    }();
    return img;
}

void baselineCopy(benchmark::State& state) {
    for (auto _ : state) {
        QImage c = picture().copy();
        benchmark::DoNotOptimize(c.bits());
    }
}

void blurSmall(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Shadow::blurred(picture(), 3).constBits());
}

void blurLarge(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Shadow::blurred(picture(), 40).constBits());
}

// The point (10, 2800) lies on the bare gradient: the only rectangle reaching x = 10 is the first,
// which ends above y = 160.
void floodFill(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Masker::floodMask(picture(), QPointF(10, 2800), 0.1));
}

void colorMaskConnected(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Masker::colorMask(picture(), RGBA(0.9, 0.92, 0.95), 0.2, true));
}

}  // namespace

BENCHMARK(baselineCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(blurSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(blurLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(floodFill)->Unit(benchmark::kMillisecond);
BENCHMARK(colorMaskConnected)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    pictova::bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double base = reporter.times["baselineCopy"];
    if (base > 0) {
        for (const char* name : {"blurSmall", "blurLarge", "floodFill", "colorMaskConnected"})
            std::printf("%-20s %.1f x copy\n", name, reporter.times[name] / base);
        // Stays near 1 when the cost is independent of the radius; a cost proportional to it would
        // give about 40 / 3 = 13.3.
        std::printf("blur radius 40 / radius 3: %.2f\n", reporter.times["blurLarge"] / reporter.times["blurSmall"]);
    }
    benchmark::Shutdown();
    return 0;
}
