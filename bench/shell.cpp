// The running application on a 2560 x 1440 screen: from the synthetic press
// of the area hot key to the overlay's first paint, for the first press after
// launch and for later ones, beside a bare grab of the screen in the same
// run; and the resident memory of the idle application (tray only, nothing
// captured) and after ten captures with their thumbnails closed. Runs on its
// own Xvfb server (through xvfb-run) with openbox and the trayer tray host,
// in a home folder of its own.

#include "shell/Shell.h"
#include "capture/Capturer.h"
#include "capture/SelectionView.h"
#include "capture/SelectionWindow.h"
#include "capture/ThumbnailPanel.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "platform/DisplayServer.h"
#include "platform/Fonts.h"

#include "support/BenchSupport.h"
#include "support/OverlayPaint.h"
#include "support/Programs.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace pictova;
using namespace pictova::bench;

namespace {

void wait(int ms) { processEventsFor(ms, 5); }

bool waitFor(const std::function<bool()>& done, int ms) { return bench::waitFor(done, ms, 5); }

double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Of the resident memory: the process's own (anonymous) part and the part it
// shares with the X server (the shared-memory segment of screen grabs), in MB.
std::string breakdown() {
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string key;
    double anon = 0, shmem = 0, file = 0;
    while (rollup >> key) {
        double kb = 0;
        if (key == "Pss_Anon:" && rollup >> kb) anon = kb / 1024;
        else if (key == "Pss_Shmem:" && rollup >> kb) shmem = kb / 1024;
        else if (key == "Pss_File:" && rollup >> kb) file = kb / 1024;
    }
    // Of the own part: what malloc hands out now, and what it holds free.
    const struct mallinfo2 heap = mallinfo2();
    char out[240];
    std::snprintf(out, sizeof out,
                  "(own %.1f MB, shared with the X server %.1f MB, library files %.1f MB, proportional; "
                  "heap in use %.1f MB, heap free %.1f MB)",
                  anon, shmem, file, double(heap.uordblks + heap.hblkhd) / (1024 * 1024),
                  double(heap.fordblks) / (1024 * 1024));
    return out;
}

// Synthetic input through the XTEST extension, as another program sends it.
class Input {
public:
    Input() : c_(xcb_connect(nullptr, nullptr)) { root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }
    ~Input() { xcb_disconnect(c_); }
    void key(uint8_t code, bool down) { fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, 0, 0); }
    void areaHotKey() {  // control+shift+A
        key(37, true);
        key(50, true);
        key(38, true);
        key(38, false);
        key(50, false);
        key(37, false);
        xcb_flush(c_);
    }
    void move(int x, int y) { fake(XCB_MOTION_NOTIFY, 0, x, y); }
    void button(bool down) { fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, 0, 0); }
    void flush() { xcb_flush(c_); }

private:
    void fake(uint8_t type, uint8_t detail, int x, int y) {
        xcb_test_fake_input(c_, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? root_ : XCB_NONE,
                            int16_t(x), int16_t(y), 0);
        xcb_flush(c_);
    }
    xcb_connection_t* c_;
    xcb_window_t root_;
};

// Notes when a tray icon is first painted in the tray (the icon's own window,
// embedded by the tray host), in nanoseconds of `clock`.
struct IconShown : QObject {
    QElapsedTimer* clock = nullptr;
    qint64 at = -1;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (at < 0 && event->type() == QEvent::Paint &&
            qstrcmp(watched->metaObject()->className(), "QSystemTrayIconSys") == 0)
            at = clock->nsecsElapsed();
        return false;
    }
};

// From `begin` to the first paint of a tray icon in the tray, in ns; -1 when none came.
qint64 timeToTrayIcon(const std::function<void()>& begin) {
    QElapsedTimer clock;
    IconShown shown;
    shown.clock = &clock;
    qApp->installEventFilter(&shown);
    clock.start();
    begin();
    waitFor([&] { return shown.at >= 0; }, 10000);
    qApp->removeEventFilter(&shown);
    return shown.at;
}

struct App {
    QProcess wm, tray;
    std::unique_ptr<Shell> shell;
    Input input;
    qint64 bareIconNs = -1, shellIconNs = -1;

    App() {
        wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
        waitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000);
        Settings::shared().setOpenEditor(false);
        Settings::shared().setShowThumbnail(true);
        Settings::shared().setPlaySound(false);
        Settings::shared().setCopyToClipboard(false);
        // The start to the tray icon, beside a bare tray icon in the same tray.
        // A first icon shown and taken away again pays what the process pays
        // once for any icon, so that neither of the two measured pays it.
        const auto bareIcon = [] {
            std::unique_ptr<QSystemTrayIcon> bare;
            const qint64 ns = timeToTrayIcon([&] {
                QPixmap picture(22, 22);
                picture.fill(Qt::black);
                bare = std::make_unique<QSystemTrayIcon>(QIcon(picture));
                bare->show();
            });
            bare.reset();
            wait(300);
            return ns;
        };
        bareIcon();
        bareIconNs = bareIcon();
        shellIconNs = timeToTrayIcon([this] { shell = std::make_unique<Shell>(AppDelegate::Runs{}, Library::shared(), Settings::shared()); });
        waitFor([this] { return shell->delegate().isReady(); }, 10000);
    }
    ~App() {
        shell.reset();
        for (QProcess* p : {&tray, &wm}) {
            p->kill();
            p->waitForFinished(2000);
        }
    }

    Capturer& capturer() { return shell->delegate().capturer(); }

    // Hot key to the end of the overlay's first paint, in nanoseconds; the
    // overlay is left open. -1 when it did not open.
    qint64 pressToFirstPaint() {
        QElapsedTimer clock;
        FirstPaint painted;
        painted.clock = &clock;
        qApp->installEventFilter(&painted);
        clock.start();
        input.areaHotKey();
        waitFor([&] { return painted.endedAt >= 0; }, 10000);
        qApp->removeEventFilter(&painted);
        return painted.endedAt;
    }

    void cancel() {
        if (!capturer().overlays().isEmpty()) {
            input.key(9, true);  // Escape
            input.key(9, false);
        }
        waitFor([this] { return !capturer().busy(); }, 5000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // One capture through the whole road, its thumbnail closed at the end.
    bool captureOnce() {
        const qsizetype before = Library::shared().docs().size();
        if (pressToFirstPaint() < 0) return false;
        wait(50);
        input.move(300, 300);
        wait(30);
        input.button(true);
        input.move(700, 600);
        wait(30);
        input.move(900, 700);
        wait(30);
        input.button(false);
        if (!waitFor([&] { return Library::shared().docs().size() > before; }, 10000)) return false;
        waitFor([] { return ThumbnailPanel::current() != nullptr; }, 5000);
        if (ThumbnailPanel::current()) ThumbnailPanel::current()->close(false);
        waitFor([this] { return !capturer().busy(); }, 5000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        wait(100);
        return true;
    }
};

App* app = nullptr;

void BM_HotKeyToOverlay(benchmark::State& state) {
    timeOverlayOpening(state, [] {
        const qint64 ns = app->pressToFirstPaint();
        app->cancel();
        return ns;
    });
}
BENCHMARK(BM_HotKeyToOverlay)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_BareGrab(benchmark::State& state) { grabWholeScreen(state); }
BENCHMARK(BM_BareGrab)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!insideXvfb()) return runOnXvfb(argc, argv);
    const std::string privateHome = usePrivateHome();
    if (privateHome.empty()) return 2;
    const QByteArray home = QByteArray::fromStdString(privateHome);
    // The private home goes once the application has ended, however the run ends.
    struct RemoveHome {
        QByteArray path;
        ~RemoveHome() { QDir(QString::fromLocal8Bit(path)).removeRecursively(); }
    } removeHome{home};

    int rc = 0;
    {
        QApplication qapp(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Pictova"));
        QApplication::setQuitOnLastWindowClosed(false);
        // Fonts are the application's own business at start: not registered here.
        App running;
        app = &running;
        Fonts::registerAll();
        std::printf("start to tray icon: %.1f ms, bare tray icon %.1f ms, ratio %.2f\n", double(running.shellIconNs) / 1e6,
                    double(running.bareIconNs) / 1e6,
                    running.bareIconNs > 0 && running.shellIconNs > 0
                        ? double(running.shellIconNs) / double(running.bareIconNs)
                        : 0.0);
        std::fflush(stdout);
        // Only the start is measured when asked: each start wants a fresh process.
        if (getenv("PICTOVA_BENCH_START_ONLY")) {
            app = nullptr;
            return rc;
        }
        wait(2000);  // the application idles after launch
        std::printf("resident memory, idle after launch: %.1f MB (aim: at or below 45) %s\n", residentMB(),
                    breakdown().c_str());

        // The first press after launch, against a bare grab of the same screen.
        const qint64 first = running.pressToFirstPaint();
        running.cancel();
        QElapsedTimer grabClock;
        grabClock.start();
        qint64 grabNs = 0;
        {  // let go at once: the memory readings below are the application's
            const QImage bare = DisplayServer::shared().grabArea(QRect(0, 0, 2560, 1440), false);
            grabNs = grabClock.nsecsElapsed();
        }
        std::printf("first press after launch: %.1f ms, bare grab %.1f ms, ratio %.2f (aim: at or below 2)\n",
                    double(first) / 1e6, double(grabNs) / 1e6, grabNs > 0 ? double(first) / double(grabNs) : 0.0);

        benchmark::Initialize(&argc, argv);
        TimesReporter reporter(/*skipFailed=*/true);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double overlay = reporter.find("BM_HotKeyToOverlay"), grab = reporter.find("BM_BareGrab");
        if (overlay > 0 && grab > 0)
            std::printf("later presses: ratio hot key to overlay / bare grab: %.2f (aim: at or below 2)\n",
                        overlay / grab);

        double afterOne = 0;
        for (int i = 0; i < 10; ++i) {
            if (!running.captureOnce()) {
                std::fprintf(stderr, "capture %d did not land\n", i + 1);
                rc = 1;
                break;
            }
            if (i == 0) {
                wait(500);
                afterOne = residentMB();
            }
            if (getenv("PICTOVA_BENCH_VERBOSE"))
                std::printf("  after capture %d: %.1f MB %s\n", i + 1, residentMB(), breakdown().c_str());
        }
        wait(1000);
        const double afterTen = residentMB();
        const std::string afterTenParts = breakdown();
        std::printf("resident memory after one capture: %.1f MB, after ten: %.1f MB, growth per capture: %.2f MB\n",
                    afterOne, afterTen, (afterTen - afterOne) / 9.0);
        std::printf("  after ten %s\n", afterTenParts.c_str());
        // Kept overlay windows, kept picture memory and idle worker threads
        // are let go after a minute.
        wait(65000);
        std::printf("resident memory a minute after the tenth capture: %.1f MB %s\n", residentMB(),
                    breakdown().c_str());
        benchmark::Shutdown();
        app = nullptr;
    }
    return rc;
}
