// Adding one 1200 x 800 frame to a stitch that is already 20,000 rows tall,
// beside copying one such frame: stitching must keep up with capturing.

#include "capture/Stitcher.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdio>
#include <map>
#include <string>

using namespace pictova;

namespace {

// A fixed noise page stands in for a scrolled document: overlapping frames cut from it build one
// tall stitch, which both benchmarks take from the shared fixture. One adds the next frame to a
// fresh copy of that stitch, the other copies a frame's pixels, and main divides the two times
// kept by the reporter.
constexpr int kWidth = 1200;
constexpr int kFrame = 800;
constexpr int kStep = 360;  // an auto-scroll step: 45 % of the area
constexpr int kStitched = 20000;

QImage texturedPage(int width, int height) {
    QImage page(width, height, QImage::Format_RGBA8888_Premultiplied);
    // The fixed, non-zero seed gives the same page on each run; from zero, the xor and shift steps
    // would yield only zeros.
    quint32 state = 0x9e3779b9u;
    for (int y = 0; y < height; ++y) {
        auto* px = reinterpret_cast<quint32*>(page.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            px[x] = state | 0xff000000u;
        }
    }
    return page;
}

struct Fixture {
    // The two spare frames keep later cuts inside the page: at 360 rows a step, top ends at
    // 19,440, and the next frame covers rows 19,800 to 20,600 of 21,600.
    QImage page = texturedPage(kWidth, kStitched + 2 * kFrame);
    Stitcher base;
    int top = 0;

    Fixture() {
        base.scrollbarWidth = 36;
        base.add(frame(0));
        while (base.height() < kStitched) {
            top += kStep;
            base.add(frame(top));
        }
    }
    QImage frame(int at) const { return page.copy(0, at, kWidth, kFrame); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_AddFrame(benchmark::State& state) {
    Fixture& f = fixture();
    const QImage next = f.frame(f.top + kStep);
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh copy, made off the clock, lets each pass add to the same height; a reused stitch
        // would already hold this frame.
        Stitcher s = f.base;
        state.ResumeTiming();
        const Stitcher::Step step = s.add(next);
        benchmark::DoNotOptimize(step);
        if (step != Stitcher::Step::added(kStep))
            state.SkipWithError("frame was not placed");
    }
}
BENCHMARK(BM_AddFrame)->Unit(benchmark::kMicrosecond);

void BM_CopyFrame(benchmark::State& state) {
    const QImage frame = fixture().frame(0);
    for (auto _ : state) {
        // Plain assignment would only share the pixels; copy() duplicates them.
        QImage copy = frame.copy();
        benchmark::DoNotOptimize(copy.constBits());
    }
}
BENCHMARK(BM_CopyFrame)->Unit(benchmark::kMicrosecond);

// Remembers the time per iteration of each benchmark to print the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perIteration;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Leaves out aggregates such as mean and median.
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                perIteration[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    fixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Looked up by exact name, so adding an argument to a benchmark would lose its ratio.
    const auto add = reporter.perIteration.find("BM_AddFrame");
    const auto copy = reporter.perIteration.find("BM_CopyFrame");
    if (add != reporter.perIteration.end() && copy != reporter.perIteration.end() && copy->second > 0)
        std::printf("ratio add frame / copy frame: %.2f (aim: at or below 1)\n", add->second / copy->second);
    benchmark::Shutdown();
    return 0;
}
