#pragma once
// Runs the current test function, with the current data row, once more in a
// child process of the same test program, for checks whose outcome is the
// end of the process (a part that refuses to be made). The test function
// asks inChild() which side it runs on: the child does the deed, the parent
// checks how the child ended.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <sys/resource.h>

namespace pictova::testing {

inline constexpr char kChildVariable[] = "PICTOVA_TEST_CHILD";

// True in the child process. The child writes its messages (a fatal one
// included) straight to its standard error, not to the test log.
inline bool inChild() {
    static const bool child = [] {
        if (!qEnvironmentVariableIsSet(kChildVariable)) return false;
        qInstallMessageHandler(nullptr);
        return true;
    }();
    return child;
}

// How the child ended.
struct ChildEnd {
    bool crashed = false;  // ended by a signal (qFatal aborts)
    int exitCode = 0;
    QString errors;  // its standard error
    QString output;  // its standard output (the test log)
};

// Runs the current test function and data row in a child and waits for it to end.
inline ChildEnd runInChild() {
    QString selected = QString::fromLatin1(QTest::currentTestFunction());
    const char* tag = QTest::currentDataTag();
    if (tag && *tag) selected += QLatin1Char(':') + QString::fromUtf8(tag);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // An abort leaves no core file behind.
    child.setChildProcessModifier([] {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    });
    child.start(QCoreApplication::applicationFilePath(), {selected});
    child.waitForFinished(-1);
    ChildEnd end;
    end.crashed = child.exitStatus() == QProcess::CrashExit;
    end.exitCode = child.exitCode();
    end.errors = QString::fromLocal8Bit(child.readAllStandardError());
    end.output = QString::fromLocal8Bit(child.readAllStandardOutput());
    return end;
}

// In the parent: checks that the child was stopped and named `part` and
// `member` as it went.
inline void expectRefused(const QString& part, const QString& member) {
    const ChildEnd end = runInChild();
    QVERIFY2(end.crashed, qPrintable(QStringLiteral("the child ended with %1 instead of stopping:\n%2%3")
                                         .arg(end.exitCode)
                                         .arg(end.output, end.errors)));
    const QString expected = part + QStringLiteral(" was made without ") + member;
    QVERIFY2(end.errors.contains(expected), qPrintable(QStringLiteral("expected \"%1\" in:\n%2").arg(expected, end.errors)));
}

}  // namespace pictova::testing
