// Resident memory of twelve captures opened in their editors and closed
// again: before any editor opens (the baseline of the same run), right after
// the last one closes, and a minute later. What stays after the close should
// come back to the baseline plus the library's thumbnails. Offscreen, in a
// home folder of its own.

#include "app/AppCommands.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "editor/EditorWindowController.h"
#include "editor/EditorWindows.h"
#include "platform/Fonts.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace pictova;

namespace {

// Fills a library with drawn pictures, opens an editor window for each stored capture, closes them
// all and samples the process's resident size at four points. runFor keeps the Qt event loop
// turning between the samples, so that windows can paint and queued work can run. The order of the
// waits is the measurement: the background work of the captures has to settle before the baseline
// is read, and the two samples after the close tell memory released soon from memory released
// late. main sets the environment before Qt starts.
constexpr int kCaptures = 12;

// The second field of statm counts resident pages, so 51,200 pages of 4,096 bytes give 200 MB. If
// the file can't be read both numbers stay 0 and the result is 0, which is why the ratios below
// test for a baseline above 0.
double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Spins rather than sleeps: processEvents returns at once when nothing is pending, and the 20 ms
// cap lets the elapsed time be tested again during a long run of events.
void runFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The seed moves the bars sideways and changes their blue, so no two captures are the same
// picture. With seeds 0 to 11 the blue ends at 120 + 88 = 208; a seed above 16 would pass 255 and
// make the colour invalid.
QImage screenPicture(int seed) {
    QImage picture(2560, 1440, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(QColor(240, 242, 245));
    QPainter p(&picture);
    for (int i = 0; i < 40; ++i)
        p.fillRect(QRect(40 + (i * 97 + seed * 31) % 2300, 60 + (i * 53) % 1300, 200, 24),
                   QColor(30 + i * 5, 60, 120 + seed * 8));
    return picture;
}

void BM_EditorsClosed(benchmark::State& state) {
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("settings.ini")));
    Library library(dir.filePath(QStringLiteral("library")));
    AppCommands commands;
    // Declared after the library, settings and commands it is given, so it is destroyed before
    // them.
    EditorWindows editors(library, settings, commands, [](EditorModel&, QWidget*) {},
                          AssistantServices::unavailable());
    // Holds just the captures that the library accepted; a failed add leaves no id to open.
    QList<QUuid> ids;
    for (int i = 0; i < kCaptures; ++i)
        if (auto doc = library.add(screenPicture(i), QStringLiteral("Browser"), QStringLiteral("Page %1").arg(i),
                                   QStringLiteral("Window"), {}))
            ids.append(doc->id);
    runFor(3000);  // the text passes of the captures end
    double before = 0, closed = 0, later = 0, open = 0;
    for (auto _ : state) {
        before = residentMB();
        for (const QUuid& id : ids) editors.show(id);
        runFor(1500);
        open = residentMB();
        // Walks the list that values() returns, not the container of open editors, so the loop
        // doesn't depend on what closing a window does to that container.
        for (EditorWindowController* c : editors.open().values()) c->window()->close();
        runFor(5000);
        closed = residentMB();
        runFor(60000);
        later = residentMB();
    }
    state.counters["before_MB"] = before;
    state.counters["open_MB"] = open;
    state.counters["closed_5s_MB"] = closed;
    state.counters["closed_65s_MB"] = later;
    state.counters["later_over_before"] = before > 0 ? later / before : 0;
    std::printf("resident memory: before %.1f MB, %d editors open %.1f MB, 5 s after closing %.1f MB, "
                "a minute later %.1f MB (%.2fx the baseline; aim: 1.5x or less)\n",
                before, kCaptures, open, closed, later, before > 0 ? later / before : 0);
}
// One iteration is enough and takes over a minute: the waits alone add up to 1.5 + 5 + 60 seconds.
// The samples are overwritten, not summed, on each pass.
BENCHMARK(BM_EditorsClosed)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    // The 0 keeps a platform that the caller has already set, while the folders below are replaced
    // whatever their value.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir home;
    setenv("HOME", home.path().toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8().constData(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8().constData(), 1);
    QApplication app(argc, argv);
    // Closing the last editor would otherwise make Qt ask the application to quit while the
    // benchmark still has a minute to measure.
    QApplication::setQuitOnLastWindowClosed(false);
    Fonts::registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
