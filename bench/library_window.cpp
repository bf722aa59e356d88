// The library window over 5,000 captures holding 2 KB of recognised text each:
// typing one character into the search (filtering, the grid's model and its
// layout and paint) beside a bare case-insensitive scan of the same texts, and
// showing the window up to its first paint (thumbnails arrive later) beside
// loading the library itself.

#include "core/Library.h"
#include "library/LibraryGridView.h"
#include "library/LibraryView.h"
#include "app/AppCommands.h"
#include "library/LibraryWindowController.h"
#include "model/DocRecord.h"

#include "support/BenchSupport.h"
#include "support/LibraryLoad.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

using namespace pictova;
using namespace pictova::bench;

namespace {

// Builds one folder of records and one loaded library, then measures two pairs: a search keystroke
// in LibraryView against a plain scan of the same strings, and a new library window up to its
// first grid paint against a fresh load of the folder. The keystroke, the scan and the window
// share the fixture's library or the texts copied from it, so both sides of a pair work on equal
// data. Timed window steps run the event loop by hand, since layout and paint happen there and not
// in the calls that trigger them. main builds the fixture first and prints the two ratios.
constexpr int kRecords = 5000;
// Counted in QString characters; the words are plain ASCII, so in UTF-8 that is as many bytes.
constexpr int kTextBytes = 2048;

const char* const kWords[] = {"revenue", "account", "settings", "export", "quarterly", "invoice", "customer",
                              "report", "window", "total", "shipping", "address", "profile", "billing",
                              "dashboard", "project", "release", "notes", "status", "team"};

// Adds whole words until the length is reached, with a line break after every eighth, so a text
// ends a little over kTextBytes.
QString textOf(QRandomGenerator& rng) {
    QString text;
    text.reserve(kTextBytes + 16);
    int line = 0;
    while (text.size() < kTextBytes) {
        text += QLatin1String(kWords[rng.bounded(int(std::size(kWords)))]);
        text += (++line % 8 == 0) ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    // The part that the searches aim at, since no word in the list contains "order". In a scan
    // that ignores case, "Order 42917" matches both typed texts, "Order 4100" only the shorter
    // one, and most numbers neither.
    text += QStringLiteral("Order %1").arg(rng.bounded(100000));
    return text;
}

// The folder is declared before the library, so the library is destroyed first and its files are
// still there at that moment.
struct Fixture {
    QTemporaryDir dir;
    QTemporaryDir home;
    std::unique_ptr<Library> library;
    QStringList texts;

    Fixture() {
        // A fixed seed gives the same texts on every run, so the number of hits stays comparable.
        QRandomGenerator rng(7);
        const QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
        const char* const apps[] = {"Web Browser", "Mail", "Terminal", "Editor", "Files"};
        for (int r = 0; r < kRecords; ++r) {
            CaptureDoc doc;
            doc.created = doc.modified = start.addSecs(61 * r);
            doc.app = QLatin1String(apps[r % 5]);
            doc.title = QStringLiteral("Capture %1").arg(r);
            doc.kind = QStringLiteral("Window");
            doc.tags = {QStringLiteral("docs")};
            doc.text = textOf(rng);
            doc.width = 1440;
            doc.height = 900;
            const QString base = dir.filePath(uuidText(doc.id));
            QFile record(base + QStringLiteral(".json"));
            if (record.open(QIODevice::WriteOnly)) record.write(*DocRecord::write(doc));
            QFile picture(base + QStringLiteral(".png"));  // only its presence counts at load
            if (picture.open(QIODevice::WriteOnly)) picture.write("png");
        }
        // Loaded after all the records are written, as the constructor is given the finished
        // folder.
        library = std::make_unique<Library>(dir.path());
        // Taken from the loaded library rather than from the generator, so the baseline scans what
        // the view searches.
        for (const CaptureDoc& d : library->docs()) texts.append(d.text);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Two search texts a keystroke apart, taken in turn.
const QString kTyped[] = {QStringLiteral("order 4"), QStringLiteral("order 42")};

// The view is shown and has had its first search before the loop, so an iteration holds a repeated
// search and not the cost of the first one.
void BM_SearchKeystroke(benchmark::State& state) {
    Fixture& f = fixture();
    LibraryView view(*f.library);
    view.resize(1040, 680);
    view.show();
    QApplication::processEvents();
    view.searchField()->setText(kTyped[0]);  // the first search reads every text once
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        // The pre-increment makes the first timed text "order 42", which differs from the "order
        // 4" already in the field. Every pass must change the text, because setting an equal one
        // makes QLineEdit signal no change and nothing would be searched.
        view.searchField()->setText(kTyped[++i % 2]);
        QApplication::processEvents();  // the grid's layout and paint
    }
    // Counts the captures shown for whichever text was typed last, so the figure depends on
    // whether the number of iterations was odd or even.
    state.counters["shown"] = view.shown().size();
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Switches between the same two texts as the keystroke benchmark, so both average over the long
// and the short list of hits.
void BM_BareScan(benchmark::State& state) {
    const QStringList& texts = fixture().texts;
    int i = 0;
    for (auto _ : state) {
        const QString& q = kTyped[++i % 2];
        int hits = 0;
        for (const QString& t : texts) hits += t.contains(q, Qt::CaseInsensitive);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_BareScan)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Builds a new window in every iteration and stops at the first paint event that reaches the
// grid's viewport, which is where the captures are drawn; a paint of the window frame alone
// doesn't count.
void BM_WindowShow(benchmark::State& state) {
    Fixture& f = fixture();
    // Settings live in the fixture's temporary home, away from those of the user, and are kept
    // from one iteration to the next.
    QSettings store(f.home.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    AppCommands commands;
    for (auto _ : state) {
        auto controller = std::make_unique<LibraryWindowController>(*f.library, store, commands);
        controller->showWindow();
        QWidget* viewport = controller->view()->grid()->viewport();
        bool painted = false;
        struct Watch : QObject {
            bool* painted;
            explicit Watch(bool* p) : painted(p) {}
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint) *painted = true;
                // Returning false passes the event on, so the viewport still paints. The flag is
                // set just before that, but processEvents returns only once the paint has been
                // handled, so the painting is inside the measured time.
                return false;
            }
        } watch(&painted);
        viewport->installEventFilter(&watch);
        while (!painted) QApplication::processEvents(QEventLoop::AllEvents, 5);
        viewport->removeEventFilter(&watch);
        // Taking the window down is not part of showing it. The events left over from it are also
        // run while the clock stands, or they would be charged to the next iteration.
        state.PauseTiming();
        controller.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowShow)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LibraryLoad(benchmark::State& state) { loadLibrary(state, fixture().dir.path(), kRecords); }
BENCHMARK(BM_LibraryLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless the caller names a platform, which allows a run on a real display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Must come after the application exists and before the benchmarks, so that writing and
    // loading the records is in nobody's time.
    fixture();
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double key = reporter.find("BM_SearchKeystroke"), scan = reporter.find("BM_BareScan");
    const double show = reporter.find("BM_WindowShow"), load = reporter.find("BM_LibraryLoad");
    // Each ratio is printed only when both of its benchmarks gave a time, so a filtered run can
    // still report one pair.
    if (key > 0 && scan > 0)
        std::printf("search keystroke: %.2f ms, bare case-insensitive scan: %.2f ms, ratio %.2f (aim: at or below 2)\n",
                    key, scan, key / scan);
    if (show > 0 && load > 0)
        std::printf("window show: %.1f ms, library load: %.1f ms, ratio %.2f (aim: at or below 1.5)\n", show, load,
                    show / load);
    benchmark::Shutdown();
    return 0;
}
