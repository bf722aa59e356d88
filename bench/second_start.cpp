// A second start of the built application while the first one runs (on its
// own Xvfb server with openbox and the trayer tray host, in a home folder of
// its own): from starting the program until it has handed over to the
// running one and ended, beside a bare process start (/bin/true) in the same
// run. PICTOVA_BENCH_PROGRAM names another build of the program to measure.

#include "support/BenchSupport.h"
#include "support/Programs.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace pictova::bench;

namespace {

QString program;

// Starts the program with no arguments and waits for it: its exit status, or
// -1 when it could not be started or did not end normally.
int runOnce(const QByteArray& path) {
    char* argv[] = {const_cast<char*>(path.constData()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.constData(), nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void timeStarts(benchmark::State& state, const QByteArray& path) {
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const int rc = runOnce(path);
        const auto end = std::chrono::steady_clock::now();
        if (rc != 0) {
            state.SkipWithError("the program did not end with 0");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
}

void BM_SecondStart(benchmark::State& state) { timeStarts(state, QFile::encodeName(program)); }
BENCHMARK(BM_SecondStart)->UseManualTime()->Iterations(25)->Unit(benchmark::kMillisecond);

void BM_BareStart(benchmark::State& state) { timeStarts(state, QByteArrayLiteral("/bin/true")); }
BENCHMARK(BM_BareStart)->UseManualTime()->Iterations(25)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!insideXvfb()) return runOnXvfb(argc, argv);
    const std::string privateHome = usePrivateHome();
    if (privateHome.empty()) return 2;
    const QByteArray home = QByteArray::fromStdString(privateHome);

    int rc = 0;
    {
        QCoreApplication app(argc, argv);
        program = qEnvironmentVariable("PICTOVA_BENCH_PROGRAM",
                                       QFileInfo(QCoreApplication::applicationFilePath()).absolutePath() +
                                           QStringLiteral("/pictova"));
        QProcess wm, tray, first;
        wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(program, {});
        first.waitForStarted(10000);
        // Running once a second start is answered.
        QElapsedTimer waited;
        waited.start();
        bool ready = false;
        while (!ready && waited.elapsed() < 60000 && first.state() == QProcess::Running) {
            first.waitForFinished(200);
            ready = first.state() == QProcess::Running && runOnce(QFile::encodeName(program)) == 0;
        }
        if (!ready) {
            std::fprintf(stderr, "the first instance of %s did not come up\n", qPrintable(program));
            rc = 1;
        } else {
            benchmark::Initialize(&argc, argv);
            TimesReporter reporter(/*skipFailed=*/true);
            benchmark::RunSpecifiedBenchmarks(&reporter);
            const double second = reporter.find("BM_SecondStart"), bare = reporter.find("BM_BareStart");
            if (second > 0 && bare > 0)
                std::printf("second start / bare process start: %.2f (%.1f ms / %.2f ms)\n", second / bare,
                            second, bare);
            else
                rc = 1;
            benchmark::Shutdown();
        }
        stopAll({&first, &tray, &wm});
    }
    QDir(QString::fromLocal8Bit(home)).removeRecursively();
    return rc;
}
