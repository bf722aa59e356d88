#pragma once
// A D-Bus session bus of the test's own, shared with the programs it starts,
// so that the accessibility service they start belongs to this test alone.
// Without dbus-daemon the test runs with no session bus at all.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

class SessionBus {
public:
    SessionBus() {
        bus_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (bus_.waitForStarted())
            while (!address_.contains('\n') && bus_.waitForReadyRead(5000)) address_ += bus_.readAllStandardOutput();
        address_ = address_.trimmed();
        if (!address_.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", address_);
        else qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    ~SessionBus() {
        if (bus_.state() == QProcess::NotRunning) return;
        bus_.terminate();
        if (!bus_.waitForFinished(3000)) bus_.kill();
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool running() const { return !address_.isEmpty(); }

private:
    QProcess bus_;
    QByteArray address_;
};
