#pragma once
// Driving the real display as a person would: xdotool keys and clicks, a
// short wait that keeps the event loop turning, the tray host, windows found
// by name, and screenshots on request.

#include "platform/Fonts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QTest>

#include <cstdlib>
#include <optional>
#include <utility>

namespace x11drive {

// Starts xdotool with a UTF-8 locale of its own, whatever the machine's (none
// at all on a bare system): it reads window names and types text through the
// C library's locale.
inline void startXdotool(QProcess& p, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
}

inline void xdotool(const QStringList& args) {
    QProcess p;
    startXdotool(p, args);
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 0);
}

// What xdotool prints; empty when it fails or finds nothing (a search that
// finds no window ends with an error status).
inline QString xdotoolOutput(const QStringList& args) {
    QProcess p;
    startXdotool(p, args);
    if (!p.waitForFinished(5000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

inline void clickAt(const QPoint& global, int clicks = 1) {
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    spin(150);
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks), QStringLiteral("--delay"),
             QStringLiteral("80"), QStringLiteral("1")});
}

// A left-button drag from one point to another, through a point between.
inline void drag(const QPoint& from, const QPoint& to) {
    const QPoint mid = (from + to) / 2;
    xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
    spin(100);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    xdotool({QStringLiteral("mousemove"), QString::number(mid.x()), QString::number(mid.y())});
    xdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
    spin(100);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

// Starts the trayer tray host along the top right of the screen.
inline void startTray(QProcess& tray) {
    tray.start(QStringLiteral("trayer"),
               {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("28"),
                QStringLiteral("--tint"), QStringLiteral("0xe8e8e8"), QStringLiteral("--transparent"),
                QStringLiteral("true"), QStringLiteral("--alpha"), QStringLiteral("0")});
}

// The windows xdotool finds with these search options (all must hold).
inline QList<quint64> windows(const QStringList& options) {
    QList<quint64> out;
    const QString found = xdotoolOutput(QStringList{QStringLiteral("search"), QStringLiteral("--all")} + options);
    for (const QString& line : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) out.append(line.toULongLong());
    return out;
}

// Where a window lies on the screen (its client area, as the window manager
// placed it); nothing when it is gone.
inline std::optional<QRect> geometry(quint64 window) {
    const QString shell = xdotoolOutput(
        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)});
    int x = 0, y = 0, w = -1, h = -1;
    for (const QString& line : shell.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const int value = line.section(QLatin1Char('='), 1).toInt();
        if (key == QLatin1String("X")) x = value;
        else if (key == QLatin1String("Y")) y = value;
        else if (key == QLatin1String("WIDTH")) w = value;
        else if (key == QLatin1String("HEIGHT")) h = value;
    }
    if (w < 0 || h < 0) return std::nullopt;
    return QRect(x, y, w, h);
}

// Saves the whole screen as NAME.png when PICTOVA_TEST_SHOTS names a folder.
inline void shot(const QString& name) {
    const QString folder = qEnvironmentVariable("PICTOVA_TEST_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A new, empty home folder under /tmp; nothing when it couldn't be made.
inline QByteArray makeHome(const char* name) {
    QByteArray base = QByteArray("/tmp/") + name + "-XXXXXX";
    if (!mkdtemp(base.data())) return {};
    return base;
}

// The variables that give a process a home of its own: settings, library,
// caches and the instance socket all live under it. An empty value means
// the variable is unset.
inline QList<std::pair<QByteArray, QByteArray>> homeVariables(const QByteArray& base) {
    return {{"HOME", base},
            {"XDG_CONFIG_HOME", base + "/config"},
            {"XDG_DATA_HOME", base + "/data"},
            {"XDG_CACHE_HOME", base + "/cache"},
            {"XDG_RUNTIME_DIR", base},
            {"XDG_PICTURES_DIR", {}}};
}

// The environment of this process with the home at `base`, for a program
// the test starts.
inline QProcessEnvironment homeEnvironment(const QByteArray& base) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : homeVariables(base)) {
        if (value.isEmpty()) env.remove(QString::fromLatin1(name));
        else env.insert(QString::fromLatin1(name), QString::fromLocal8Bit(value));
    }
    return env;
}

// Gives the test a home of its own under /tmp (settings, library, caches
// and the instance socket never touch the user's), before the application
// object exists. The folder made, or nothing when it couldn't be made.
inline QByteArray ownHome(const char* name) {
    const QByteArray base = makeHome(name);
    if (base.isEmpty()) return {};
    for (const auto& [variable, value] : homeVariables(base)) {
        if (value.isEmpty()) unsetenv(variable.constData());
        else setenv(variable.constData(), value.constData(), 1);
    }
    return base;
}

// Runs the test object T as the application in a home of its own, named
// after `name`, and removes that home afterwards; the test's exit status.
template <class T>
int runInOwnHome(const char* name, int argc, char** argv) {
    const QByteArray home = ownHome(name);
    if (home.isEmpty()) return 2;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pictova"));
    QApplication::setOrganizationName(QStringLiteral("Pictova"));
    QApplication::setQuitOnLastWindowClosed(false);
    pictova::Fonts::registerAll();
    int rc = 0;
    {
        T test;
        rc = QTest::qExec(&test, argc, argv);
    }
    QDir(QString::fromLocal8Bit(home)).removeRecursively();
    return rc;
}

}  // namespace x11drive
