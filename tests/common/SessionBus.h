#pragma once
// A desktop session of the test's own: a D-Bus session bus shared with the
// programs the test starts, and a private runtime folder (mode 0700) that the
// bus and everything it activates use. The accessibility bus that the session
// bus starts on demand keeps its socket in that runtime folder, so two tests,
// or a test and what an earlier one left behind, never meet on one
// accessibility bus. Without dbus-daemon the test runs with no session bus.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class SessionBus {
public:
    SessionBus() {
        if (runtime_.isValid()) {
            QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
        }
        // Clients find the accessibility bus through the session bus, not
        // through an address left in the environment by whoever started us.
        qunsetenv("AT_SPI_BUS_ADDRESS");
        bus_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (bus_.waitForStarted())
            while (!address_.contains('\n') && bus_.waitForReadyRead(30000)) address_ += bus_.readAllStandardOutput();
        address_ = address_.trimmed();
        if (!address_.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", address_);
        else qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    ~SessionBus() {
        if (bus_.state() == QProcess::NotRunning) return;
        bus_.terminate();
        if (!bus_.waitForFinished(10000)) bus_.kill();
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool running() const { return !address_.isEmpty(); }
    QString runtimeFolder() const { return runtime_.path(); }

private:
    QTemporaryDir runtime_{QDir::tempPath() + QStringLiteral("/pictova-session-XXXXXX")};
    QProcess bus_;
    QByteArray address_;
};
