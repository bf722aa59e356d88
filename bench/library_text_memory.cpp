// The memory of the process over a run of captures entering the library, each
// read for its text in the background (the library's text pass), and the time
// of one add with its text pass beside a bare reading of the same picture in
// the same run. The pictures are window-sized screens with text: settings
// rows, a dark sidebar and a table, different on every add.
//
// After each add (once its text is stored) it prints the resident memory, the
// heap that malloc holds (in use and free) and the number of threads; at the
// end the growth per add from the second to the last, and what a trim of the
// free heap gives back. LIBRARY_MEMORY_ADDS=n sets the number of adds (10).

#include "core/Library.h"
#include "platform/Fonts.h"
#include "reading/OCR.h"

#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace pictova;
using namespace pictova::bench;

namespace {

const char* const kWords[] = {"Account", "Billing", "Storage", "Network", "Privacy", "Updates", "Display",
                              "Sharing", "Backup",  "Devices", "Sounds",  "Keyboard", "Language", "Security",
                              "invoice", "monthly", "enabled", "archive", "pending", "settings", "project"};

QString words(int seed, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i) out.append(QString::fromLatin1(kWords[(seed * 7 + i * 13) % std::size(kWords)]));
    return out.join(QLatin1Char(' '));
}

// A 1600 x 1000 window with text, different for every seed.
QImage screen(int seed) {
    QImage picture(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(250, 250, 251));
    QPainter p(&picture);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A dark sidebar with light text.
    p.fillRect(QRect(0, 0, 280, 1000), QColor(34, 36, 42));
    p.setPen(QColor(230, 230, 235));
    p.setFont(Fonts::ui(14));
    for (int i = 0; i < 18; ++i) p.drawText(QPointF(24, 48 + 44 * i), words(seed + i, 2));
    // Settings rows: a title and a grey hint.
    for (int i = 0; i < 10; ++i) {
        p.setPen(QColor(30, 30, 35));
        p.setFont(Fonts::ui(15, QFont::Medium));
        p.drawText(QPointF(320, 56 + 52 * i), words(seed * 3 + i, 3) + QStringLiteral(" %1").arg(seed * 100 + i));
        p.setPen(QColor(110, 110, 118));
        p.setFont(Fonts::ui(12));
        p.drawText(QPointF(320, 76 + 52 * i), words(seed * 5 + i, 6));
    }
    // A table with grid lines.
    p.setFont(Fonts::ui(13));
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 4; ++c) {
            const QRect cell(320 + 300 * c, 600 + 44 * r, 300, 44);
            p.setPen(QColor(196, 198, 204));
            p.drawRect(cell);
            p.setPen(QColor(30, 30, 35));
            p.drawText(cell.adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       c == 3 ? QStringLiteral("%1.%2").arg(seed * 37 + r * 11).arg(r * 7 % 100, 2, 10, QLatin1Char('0'))
                              : words(seed + r * 4 + c, 1));
        }
    }
    return picture;
}

long statusKB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
    return 0;
}

struct Reading {
    double resident = 0;  // MB
    double heapUsed = 0;  // MB in use of malloc's heap (all arenas and mapped blocks)
    double heapFree = 0;  // MB that malloc holds but that is free
    long threads = 0;
};

Reading now() {
    const struct mallinfo2 m = mallinfo2();
    Reading r;
    r.resident = double(statusKB("VmRSS")) / 1024.0;
    r.heapUsed = double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
    r.heapFree = double(m.fordblks) / (1024.0 * 1024.0);
    r.threads = statusKB("Threads");
    return r;
}

void print(const char* what, const Reading& r) {
    std::printf("%-34s resident %6.1f MB, heap in use %6.1f MB, heap free %6.1f MB, threads %ld\n", what, r.resident,
                r.heapUsed, r.heapFree, r.threads);
}

// Adds the picture and waits until its text pass has stored the text; false
// when it did not within a minute.
bool addAndRead(Library& library, const QImage& picture) {
    const std::optional<CaptureDoc> doc = library.add(picture, QStringLiteral("Settings"), QStringLiteral("Window"),
                                                      QStringLiteral("Window"), {});
    if (!doc) return false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const std::optional<CaptureDoc> stored = library.doc(doc->id);
        if (stored && !stored->text.isEmpty()) return true;
    }
    return false;
}

QTemporaryDir* folder = nullptr;
Library* library = nullptr;

void BM_AddWithTextPass(benchmark::State& state) {
    int seed = 1000;
    for (auto _ : state) {
        if (!addAndRead(*library, screen(seed++))) state.SkipWithError("the text pass did not finish");
    }
}
BENCHMARK(BM_AddWithTextPass)->Iterations(5)->Unit(benchmark::kMillisecond);

// The baseline: the same kind of picture drawn and read as the text pass
// reads it, without the library.
void BM_DrawAndRecognize(benchmark::State& state) {
    int seed = 2000;
    for (auto _ : state) benchmark::DoNotOptimize(OCR::recognize(screen(seed++), true, OCR::Pace::background));
}
BENCHMARK(BM_DrawAndRecognize)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    Fonts::registerAll();
    QTemporaryDir dir;
    Library lib(dir.path());
    folder = &dir;
    library = &lib;

    const int adds = std::max(3, qEnvironmentVariableIntValue("LIBRARY_MEMORY_ADDS") ?: 10);
    print("before the first add:", now());
    Reading second, last;
    for (int i = 0; i < adds; ++i) {
        if (!addAndRead(lib, screen(i))) {
            std::fprintf(stderr, "the text of add %d was not stored\n", i + 1);
            return 1;
        }
        last = now();
        if (i == 1) second = last;
        char what[40];
        std::snprintf(what, sizeof what, "after add %d:", i + 1);
        print(what, last);
    }
    std::printf("growth per add from the second to the last: resident %.2f MB, heap in use %.2f MB\n",
                (last.resident - second.resident) / (adds - 2), (last.heapUsed - second.heapUsed) / (adds - 2));
    malloc_trim(0);
    print("after malloc_trim:", now());

    benchmark::Initialize(&argc, argv);
    TimesReporter reporter(/*skipFailed=*/true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double add = reporter.find("BM_AddWithTextPass"), bare = reporter.find("BM_DrawAndRecognize");
    if (add > 0 && bare > 0) std::printf("ratio add with text pass / bare reading: %.2f\n", add / bare);
    print("after the benchmarks:", now());
    benchmark::Shutdown();
    return 0;
}
