// A 1,500 px symbol stamp drawn into a 1,200 x 800 view at 100 % (the whole
// stamp shows) and at 400 % and 4,000 % (a part of it shows). The cost must
// follow the visible area, not the stamp's size at the magnification.

#include "model/Stamps.h"

#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <string>

using namespace pictova;

namespace {

void drawAt(benchmark::State& state, double zoom) {
    QImage view(1200, 800, QImage::Format_RGBA8888_Premultiplied);
    for (auto _ : state) {
        view.fill(Qt::white);
        QPainter p(&view);
        p.translate(600, 400);
        p.scale(zoom, zoom);
        p.translate(-750, -400);
        Stamps::draw(p, QStringLiteral("sf:star.fill"), QRectF(0, 0, 1500, 1500), RGBA::bytes(255, 59, 48));
        p.end();
        benchmark::DoNotOptimize(view.constBits());
    }
}

void atWholeStamp(benchmark::State& state) { drawAt(state, 800.0 / 1500); }
void atFourHundred(benchmark::State& state) { drawAt(state, 4); }
void atFourThousand(benchmark::State& state) { drawAt(state, 40); }

}  // namespace

BENCHMARK(atWholeStamp)->Unit(benchmark::kMillisecond);
BENCHMARK(atFourHundred)->Unit(benchmark::kMillisecond);
BENCHMARK(atFourThousand)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    pictova::bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double base = reporter.times["atWholeStamp"];
    if (base > 0) {
        for (const char* name : {"atFourHundred", "atFourThousand"})
            std::printf("%-16s %.2f x the whole stamp in view\n", name, reporter.times[name] / base);
    }
    benchmark::Shutdown();
    return 0;
}
