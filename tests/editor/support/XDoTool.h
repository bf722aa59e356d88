#pragma once
// Real X input for the editor's display tests.

#include <QProcess>
#include <QStringList>
#include <QTest>

namespace pictova::testing {

// Runs xdotool without blocking the event loop (the windows keep answering),
// then gives them a moment to take the input in.
inline bool xdotool(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), args);
    if (!process.waitForStarted(5000)) return false;
    while (process.state() != QProcess::NotRunning) QTest::qWait(10);
    QTest::qWait(80);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace pictova::testing
