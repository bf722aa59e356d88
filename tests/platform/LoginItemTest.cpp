/*
 * Checks the desktop entry that starts the program at login: how its Exec value is quoted, and how
 * the entry is written, replaced, read and removed. XDG_CONFIG_HOME points to a temporary folder
 * before the first test, and init() clears the autostart folder there before each one, because
 * they share a single entry path. Quoting is checked by undoing it with a reader of the test's
 * own, so that a path has to come back unchanged from execValue().
 */
#include "platform/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pictova;

namespace {

// Reads an Exec value back the way a desktop environment does: first the
// string escapes of the file, then the quoting of one argument, then "%%".
QString unquoteExec(const QString& value) {
    // The file's escapes and the argument's quoting are two layers, undone in turn, so a backslash
    // in a path takes four in the file: "a\\\\b" becomes "a\\b" here and a\b in the second pass.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == QLatin1Char('s') ? QChar(' ') : next;
        } else {
            unescaped += value[i];
        }
    }
    // The length is checked too, because a lone quote both starts and ends with one.
    if (unescaped.size() < 2 || !unescaped.startsWith(QLatin1Char('"')) || !unescaped.endsWith(QLatin1Char('"')))
        return {};
    const QString inner = unescaped.mid(1, unescaped.size() - 2);
    QString arg;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        // Comes before the tests for special characters, so that an escaped quote, backtick or
        // dollar sign is taken as it is and only a bare one is refused.
        if (inner[i] == QLatin1Char('\\') && i + 1 < inner.size()) {
            arg += inner[++i];
        } else if (inner[i] == QLatin1Char('"') || inner[i] == QLatin1Char('`') || inner[i] == QLatin1Char('$')) {
            return {};  // must be escaped inside a quoted argument
        } else if (inner[i] == QLatin1Char('%')) {
            // A single percent sign would begin a field code that the launcher replaces. 100%%u
            // reads back as 100%u, while 100%u gives nothing and fails the comparison.
            if (i + 1 >= inner.size() || inner[i + 1] != QLatin1Char('%')) return {};
            arg += inner[++i];
        } else {
            arg += inner[i];
        }
    }
    return arg;
}

QString entryText() {
    QFile f(LoginItem::entryPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

class LoginItemTest : public QObject {
    Q_OBJECT

    QTemporaryDir config;

private Q_SLOTS:
    // Has to run before an entry is written, so that entries go to the temporary folder and not to
    // the configuration of whoever runs the tests.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }

    // Clears both forms the path can have: a folder, with whatever is inside, or the plain file
    // that failureIsReported() puts there.
    void init() {
        QDir(config.filePath(QStringLiteral("autostart"))).removeRecursively();
        QFile::remove(config.filePath(QStringLiteral("autostart")));
    }

    // Each row holds something that one of the layers treats specially: the space needs the
    // quotes, the dollar sign and backtick need a backslash, the backslash itself needs both
    // layers, and the percent sign is doubled.
    void execValueSurvivesEveryPath_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << "/usr/bin/pictova";
        QTest::newRow("space") << "/opt/My Apps/pictova";
        QTest::newRow("shell characters") << "/opt/$HOME;`rm -rf`|&<>*?#()'~/pictova";
        QTest::newRow("quote and backslash") << "/opt/a\"b\\c/pictova";
        QTest::newRow("field code") << "/opt/100%u/pictova";
        QTest::newRow("non-ASCII") << "/home/zoë/Programme/pictova";
    }

    void execValueSurvivesEveryPath() {
        QFETCH(QString, program);
        const QString value = LoginItem::execValue(program);
        QVERIFY(!value.isEmpty());
        QCOMPARE(unquoteExec(value), program);
    }

    // The line break row would otherwise put a second Exec line into the entry.
    void execValueRefusesPathsAnEntryCannotHold_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("empty") << "";
        QTest::newRow("relative") << "bin/pictova";
        QTest::newRow("line break") << "/opt/a\nExec=/bin/evil";
        QTest::newRow("tab") << "/opt/a\tb";
    }

    // A refused path gives an empty value, and setEnabled() must then report an error and leave no
    // entry behind.
    void execValueRefusesPathsAnEntryCannotHold() {
        QFETCH(QString, program);
        QVERIFY(LoginItem::execValue(program).isEmpty());
        QString error;
        QVERIFY(!LoginItem::setEnabled(true, program, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(LoginItem::entryPath()));
    }

    // The steps build on each other: no entry, one written, the same one replaced, then removed
    // twice.
    void entryIsWrittenAndRemoved() {
        QCOMPARE(LoginItem::entryPath(), config.filePath(QStringLiteral("autostart/pictova.desktop")));
        QVERIFY(!LoginItem::isEnabled());

        QString error;
        QVERIFY(LoginItem::setEnabled(true, QStringLiteral("/opt/Pictova App/pictova"), &error));
        QVERIFY(LoginItem::isEnabled());
        const QString text = entryText();
        QVERIFY(text.startsWith(QLatin1String("[Desktop Entry]\n")));
        // The line breaks on both sides make sure the whole line matches, not a part of a longer
        // one.
        QVERIFY(text.contains(QLatin1String("\nType=Application\n")));
        QVERIFY(text.contains(QLatin1String("\nName=Pictova\n")));
        QVERIFY(text.contains(QLatin1String("\nExec=\"/opt/Pictova App/pictova\"\n")));

        // Writing again replaces the entry, it does not add to it.
        QVERIFY(LoginItem::setEnabled(true, QStringLiteral("/usr/bin/pictova"), &error));
        QCOMPARE(entryText().count(QLatin1String("[Desktop Entry]")), 1);
        QVERIFY(entryText().contains(QLatin1String("\nExec=\"/usr/bin/pictova\"\n")));

        // Turning off needs no program, so the empty path that is refused when turning on is
        // accepted here.
        QVERIFY(LoginItem::setEnabled(false, QString(), &error));
        QVERIFY(!QFile::exists(LoginItem::entryPath()));
        QVERIFY(!LoginItem::isEnabled());
        QVERIFY(LoginItem::setEnabled(false, QString(), &error));  // already gone
    }

    void entriesThatTurnThemselvesOff_data() {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("hidden") << "Hidden=true" << false;
        QTest::newRow("disabled") << "X-GNOME-Autostart-enabled=false" << false;
        QTest::newRow("shown") << "Hidden=false" << true;
    }

    // Writes the entry by hand, since the file being there is not enough: its contents decide
    // whether it counts as enabled.
    void entriesThatTurnThemselvesOff() {
        QFETCH(QString, extra);
        QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("autostart"))));
        QFile f(LoginItem::entryPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Desktop Entry]\nType=Application\nExec=/usr/bin/pictova\n%1\n").arg(extra).toUtf8());
        // Closing flushes the text to disk before isEnabled() reads the file.
        f.close();
        QTEST(LoginItem::isEnabled(), "enabled");
    }

    void failureIsReported() {
        // A plain file where the autostart folder should be.
        QFile blocker(config.filePath(QStringLiteral("autostart")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString error;
        QVERIFY(!LoginItem::setEnabled(true, QStringLiteral("/usr/bin/pictova"), &error));
        QVERIFY(error.contains(QLatin1String("autostart")));
        QVERIFY(!LoginItem::isEnabled());

        // An entry that is a folder can't be removed as a file.
        QVERIFY(blocker.remove());
        // Puts a folder with something in it at the entry's own path. The plain file had to go
        // first, or mkpath() could not create the folders below it.
        QVERIFY(QDir().mkpath(LoginItem::entryPath() + QStringLiteral("/inside")));
        // The first failure left its text here, which would satisfy the check below on its own.
        error.clear();
        QVERIFY(!LoginItem::setEnabled(false, QString(), &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(LoginItemTest)
#include "LoginItemTest.moc"
