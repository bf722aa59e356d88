#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace pictova;

namespace {

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

}  // namespace

class FilesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString at(const QString& name) const { return dir->filePath(name); }
    QStringList names() const { return QDir(dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name); }

private Q_SLOTS:
    void init() { dir = std::make_unique<QTemporaryDir>(); }

    // A new file, a replaced one (keeping its permissions), and nothing left
    // beside them.
    void writesReplaceInOnePiece() {
        QVERIFY(Files::writeAtomically(at("a.json"), "first"));
        QCOMPARE(contentOf(at("a.json")), QByteArray("first"));
        QVERIFY(QFile::setPermissions(at("a.json"), QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(Files::writeAtomically(at("a.json"), "second"));
        QCOMPARE(contentOf(at("a.json")), QByteArray("second"));
        QCOMPARE(modeOf(at("a.json")) & 0777, mode_t(0600));
        QVERIFY(Files::writeAtomically(at("empty"), QByteArray()));
        QCOMPARE(names(), (QStringList{"a.json", "empty"}));
    }

    // A link planted at the destination is refused: neither the link nor what
    // it points to changes. So is a folder; a failed write leaves nothing.
    void refusesWhatIsNotAPlainFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to a file") << "link";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("folder") << "folder";
        QTest::newRow("missing folder") << "missing";
    }
    void refusesWhatIsNotAPlainFile() {
        QFETCH(QString, kind);
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath("victim");
        QVERIFY(put(victim, "precious"));
        QString target = at("x.png");
        if (kind == "link") QVERIFY(QFile::link(victim, target));
        if (kind == "dangling") QVERIFY(QFile::link(elsewhere.filePath("new"), target));
        if (kind == "folder") QVERIFY(QDir().mkdir(target));
        if (kind == "missing") target = at("no/x.png");
        const QStringList before = names();

        QVERIFY(!Files::writeAtomically(target, "payload"));
        QCOMPARE(contentOf(victim), QByteArray("precious"));
        QVERIFY(!QFile::exists(elsewhere.filePath("new")));
        QCOMPARE(names(), before);
    }

    void readsOnlyPlainFilesInsideTheFolder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("reads");
        QTest::newRow("plain file") << "in/plain" << true;
        QTest::newRow("through a linked folder") << "linked/plain" << true;
        QTest::newRow("link to a file inside") << "in/link-in" << false;
        QTest::newRow("link to a file outside") << "in/link-out" << false;
        QTest::newRow("outside by dot dot") << "in/../outside" << false;
        QTest::newRow("sub folder's file") << "in/sub/deep" << true;
        QTest::newRow("folder") << "in/sub" << false;
        QTest::newRow("pipe") << "in/pipe" << false;
        QTest::newRow("too large") << "in/large" << false;
        QTest::newRow("missing") << "in/missing" << false;
    }
    void readsOnlyPlainFilesInsideTheFolder() {
        QFETCH(QString, name);
        QFETCH(bool, reads);
        QVERIFY(QDir().mkpath(at("in/sub")));
        QVERIFY(put(at("in/plain"), "stamp"));
        QVERIFY(put(at("in/sub/deep"), "stamp"));
        QVERIFY(put(at("outside"), "secret"));
        QVERIFY(put(at("in/large"), QByteArray(101, 'x')));
        QVERIFY(QFile::link(at("in/plain"), at("in/link-in")));
        QVERIFY(QFile::link(at("outside"), at("in/link-out")));
        QVERIFY(QFile::link(at("in"), at("linked")));
        QCOMPARE(::mkfifo(QFile::encodeName(at("in/pipe")).constData(), 0600), 0);

        const QString folder = name.startsWith("linked/") ? at("linked") : at("in");
        const std::optional<QByteArray> bytes = Files::readInside(at(name), folder, 100);
        QCOMPARE(bool(bytes), reads);
        if (reads) QCOMPARE(*bytes, QByteArray("stamp"));
    }
};

QTEST_GUILESS_MAIN(FilesTest)
#include "FilesTest.moc"
