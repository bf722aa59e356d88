// The resident memory of the built application as a person uses it: started
// on its own 2560 x 1440 Xvfb server with openbox and the trayer tray host,
// in a home folder of its own, it shows its tray icon and idles (the
// baseline), then takes N full-screen captures from the hot key, each opening
// its editor, and the editors are closed again one by one with Ctrl+W. What
// the application holds a few seconds after the last editor closed, and a
// minute after it has also finished the captures' background text passes, is
// reported as a ratio to the idle baseline of the same run (aim: at most 1.3).
// PICTOVA_BENCH_CAPTURES sets N (12); PICTOVA_BENCH_PROGRAM names another
// build of the program to measure.

#include "support/BenchSupport.h"
#include "support/Programs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace pictova::bench;

namespace {

// From /proc/PID/status: the resident size and its parts, in MB.
struct Resident {
    double total = 0, anon = 0, shmem = 0, file = 0;
};

Resident residentOf(qint64 pid) {
    Resident r;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        char key[64];
        double kb = 0;
        if (std::sscanf(line.c_str(), "%63s %lf kB", key, &kb) != 2) continue;
        const std::string k(key);
        if (k == "VmRSS:") r.total = kb / 1024;
        else if (k == "RssAnon:") r.anon = kb / 1024;
        else if (k == "RssShmem:") r.shmem = kb / 1024;
        else if (k == "RssFile:") r.file = kb / 1024;
    }
    return r;
}

std::string describe(const Resident& r) {
    char out[200];
    std::snprintf(out, sizeof out, "%.1f MB (own %.1f, shared with the X server %.1f, program and library files %.1f)",
                  r.total, r.anon, r.shmem, r.file);
    return out;
}

class Input {
public:
    Input() : c_(xcb_connect(nullptr, nullptr)) {}
    ~Input() { xcb_disconnect(c_); }
    // Presses the keys in order and lets them go in the reverse order.
    void chord(std::initializer_list<uint8_t> codes) {
        for (uint8_t code : codes) xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        for (auto it = std::rbegin(codes); it != std::rend(codes); ++it)
            xcb_test_fake_input(c_, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c_);
    }

private:
    xcb_connection_t* c_;
};

void runFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QThread::msleep(50);
}

bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(20);
    }
    return true;
}

// The visible top-level windows of the process.
int windowsOf(qint64 pid) {
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                  QString::number(pid), QStringLiteral("--name"), QStringLiteral(".")});
    search.waitForFinished(10000);
    return int(QString::fromUtf8(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

// The processor time the process has used so far, in seconds.
double busyOf(qint64 pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command's name, which is in parentheses: utime
    // and stime are the 12th and 13th of them.
    const size_t after = stat.rfind(')');
    if (after == std::string::npos) return 0;
    std::istringstream fields(stat.substr(after + 1));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
        if (i >= 12) ticks += std::atof(field.c_str());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// Waits until the process has used less than a twentieth of a processor over
// two seconds: its background work (text passes, thumbnails) has ended.
// Answers the seconds waited, or -1 when it was still busy after ms.
double waitUntilQuiet(qint64 pid, int ms) {
    QElapsedTimer t;
    t.start();
    for (double before = busyOf(pid); t.elapsed() < ms;) {
        runFor(2000);
        const double now = busyOf(pid);
        if (now - before < 0.1) return t.elapsed() / 1000.0;
        before = now;
    }
    return -1;
}

int picturesIn(const QString& folder) {
    int n = 0;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files))
        if (!name.contains(QLatin1String("-thumb")) && !name.contains(QLatin1String("-mask-"))) ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (!insideXvfb()) return runOnXvfb(argc, argv);
    const std::string privateHome = usePrivateHome();
    if (privateHome.empty()) return 2;
    const QByteArray home = QByteArray::fromStdString(privateHome);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int count = qEnvironmentVariableIsSet("PICTOVA_BENCH_CAPTURES")
                          ? std::max(1, qEnvironmentVariableIntValue("PICTOVA_BENCH_CAPTURES"))
                          : 12;

    int rc = 0;
    {
        QCoreApplication app(argc, argv);
        const QString program = qEnvironmentVariable(
            "PICTOVA_BENCH_PROGRAM",
            QFileInfo(QCoreApplication::applicationFilePath()).absolutePath() + QStringLiteral("/pictova"));
        const QString library = QString::fromLocal8Bit(home) + QStringLiteral("/Pictures/Pictova");
        QProcess wm, tray, pictova;
        wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
        runFor(1000);
        pictova.setProcessChannelMode(QProcess::ForwardedChannels);
        pictova.start(program, {});
        pictova.waitForStarted(10000);
        const qint64 pid = pictova.processId();
        Input input;
        // Launched once its tray icon shows, and idle once its start-up work is done.
        if (!waitFor([&] { return windowsOf(pid) > 0; }, 60000)) {
            std::fprintf(stderr, "the program showed no tray icon\n");
            rc = 1;
        }
        waitUntilQuiet(pid, 60000);
        const Resident idle = residentOf(pid);
        const int idleWindows = windowsOf(pid);  // the tray icon's
        std::printf("idle after launch: %s\n", describe(idle).c_str());

        for (int i = 0; i < count && rc == 0; ++i) {
            const int before = picturesIn(library), shown = windowsOf(pid);
            input.chord({37, 50, 41});  // Ctrl+Shift+F: capture the full screen
            if (!waitFor([&] { return picturesIn(library) > before && windowsOf(pid) > shown; }, 30000)) {
                std::fprintf(stderr, "capture %d did not open its editor\n", i + 1);
                rc = 1;
            }
            runFor(300);
        }
        const Resident open = residentOf(pid);
        std::printf("%d editors open: %s\n", count, describe(open).c_str());
        for (int left = windowsOf(pid); left > idleWindows && rc == 0; left = windowsOf(pid)) {
            input.chord({37, 25});  // Ctrl+W closes the editor in front
            if (!waitFor([&] { return windowsOf(pid) < left; }, 20000)) {
                std::fprintf(stderr, "an editor did not close\n");
                rc = 1;
            }
        }
        runFor(5000);
        const Resident soon = residentOf(pid);
        std::printf("5 s after the last editor closed: %s, %.2fx idle\n", describe(soon).c_str(),
                    idle.total > 0 ? soon.total / idle.total : 0.0);
        // The text passes of the captures run in the background, one after
        // the other, and may take longer than the editors were open.
        const double quiet = waitUntilQuiet(pid, 600000);
        if (quiet < 0) std::printf("the background work had not ended after 10 minutes\n");
        else std::printf("quiet again %.0f s after the last editor closed\n", 5 + quiet);
        runFor(60000);
        const Resident later = residentOf(pid);
        std::printf("a minute after that: %s, %.2fx idle (aim: at most 1.3)\n", describe(later).c_str(),
                    idle.total > 0 ? later.total / idle.total : 0.0);
        stopAll({&pictova, &tray, &wm});
    }
    QDir(QString::fromLocal8Bit(home)).removeRecursively();
    return rc;
}
