/*
 * Checks how files and web addresses are handed to the desktop's opener and when a failure is
 * reported. A test writes its xdg-open script, calls Opener::open() and runs the event loop until
 * the application has no process left. It then looks at the argument the script wrote down, the
 * number of failure calls, or both. The script and its record lie in one temporary folder shared
 * by all tests, so init() deletes the old record first.
 */
#include "platform/Opener.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace pictova;

// The desktop's opener is a script of the test's own, first on the search
// path: it writes down what it was given and ends with the exit code asked.
class OpenerTest : public QObject {
    Q_OBJECT

    QTemporaryDir bin;
    // The search path as it was before the tests, put back by cleanupTestCase().
    QByteArray path;

    // The record is written by printf with '%s', without a line break at the end, so given() can
    // be compared byte for byte. The file is closed before it is run, as Linux won't execute a
    // file that is still open for writing.
    bool fakeOpener(int exitCode) {
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        script.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/given\"\nexit " + QByteArray::number(exitCode) + "\n");
        script.close();
        return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QByteArray given() const {
        QFile f(bin.filePath(QStringLiteral("given")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Sees only processes that are children of the application object. With another parent, the
    // waits below would end at once, before the script had written anything.
    static bool openersRunning() { return !QCoreApplication::instance()->findChildren<QProcess*>().isEmpty(); }

private Q_SLOTS:
    void initTestCase() {
        path = qgetenv("PATH");
        // The old path stays behind the new folder because the script itself needs dirname from
        // it.
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
    }
    void cleanupTestCase() { qputenv("PATH", path); }
    void init() { QFile::remove(bin.filePath(QStringLiteral("given"))); }

    // xdg-open's own codes: 0 opened, 3 no application for it, 4 it failed.
    void failureIsToldOnlyWhenNothingOpened_data() {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("failed");
        QTest::newRow("opened") << 0 << false;
        QTest::newRow("nothing to open it with") << 3 << true;
        QTest::newRow("the opening failed") << 4 << true;
    }
    void failureIsToldOnlyWhenNothingOpened() {
        QFETCH(int, exitCode);
        QFETCH(bool, failed);
        QVERIFY(fakeOpener(exitCode));
        QObject context;
        int failures = 0;
        // Spaces, a semicolon and quotes would be split or changed if the name went through a
        // shell. The file need not exist, as the script only notes its argument.
        const QString file = bin.filePath(QStringLiteral("a picture; with 'quotes'.png"));
        Opener::open(QUrl::fromLocalFile(file), &context, [&] { ++failures; });
        QTRY_VERIFY_WITH_TIMEOUT(!openersRunning(), 30000);
        // A local file arrives as a plain path, not as a file: address.
        QCOMPARE(QString::fromUtf8(given()), file);
        QCOMPARE(failures, failed ? 1 : 0);
        QVERIFY(Opener::failureMessage(QStringLiteral("x.png")).contains(QStringLiteral("Could not open x.png")));
    }

    void webPagesGoAsTheirAddress() {
        QVERIFY(fakeOpener(0));
        QObject context;
        Opener::open(QUrl(QStringLiteral("https://example.com/guides?a=b c")), &context, [] {});
        QTRY_VERIFY_WITH_TIMEOUT(!openersRunning(), 30000);
        QCOMPARE(given(), QByteArray("https://example.com/guides?a=b%20c"));
    }

    // The context is destroyed before the event loop runs again, so the exit code 3 arrives when
    // nobody is left to tell. The record shows that the opener ran all the same.
    void nothingIsToldOnceTheContextIsGone() {
        QVERIFY(fakeOpener(3));
        int failures = 0;
        {
            QObject context;
            Opener::open(QUrl::fromLocalFile(bin.filePath(QStringLiteral("x.png"))), &context, [&] { ++failures; });
        }
        QTRY_VERIFY_WITH_TIMEOUT(!openersRunning(), 30000);
        QVERIFY(!given().isEmpty());
        QCOMPARE(failures, 0);
    }

    void anOpenerThatCannotStartIsAFailure() {
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The script exists and may be executed, but its interpreter does not exist, so the
        // process fails to start and there is no exit code to go by.
        script.write("#!/nonexistent/interpreter\nexit 0\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QObject context;
        int failures = 0;
        Opener::open(QUrl::fromLocalFile(bin.filePath(QStringLiteral("x.png"))), &context, [&] { ++failures; });
        QTRY_COMPARE_WITH_TIMEOUT(failures, 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!openersRunning(), 30000);
        // Counted again once the processes are gone, so that a second report of the same failure
        // would show.
        QCOMPARE(failures, 1);
    }
};

QTEST_GUILESS_MAIN(OpenerTest)
#include "OpenerTest.moc"
