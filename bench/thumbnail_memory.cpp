// A huge picture in a small file among the library's captures, its thumbnail
// missing: the peak memory of a process that makes that thumbnail, and how
// long the main thread is held by asking for it. Three processes of the same
// program, each on the same library:
//   idle    - loads the library and makes nothing (the baseline);
//   whole   - decodes the picture whole and makes the thumbnail from it on
//             the main thread (what showing it in the tray menu once did);
//   library - asks the library for the thumbnail, which reads the picture
//             reduced in the background, and waits until it is there.
// Reported: each peak as a ratio to the idle one, and the main thread's time
// in the asking call. THUMBNAIL_BENCH_SIDE=n sets the picture's side (23000).

#include "core/CaptureFiles.h"
#include "core/Library.h"
#include "model/DocRecord.h"
#include "platform/Files.h"

#include "support/BenchSupport.h"
#include "../tests/common/HugePng.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace pictova;

namespace {

constexpr char kVariant[] = "--thumbnail-variant=";

int side() {
    const char* env = std::getenv("THUMBNAIL_BENCH_SIDE");
    const int n = env ? std::atoi(env) : 23000;
    return n > 0 ? n : 23000;
}

// An RGB PNG of plain content (a light page with a few dark bands), deflated
// row by row so that the whole picture is never in memory here.
bool writePlainPng(const QString& path, int w, int h) {
    return testing::writeHugePng(path, w, h, 3, [w](int y, uchar* samples) {
        const bool band = (y / 997) % 7 == 3;
        std::memset(samples, band ? 40 : 245, size_t(3) * size_t(w));
    });
}

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One variant in this process; prints "peak_kib held_ms".
int runVariant(const std::string& variant, const QString& folder) {
    Library library(folder);
    if (library.docs().isEmpty()) return 2;
    const CaptureDoc doc = library.docs().first();
    QElapsedTimer held;
    bool made = true;
    if (variant == "whole") {
        held.start();
        std::optional<QImage> base = CaptureFiles::readBase(folder, doc.id);
        made = base && CaptureFiles::makeThumbnail(CaptureFiles::workingPicture(doc, *base, std::nullopt), doc);
    } else if (variant == "library") {
        held.start();
        made = library.thumbnail(doc.id).has_value();
        const qint64 ms = held.elapsed();
        made = made || QTest::qWaitFor([&] { return library.thumbnail(doc.id).has_value(); }, 600000);
        std::printf("%ld %lld\n", peakKiB(), ms);
        return made ? 0 : 3;
    } else {
        held.start();
    }
    std::printf("%ld %lld\n", peakKiB(), held.elapsed());
    return made ? 0 : 3;
}

struct Measure {
    long peakKiB = 0;
    long long heldMs = 0;
    bool ok = false;
};

Measure measure(const char* variant, const QString& folder) {
    const std::string command = "\"/proc/" + std::to_string(getpid()) + "/exe\" " + kVariant + variant + " \"" +
                                folder.toStdString() + "\"";
    Measure m;
    if (FILE* p = popen(command.c_str(), "r")) {
        m.ok = std::fscanf(p, "%ld %lld", &m.peakKiB, &m.heldMs) == 2;
        m.ok = pclose(p) == 0 && m.ok;
    }
    return m;
}

void BM_HugePictureThumbnail(benchmark::State& state) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("library"));
    QDir().mkpath(folder);
    const int n = side();
    CaptureDoc doc;
    doc.width = n;
    doc.height = n;
    QFile record(QDir(folder).filePath(uuidText(doc.id) + QStringLiteral(".json")));
    if (!record.open(QIODevice::WriteOnly) || record.write(*DocRecord::write(doc)) < 0 ||
        !writePlainPng(QDir(folder).filePath(uuidText(doc.id) + QStringLiteral(".png")), n, n)) {
        state.SkipWithError("could not write the library");
        return;
    }
    record.close();
    Measure idle, whole, library;
    for (auto _ : state) {
        idle = measure("idle", folder);
        whole = measure("whole", folder);
        library = measure("library", folder);
    }
    if (!idle.ok || !whole.ok || !library.ok) {
        state.SkipWithError("a variant failed");
        return;
    }
    const double fileKiB = double(QFileInfo(QDir(folder).filePath(uuidText(doc.id) + QStringLiteral(".png"))).size()) / 1024;
    state.counters["idle_MiB"] = idle.peakKiB / 1024.0;
    state.counters["whole_over_idle"] = double(whole.peakKiB) / idle.peakKiB;
    state.counters["library_over_idle"] = double(library.peakKiB) / idle.peakKiB;
    std::printf("%d x %d picture, %.0f KiB file. Peak resident memory: idle %.0f MiB; decoded whole on the main "
                "thread %.0f MiB (%.2fx idle, main thread held %lld ms); through the library %.0f MiB (%.2fx idle, "
                "main thread held %lld ms)\n",
                n, n, fileKiB, idle.peakKiB / 1024.0, whole.peakKiB / 1024.0, double(whole.peakKiB) / idle.peakKiB,
                whole.heldMs, library.peakKiB / 1024.0, double(library.peakKiB) / idle.peakKiB, library.heldMs);
}
BENCHMARK(BM_HugePictureThumbnail)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc == 3 && std::string(argv[1]).rfind(kVariant, 0) == 0) {
        QGuiApplication app(argc, argv);
        return runVariant(std::string(argv[1]).substr(std::strlen(kVariant)), QString::fromLocal8Bit(argv[2]));
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
