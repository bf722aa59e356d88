// From a capture request to the selection overlay's first paint on a
// 2560 x 1440 screen, beside a bare grab of that screen in the same run.
// Runs on its own Xvfb server (started through xvfb-run, with openbox and a
// few windows of another process), never on the user's desktop.

#include "capture/Capturer.h"
#include "capture/SelectionView.h"
#include "capture/SelectionWindow.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "platform/DisplayServer.h"
#include "platform/Fonts.h"
#include "shell/SystemDesktop.h"

#include "support/BenchSupport.h"
#include "support/OverlayPaint.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace pictova;
using namespace pictova::bench;

namespace {

void wait(int ms) { processEventsFor(ms, 10); }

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

// The desktop to capture: a window manager and a few windows.
struct Scene {
    std::unique_ptr<QProcess> wm;
    std::vector<std::unique_ptr<QProcess>> windows;

    Scene() {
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
    ~Scene() {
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

std::unique_ptr<Capturer> makeCapturer() {
    static QTemporaryDir dir;
    static Settings settings(dir.filePath(QStringLiteral("settings.ini")));
    settings.setIncludeCursor(false);
    settings.setWindowShadow(true);
    settings.setShowMagnifier(true);
    static Library library(dir.filePath(QStringLiteral("library")));
    static SystemDesktop desktop(library);
    Capturer::Services s = Capturer::defaultServices(settings);
    s.ensurePermission = [] { return true; };
    s.captureSound = [] {};
    return std::make_unique<Capturer>(settings, desktop, DisplayServer::shared(), s);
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
    timeOverlayOpening(state, [] { return requestToFirstPaint(*capturer()); });
}
BENCHMARK(BM_RequestToOverlay)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_BareGrab(benchmark::State& state) { grabWholeScreen(state); }
BENCHMARK(BM_BareGrab)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && qstrcmp(argv[1], "--window") == 0) return runWindow(argc, argv);
    if (!insideXvfb()) return runOnXvfb(argc, argv);

    QApplication app(argc, argv);
    Fonts::registerAll();
    if (!DisplayServer::shared().usable()) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    Scene scene;
    // The first request of a process also loads fonts and makes the windows;
    // the benchmark measures the requests after it.
    const qint64 first = requestToFirstPaint(*capturer());
    std::printf("first request after start: %.1f ms\n", double(first) / 1e6);
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter(/*skipFailed=*/true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double overlay = reporter.find("BM_RequestToOverlay"), grab = reporter.find("BM_BareGrab");
    if (overlay > 0 && grab > 0)
        std::printf("ratio request to overlay / bare grab: %.2f (aim: at or below 2)\n", overlay / grab);
    capturer().reset();
    benchmark::Shutdown();
    return 0;
}
