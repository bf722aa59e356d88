// From a capture request to the selection overlay's first paint on a
// 2560 x 1440 screen, beside a bare grab of that screen in the same run.
// Runs on its own Xvfb server (started through xvfb-run, with openbox and a
// few windows of another process), never on the user's desktop.

#include "capture/Capturer.h"
#include "capture/SelectionView.h"
#include "capture/SelectionWindow.h"
#include "platform/DisplayServer.h"
#include "platform/Fonts.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QKeyEvent>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace pictova;

namespace {

constexpr char kInside[] = "PICTOVA_BENCH_XVFB";

void wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Starts this program again on a fresh Xvfb server of the benchmark's size.
int runOnXvfb(int argc, char** argv) {
    setenv(kInside, "1", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 2560x1440x24")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::perror("xvfb-run");
    return 1;
}

int runWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Notes"));
    QWidget w;
    w.setWindowTitle(QStringLiteral("Window %1").arg(argv[2]));
    const int i = atoi(argv[2]);
    w.setGeometry(120 + i * 260, 100 + i * 140, 900, 640);
    w.show();
    return app.exec();
}

// A desktop to capture: a window manager and a few windows.
struct Desktop {
    std::unique_ptr<QProcess> wm;
    std::vector<std::unique_ptr<QProcess>> windows;

    Desktop() {
        if (!QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
            wm = std::make_unique<QProcess>();
            wm->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            wait(500);
        }
        for (int i = 0; i < 4; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--window"), QString::number(i)});
            windows.push_back(std::move(p));
        }
        QElapsedTimer waited;
        waited.start();
        while (Capturer::onScreenWindows().size() < 4 && waited.elapsed() < 10000) wait(50);
    }
    ~Desktop() {
        for (auto& p : windows) {
            p->kill();
            p->waitForFinished(2000);
        }
        if (wm) {
            wm->kill();
            wm->waitForFinished(2000);
        }
    }
};

// Notes when the first paint of an overlay view has ended: at the first
// event of any kind delivered after the view's paint event began, which is
// after that paint returned.
class FirstPaint : public QObject {
public:
    QElapsedTimer* clock = nullptr;
    qint64 endedAt = -1;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (painting_ && endedAt < 0) endedAt = clock->nsecsElapsed();
        if (e->type() == QEvent::Paint && qobject_cast<SelectionView*>(watched)) painting_ = true;
        return false;
    }

private:
    bool painting_ = false;
};

std::unique_ptr<Capturer> makeCapturer() {
    Capturer::Services s;
    s.server = &DisplayServer::shared();
    s.ensurePermission = [] { return true; };
    s.defaultOptions = [] { return CaptureOptions{}; };
    s.includeCursor = [] { return false; };
    s.windowShadow = [] { return true; };
    s.showMagnifier = [] { return true; };
    return std::make_unique<Capturer>(s);
}

// One request up to the end of the overlay's first paint, in nanoseconds;
// the overlay is then cancelled. -1 when no overlay opened.
qint64 requestToFirstPaint(Capturer& capturer) {
    QElapsedTimer clock;
    FirstPaint painted;
    painted.clock = &clock;
    qApp->installEventFilter(&painted);
    clock.start();
    capturer.start(CaptureMode::allInOne);
    while (painted.endedAt < 0 && capturer.busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    qApp->removeEventFilter(&painted);
    if (!capturer.overlays().isEmpty()) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(capturer.overlays().first()->view(), &escape);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return painted.endedAt;
}

std::unique_ptr<Capturer>& capturer() {
    static std::unique_ptr<Capturer> c = makeCapturer();
    return c;
}

void BM_RequestToOverlay(benchmark::State& state) {
    for (auto _ : state) {
        const qint64 ns = requestToFirstPaint(*capturer());
        if (ns < 0) {
            state.SkipWithError("the overlay did not open");
            return;
        }
        state.SetIterationTime(double(ns) / 1e9);
    }
}
BENCHMARK(BM_RequestToOverlay)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_BareGrab(benchmark::State& state) {
    DisplayServer& server = DisplayServer::shared();
    const QRect screen(0, 0, 2560, 1440);
    for (auto _ : state) {
        const QImage picture = server.grabArea(screen, false);
        benchmark::DoNotOptimize(picture.constBits());
        if (picture.isNull()) state.SkipWithError("the screen could not be read");
    }
}
BENCHMARK(BM_BareGrab)->Iterations(30)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perIteration;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred)
                perIteration[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && qstrcmp(argv[1], "--window") == 0) return runWindow(argc, argv);
    if (!getenv(kInside)) return runOnXvfb(argc, argv);

    QApplication app(argc, argv);
    Fonts::registerAll();
    if (!DisplayServer::shared().usable()) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    Desktop desktop;
    // The first request of a process also loads fonts and makes the windows;
    // the benchmark measures the requests after it.
    const qint64 first = requestToFirstPaint(*capturer());
    std::printf("first request after start: %.1f ms\n", double(first) / 1e6);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto overlay = reporter.perIteration.find("BM_RequestToOverlay");
    const auto grab = reporter.perIteration.find("BM_BareGrab");
    if (overlay != reporter.perIteration.end() && grab != reporter.perIteration.end() && grab->second > 0)
        std::printf("ratio request to overlay / bare grab: %.2f (aim: at or below 2)\n", overlay->second / grab->second);
    capturer().reset();
    benchmark::Shutdown();
    return 0;
}
