#pragma once
// Driving the real display as a person would: xdotool keys and clicks, a
// short wait that keeps the event loop turning, and screenshots on request.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStringList>
#include <QTest>

#include <cstdlib>

namespace x11drive {

inline void xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 0);
}

inline void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Saves the whole screen as NAME.png when PICTOVA_TEST_SHOTS names a folder.
inline void shot(const QString& name) {
    const QString folder = qEnvironmentVariable("PICTOVA_TEST_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Gives the test a home of its own under /tmp (settings, library, caches
// and the instance socket never touch the user's) and sets up the
// application's names, before the application object exists. The folder made,
// or nothing when it couldn't be made.
inline QByteArray ownHome(const char* name) {
    QByteArray base = QByteArray("/tmp/") + name + "-XXXXXX";
    if (!mkdtemp(base.data())) return {};
    setenv("HOME", base.constData(), 1);
    setenv("XDG_CONFIG_HOME", (base + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (base + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (base + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", base.constData(), 1);
    unsetenv("XDG_PICTURES_DIR");
    return base;
}

}  // namespace x11drive
