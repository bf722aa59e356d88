// The running application on a 2560 x 1440 screen showing a busy desktop
// picture: from the synthetic press of the full-screen hot key until the
// capture's PNG is complete in the library folder, beside a bare grab of the
// same screen encoded as PNG at Qt's default settings in the same run. Also
// the longest time the main thread was kept from its event loop from the hot
// key until the PNG was in place, and the size of the stored PNG against
// Qt's default encoding of the same picture. Runs on its own Xvfb server (through xvfb-run) with
// openbox and the trayer tray host, in a home folder of its own.

#include "shell/Shell.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "editor/EditorWindows.h"
#include "platform/DisplayServer.h"
#include "platform/Files.h"
#include "platform/Fonts.h"

#include "support/BenchSupport.h"
#include "support/Programs.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSystemTrayIcon>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace pictova;
using namespace pictova::bench;

namespace {

bool waitFor(const std::function<bool()>& done, int ms) { return bench::waitFor(done, ms, 1); }

// A desktop as people have one: windows with title bars, lines of text in
// several sizes, a photograph (smooth shades with grain) and icons.
QImage desktopPicture() {
    QImage picture(2560, 1440, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 2560, 1440);
    sky.setColorAt(0, QColor(40, 70, 120));
    sky.setColorAt(1, QColor(190, 120, 90));
    p.fillRect(picture.rect(), sky);
    QRandomGenerator noise(7);
    const QStringList words = {QStringLiteral("report"), QStringLiteral("quarterly"), QStringLiteral("the"),
                               QStringLiteral("Export"), QStringLiteral("settings"), QStringLiteral("1,284.50"),
                               QStringLiteral("anna@example.com"), QStringLiteral("of"), QStringLiteral("window"),
                               QStringLiteral("Pictures"), QStringLiteral("and"), QStringLiteral("2026-11-12")};
    const QList<QRect> windows = {QRect(60, 80, 1300, 1250), QRect(1420, 80, 1080, 620), QRect(1420, 760, 1080, 600)};
    for (int w = 0; w < windows.size(); ++w) {
        const QRect r = windows[w];
        p.fillRect(r, Qt::white);
        p.fillRect(QRect(r.topLeft(), QSize(r.width(), 36)), QColor(230, 232, 236));
        p.setFont(QFont(QStringLiteral("Inter"), 11, QFont::DemiBold));
        p.setPen(QColor(40, 40, 40));
        p.drawText(r.adjusted(14, 8, 0, 0), QStringLiteral("Window %1 — Documents").arg(w + 1));
        if (w == 1) {  // a photograph
            const QRect photo = r.adjusted(20, 56, -20, -20);
            QImage shot(photo.size(), QImage::Format_RGB32);
            for (int y = 0; y < shot.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(shot.scanLine(y));
                for (int x = 0; x < shot.width(); ++x) {
                    const int grain = int(noise.bounded(18));
                    line[x] = qRgb(std::min(255, 60 + x / 6 + grain), std::min(255, 90 + y / 4 + grain),
                                   std::min(255, 140 + (x + y) / 16 + grain));
                }
            }
            p.drawImage(photo.topLeft(), shot);
            continue;
        }
        int y = r.top() + 70;
        for (int line = 0; y < r.bottom() - 30; ++line) {
            const int size = line % 9 == 0 ? 16 : 10;
            p.setFont(QFont(QStringLiteral("Inter"), size, size > 10 ? QFont::Bold : QFont::Normal));
            QString text;
            while (text.size() < (r.width() - 60) / (size * 0.6))
                text += words[int(noise.bounded(int(words.size())))] + QLatin1Char(' ');
            p.setPen(line % 7 == 3 ? QColor(20, 90, 200) : QColor(30, 30, 30));
            p.drawText(QPoint(r.left() + 24, y), text);
            if (line % 11 == 5) {
                for (int i = 0; i < 8; ++i)
                    p.fillRect(QRect(r.left() + 24 + i * 52, y + 10, 40, 40),
                               QColor::fromHsv((i * 45 + line * 10) % 360, 160, 220));
                y += 50;
            }
            y += size * 2 + 4;
        }
    }
    return picture;
}

// Run as its own process (so the application doesn't hide it while it
// captures): shows the picture over the whole screen until it is ended.
int showDesktop(int argc, char** argv, const char* path) {
    QApplication app(argc, argv);
    QLabel label;
    label.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    label.setPixmap(QPixmap::fromImage(QImage(QString::fromLocal8Bit(path))));
    label.setGeometry(0, 0, 2560, 1440);
    label.show();
    return app.exec();
}

class Input {
public:
    Input() : c_(xcb_connect(nullptr, nullptr)) {}
    ~Input() { xcb_disconnect(c_); }
    void screenHotKey() {  // control+shift+F
        for (uint8_t code : {37, 50, 41}) fake(XCB_KEY_PRESS, code);
        for (uint8_t code : {41, 50, 37}) fake(XCB_KEY_RELEASE, code);
        xcb_flush(c_);
    }

private:
    void fake(uint8_t type, uint8_t code) {
        xcb_test_fake_input(c_, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    xcb_connection_t* c_;
};

qint64 steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The gaps between the turns of the event loop while it runs, on the steady
// clock: the longest stretch before a moment for which the main thread was
// kept from its loop.
class Stalls : public QObject {
public:
    Stalls() {
        timer_.setInterval(1);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = steadyNow();
            gaps_.append({last_, now});
            last_ = now;
        });
    }
    void start() {
        gaps_.clear();
        last_ = steadyNow();
        timer_.start();
    }
    // The longest gap, in milliseconds, counting only its part before `until`.
    qint64 stop(qint64 until) {
        timer_.stop();
        gaps_.append({last_, steadyNow()});
        qint64 longest = 0;
        for (const auto& [from, to] : gaps_)
            if (from < until) longest = std::max(longest, std::min(to, until) - from);
        return longest / 1000000;
    }

private:
    QTimer timer_;
    qint64 last_ = 0;
    QList<std::pair<qint64, qint64>> gaps_;
};

// Notes, on a thread of its own, when a capture's picture file is put in
// place in the folder (renamed there whole): the main thread may be busy then.
class PictureWatch {
public:
    explicit PictureWatch(const QString& folder) {
        fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (fd_ >= 0) inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CLOSE_WRITE);
        thread_ = std::thread([this] { run(); });
    }
    ~PictureWatch() {
        stop_ = true;
        thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    // Nanoseconds on the steady clock when the last picture landed; 0 until then.
    qint64 landed() const { return landed_; }

private:
    void run() {
        alignas(inotify_event) char buffer[8192];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (fd_ < 0 || ::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                const QString name = e->len ? QString::fromLocal8Bit(e->name) : QString();
                if (name.size() == 40 && name.endsWith(QLatin1String(".png")))  // ID.png, nothing else
                    landed_ = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count();
                at += qsizetype(sizeof(inotify_event) + e->len);
            }
        }
    }
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<qint64> landed_{0};
    std::thread thread_;
};

struct App {
    QProcess wm, tray;
    std::unique_ptr<Shell> shell;
    Input input;
    qint64 longestStall = 0;
    QString lastPicture;

    App() {
        wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
        waitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000);
        Settings::shared().setPlaySound(false);
        shell = std::make_unique<Shell>(AppDelegate::Runs{}, Library::shared(), Settings::shared());
        waitFor([this] { return shell->delegate().isReady(); }, 10000);
    }
    ~App() {
        shell.reset();
        for (QProcess* p : {&tray, &wm}) {
            p->kill();
            p->waitForFinished(2000);
        }
    }

    // Hot key until the new capture's picture file is in place, in
    // nanoseconds; the editor it opens is closed again. -1 when none came.
    qint64 captureOnce() {
        Library& library = Library::shared();
        const qsizetype before = library.docs().size();
        PictureWatch watch(library.folder());
        Stalls stalls;
        stalls.start();
        const qint64 pressed = steadyNow();
        input.screenHotKey();
        if (!waitFor([&] { return library.docs().size() > before && watch.landed() > 0; }, 20000)) return -1;
        lastPicture = library.folder() + QLatin1Char('/') + uuidText(library.docs().first().id) + QStringLiteral(".png");
        const qint64 ns = watch.landed() - pressed;
        // From the press until the PNG is in place; the editor opening after
        // it is not counted.
        longestStall = std::max(longestStall, stalls.stop(watch.landed()));
        waitFor([this] { return !shell->editors().open().isEmpty(); }, 5000);
        shell->editors().closeAll();
        waitFor([this] { return shell->editors().open().isEmpty(); }, 5000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (qEnvironmentVariableIsSet("PICTOVA_BENCH_SETTLE")) waitFor([] { return false; }, 3000);
        return ns;
    }
};

App* app = nullptr;
QString scratch;

void BM_HotKeyToPng(benchmark::State& state) {
    for (auto _ : state) {
        const qint64 ns = app->captureOnce();
        if (ns < 0) {
            state.SkipWithError("the capture did not land");
            return;
        }
        state.SetIterationTime(double(ns) / 1e9);
    }
}
BENCHMARK(BM_HotKeyToPng)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The reference: the screen read and written as PNG with Qt's defaults.
void BM_BareGrabAndEncode(benchmark::State& state) {
    DisplayServer& server = DisplayServer::shared();
    const QString path = scratch + QStringLiteral("/bare.png");
    for (auto _ : state) {
        const QImage picture = server.grabArea(QRect(0, 0, 2560, 1440), false);
        QImageWriter writer(path, "png");
        if (picture.isNull() || !writer.write(picture)) state.SkipWithError("the screen could not be read or written");
    }
}
BENCHMARK(BM_BareGrabAndEncode)->Iterations(10)->Unit(benchmark::kMillisecond);

// The pieces of the road, for finding where its time goes.
void BM_Grab(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(DisplayServer::shared().grabArea(QRect(0, 0, 2560, 1440), false));
}
BENCHMARK(BM_Grab)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_EncodeCapture(benchmark::State& state) {
    const QImage picture = DisplayServer::shared()
                               .grabArea(QRect(0, 0, 2560, 1440), false)
                               .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    for (auto _ : state) benchmark::DoNotOptimize(Files::encodePng(picture));
}
BENCHMARK(BM_EncodeCapture)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_WriteInPlace(benchmark::State& state) {
    const QByteArray bytes(1600 * 1024, 'x');
    for (auto _ : state) Files::writeAtomically(scratch + QStringLiteral("/written.png"), bytes);
}
BENCHMARK(BM_WriteInPlace)->Iterations(10)->Unit(benchmark::kMillisecond);

qint64 defaultPngSize(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(picture);
    return bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--show") == 0) return showDesktop(argc, argv, argv[2]);
    if (!insideXvfb()) return runOnXvfb(argc, argv);
    const std::string privateHome = usePrivateHome();
    if (privateHome.empty()) return 2;
    const QByteArray home = QByteArray::fromStdString(privateHome);
    scratch = QString::fromLocal8Bit(home);

    int rc = 0;
    {
        QApplication qapp(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Pictova"));
        QApplication::setQuitOnLastWindowClosed(false);
        Fonts::registerAll();
        const QString desktop = scratch + QStringLiteral("/desktop.png");
        desktopPicture().save(desktop);
        QProcess shown;
        shown.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--show"), desktop});
        App running;
        app = &running;
        // The picture is on screen once the screen is no longer the plain root.
        waitFor([] {
            const QImage s = DisplayServer::shared().grabArea(QRect(0, 0, 2560, 1440), false);
            return !s.isNull() && s.pixelColor(2000, 300) != s.pixelColor(5, 5);
        }, 20000);
        waitFor([] { return false; }, 2000);  // the application idles after launch

        benchmark::Initialize(&argc, argv);
        TimesReporter reporter(/*skipFailed=*/true);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double road = reporter.find("BM_HotKeyToPng"), bare = reporter.find("BM_BareGrabAndEncode");
        if (road > 0 && bare > 0) {
            std::printf("hot key to PNG complete / bare grab and default encode: %.2f (%.1f ms / %.1f ms)\n",
                        road / bare, road, bare);
            std::printf("longest main-thread stall from the hot key until the PNG was in place: %lld ms\n",
                        qint64(running.longestStall));
            const QImage stored(running.lastPicture);
            const qint64 ours = QFile(running.lastPicture).size(), plain = defaultPngSize(stored);
            std::printf("stored PNG %.1f KB, Qt's default encoding %.1f KB: %.3fx (aim: at most 1.15)\n",
                        double(ours) / 1024, double(plain) / 1024, plain > 0 ? double(ours) / double(plain) : 0.0);
        } else {
            rc = 1;
        }
        benchmark::Shutdown();
        app = nullptr;
        shown.kill();
        shown.waitForFinished(2000);
    }
    QDir(scratch).removeRecursively();
    return rc;
}
