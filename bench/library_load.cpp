// Loading a library folder of 5,000 records with 50 marks each, beside a bare
// JSON parse of the same files: the library's own work on top of reading the
// records must stay small.

#include "core/Library.h"
#include "model/DocRecord.h"

#include "support/BenchSupport.h"
#include "support/LibraryLoad.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

using namespace pictova;
using namespace pictova::bench;

namespace {

// Writes a folder of records once, then times two readers over it: loadLibrary, and a loop that
// lists the folder and parses every record with QJsonDocument. Both go over the same files, so the
// quotient main prints shows what the library adds to the plain reading. The fixture is built on
// first use and has to exist before the benchmarks start, or the writing of thousands of files
// would count as load time.
constexpr int kRecords = 5000;
constexpr int kMarks = 50;

// Varies the marks by index so that the records hold every kind in turn. Mark 10 runs from (125,
// 70) to (305, 134) and has number 2, as 10 % 9 + 1.
Annotation mark(int i) {
    Annotation a;
    const auto& kinds = Annotation::allKinds();
    a.kind = kinds[size_t(i) % kinds.size()];
    a.start = QPointF(12.5 * i, 40 + 3 * i);
    a.end = QPointF(a.start.x() + 180, a.start.y() + 64);
    // Freehand kinds carry 24 extra points, which makes their JSON much longer than that of a mark
    // with two corners.
    if (a.kind == Annotation::Kind::pen || a.kind == Annotation::Kind::highlight)
        for (int k = 0; k < 24; ++k) a.points.append(QPointF(a.start.x() + 7 * k, a.start.y() + (k % 5) * 3));
    if (a.kind == Annotation::Kind::text || a.kind == Annotation::Kind::stamp)
        a.text = QStringLiteral("Click Export to save the report");
    a.number = i % 9 + 1;
    if (i % 7 == 0) a.radius = 8;
    return a;
}

// Each record becomes a pair of files named after the document's id, a .json and a .png. The
// folder goes away with the fixture when the program ends.
struct Fixture {
    QTemporaryDir dir;
    Fixture() {
        const QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
        for (int r = 0; r < kRecords; ++r) {
            CaptureDoc doc;
            // Captures lie 61 seconds apart, so no two share a creation time; the last is about
            // three and a half days after the first.
            doc.created = doc.modified = start.addSecs(61 * r);
            doc.app = QStringLiteral("Safari");
            doc.title = QStringLiteral("Quarterly report %1").arg(r);
            doc.kind = QStringLiteral("Window");
            doc.tags = {QStringLiteral("docs"), QStringLiteral("release")};
            doc.text = QStringLiteral("Revenue grew in every region\nContact ••• for details");
            doc.width = 2880;
            doc.height = 1800;
            for (int i = 0; i < kMarks; ++i) doc.annotations.append(mark(i));
            const QString base = dir.filePath(uuidText(doc.id));
            QFile record(base + QStringLiteral(".json"));
            if (record.open(QIODevice::WriteOnly)) record.write(*DocRecord::write(doc));
            QFile picture(base + QStringLiteral(".png"));  // only its presence counts at load
            if (picture.open(QIODevice::WriteOnly)) picture.write("png");
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_LibraryLoad(benchmark::State& state) { loadLibrary(state, fixture().dir.path(), kRecords); }
BENCHMARK(BM_LibraryLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BareJsonParse(benchmark::State& state) {
    const QDir dir(fixture().dir.path());
    for (auto _ : state) {
        int parsed = 0;
        // Listing the folder belongs to the timed work, as any loader has to find its files.
        // Unsorted spares the baseline an ordering that it doesn't need.
        for (const QString& name : dir.entryList(QDir::Files, QDir::Unsorted)) {
            // Half of the names are the .png companions, which the baseline passes over without
            // opening.
            if (!name.endsWith(QLatin1String(".json"))) continue;
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
            parsed += doc.isObject();
        }
        // A file that can't be opened or parsed lowers the count, and the run is then marked as
        // failed, because a baseline that read less would flatter its own time.
        if (parsed != kRecords) state.SkipWithError("records were not parsed");
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Writes the folder before any timing starts.
    fixture();
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double load = reporter.find("BM_LibraryLoad"), parse = reporter.find("BM_BareJsonParse");
    // Both times are needed: with a filter that runs one benchmark there is no ratio to print.
    if (load > 0 && parse > 0)
        std::printf("library load: %.1f ms, bare parse: %.1f ms, ratio load / parse: %.2f (aim: at or below 2)\n",
                    load, parse, load / parse);
    benchmark::Shutdown();
    return 0;
}
