/*
 * Checks that TempFolder hands out real folders with mode 0700 and returns the same folder when
 * asked again. Most checks pass a fresh temporary parent to rootIn or subfolderIn, put something
 * in the way where needed, and then read the result's mode from the file system. The last test
 * calls root instead, which picks the parent from the environment, so it changes a variable of the
 * whole process and removes it at the end.
 */
#include "platform/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace pictova;

namespace {

// Uses lstat, so a link is reported as a link and not as the folder it points to. A missing path
// gives 0, which is no file type, so privateFolder turns it down.
mode_t modeOf(const QString& path) {
    struct stat st{};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode;
}

// The mask covers the setuid, setgid and sticky bits too, so the mode must be exactly 0700; 01700
// would fail.
bool privateFolder(const QString& path) {
    const mode_t m = modeOf(path);
    return S_ISDIR(m) && (m & 07777) == 0700;
}

}  // namespace

class TempFolderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void freshFolderIsPrivate_data() {
        QTest::addColumn<bool>("runtime");
        QTest::addColumn<QString>("name");
        QTest::newRow("runtime folder") << true << QStringLiteral("pictova");
        // Outside a runtime folder the name carries the effective user id, so user 1000 gets
        // "pictova-1000" and users sharing one temp folder don't collide.
        QTest::newRow("temp folder") << false << QStringLiteral("pictova-%1").arg(::geteuid());
    }

    void freshFolderIsPrivate() {
        QFETCH(bool, runtime);
        QFETCH(QString, name);
        QTemporaryDir parent;
        const auto root = TempFolder::rootIn(parent.path(), runtime);
        QVERIFY(root);
        QCOMPARE(*root, parent.filePath(name));
        QVERIFY(privateFolder(*root));
        QCOMPARE(TempFolder::rootIn(parent.path(), runtime), root);  // reused
    }

    void anOpenFolderOfOursIsClosed() {
        QTemporaryDir parent;
        const QString fixed = parent.filePath(QStringLiteral("pictova"));
        QVERIFY(QDir().mkdir(fixed));
        // mkdir's mode is cut down by the umask, so chmod makes sure the folder really starts open
        // to everyone. rootIn must then keep the folder and tighten it, not choose another name.
        QVERIFY(::chmod(QFile::encodeName(fixed).constData(), 0777) == 0);
        QCOMPARE(TempFolder::rootIn(parent.path(), true), std::optional<QString>(fixed));
        QVERIFY(privateFolder(fixed));
    }

    void plantedEntriesAreNeverUsed_data() {
        QTest::addColumn<QString>("planted");
        QTest::newRow("link to a folder") << "link";
        QTest::newRow("plain file") << "file";
        QTest::newRow("dangling link") << "dangling";
    }

    void plantedEntriesAreNeverUsed() {
        QFETCH(QString, planted);
        QTemporaryDir parent;
        QTemporaryDir elsewhere;
        // QTemporaryDir creates its folder with mode 0700, the very mode rootIn sets. Starting
        // from 0755 makes a chmod that went through the link show up in the check below.
        QVERIFY(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0755) == 0);
        const QString fixed = parent.filePath(QStringLiteral("pictova"));
        if (planted == QLatin1String("link")) QVERIFY(QFile::link(elsewhere.path(), fixed));
        // The target doesn't exist, so a check that follows links, such as QFile::exists, would
        // call this name free.
        if (planted == QLatin1String("dangling")) QVERIFY(QFile::link(parent.filePath(QStringLiteral("nothing")), fixed));
        if (planted == QLatin1String("file")) {
            QFile f(fixed);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }

        const auto root = TempFolder::rootIn(parent.path(), true);
        QVERIFY(root);
        QVERIFY(*root != fixed);
        // The fallback is the taken name plus a dash and a further part, in the same parent.
        QVERIFY(root->startsWith(fixed + QLatin1Char('-')));
        QVERIFY(privateFolder(*root));
        // The planted entry and what it points at are left alone.
        QCOMPARE(modeOf(elsewhere.path()) & 07777, mode_t(0755));
        QVERIFY(QDir(elsewhere.path()).isEmpty());
        // The same fallback serves later calls.
        QCOMPARE(TempFolder::rootIn(parent.path(), true), root);
    }

    void subfolders() {
        QTemporaryDir parent;
        const auto made = TempFolder::subfolderIn(parent.path(), QStringLiteral("Pictova-ABC"));
        QVERIFY(made);
        QVERIFY(privateFolder(*made));
        QCOMPARE(TempFolder::subfolderIn(parent.path(), QStringLiteral("Pictova-ABC")), made);

        // None of these names a direct child: "" and "." mean the parent itself, ".." the folder
        // above, and the others contain a slash. Each must give no folder.
        for (const char* bad : {"", ".", "..", "a/b", "../x"})
            QVERIFY2(!TempFolder::subfolderIn(parent.path(), QString::fromLatin1(bad)), bad);

        QTemporaryDir elsewhere;
        QVERIFY(QFile::link(elsewhere.path(), parent.filePath(QStringLiteral("linked"))));
        // Unlike rootIn, subfolderIn has no fallback name: a link in the way means no result.
        QVERIFY(!TempFolder::subfolderIn(parent.path(), QStringLiteral("linked")));
    }

    void rootPrefersAPrivateRuntimeFolder() {
        QTemporaryDir runtime;
        QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), 0700) == 0);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        QCOMPARE(TempFolder::root(), std::optional<QString>(runtime.filePath(QStringLiteral("pictova"))));

        // A runtime folder open to others is not trusted.
        QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), 0777) == 0);
        // The variable still names the same folder and only its mode has changed, so root must
        // look at the mode on each call.
        const auto root = TempFolder::root();
        QVERIFY(root);
        QVERIFY(root->startsWith(QDir::tempPath()));
        QVERIFY(privateFolder(*root));
        // Removed before the temporary folder goes, so that nothing later in the process is
        // pointed at a deleted path.
        qunsetenv("XDG_RUNTIME_DIR");
    }
};

QTEST_GUILESS_MAIN(TempFolderTest)
#include "TempFolderTest.moc"
