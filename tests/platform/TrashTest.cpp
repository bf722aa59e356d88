#include "platform/Trash.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace pictova;

namespace {

bool put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Every entry under `root`, links not followed, as paths relative to it.
QStringList tree(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

bool isLink(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The keys of an info file.
QMap<QString, QString> infoOf(const QString& path) {
    QMap<QString, QString> out;
    const QList<QByteArray> lines = contentOf(path).split('\n');
    if (lines.value(0) != "[Trash Info]") return out;
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) out.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return out;
}

// The home trash never serves another file system in these tests.
QString noVolume(const QString&) { return QString(); }

}  // namespace

class TrashTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString at(const QString& name) const { return dir->filePath(name); }
    QString home() const { return at("data/Trash"); }

private Q_SLOTS:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(at("data")));
        QVERIFY(QDir().mkpath(at("work")));
    }

    // A file and a link land in files/ under their names with info files
    // that name where they were; the link is moved as the link.
    void movesIntoTheHomeTrash() {
        const Trash trash(home(), noVolume);
        const QString name = QString::fromUtf8("r\u00e9sum\u00e9 50% #1.png");
        QVERIFY(put(at("work/" + name), "picture"));
        QVERIFY(put(at("target"), "target"));
        QVERIFY(QFile::link(at("target"), at("work/link")));

        const std::optional<Trash::Item> item = trash.move(at("work/" + name));
        QVERIFY(item);
        QCOMPARE(item->original, QFileInfo(at("work")).canonicalFilePath() + "/" + name);
        QCOMPARE(item->trashed, home() + "/files/" + name);
        QCOMPARE(item->info, home() + "/info/" + name + ".trashinfo");
        QVERIFY(!QFile::exists(at("work/" + name)));
        QCOMPARE(contentOf(item->trashed), QByteArray("picture"));
        const QMap<QString, QString> info = infoOf(item->info);
        QCOMPARE(info.value("Path"), QString::fromLatin1(QFile::encodeName(item->original).toPercentEncoding("/")));
        QVERIFY(info.value("Path").contains("r%C3%A9sum%C3%A9%2050%25%20%231.png"));
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$").match(info.value("DeletionDate")).hasMatch());

        const std::optional<Trash::Item> link = trash.move(at("work/link"));
        QVERIFY(link);
        QVERIFY(isLink(link->trashed));
        QCOMPARE(contentOf(at("target")), QByteArray("target"));
        QVERIFY(QDir(at("work")).isEmpty());
    }

    // A name already in the Trash gets a number before its extension; the
    // earlier entry and its info stay as they were.
    void takenNamesGetANumber() {
        const Trash trash(home(), noVolume);
        QStringList trashed;
        for (const char* folder : {"a", "b", "c"}) {
            QVERIFY(QDir().mkpath(at(folder)));
            QVERIFY(put(at(QString(folder) + "/shot.png"), folder));
            const std::optional<Trash::Item> item = trash.move(at(QString(folder) + "/shot.png"));
            QVERIFY(item);
            trashed << QFileInfo(item->trashed).fileName();
            QVERIFY(infoOf(item->info).value("Path").endsWith(QString(folder) + "/shot.png"));
        }
        QCOMPARE(trashed, (QStringList{"shot.png", "shot (2).png", "shot (3).png"}));
        QCOMPARE(contentOf(home() + "/files/shot.png"), QByteArray("a"));
        QCOMPARE(contentOf(home() + "/files/shot (3).png"), QByteArray("c"));
        // A stray entry in files/ without its info is not overwritten either.
        QVERIFY(put(home() + "/files/note", "stray"));
        QVERIFY(put(at("a/note"), "new"));
        const std::optional<Trash::Item> item = trash.move(at("a/note"));
        QVERIFY(item);
        QCOMPARE(QFileInfo(item->trashed).fileName(), QStringLiteral("note (2)"));
        QCOMPARE(contentOf(home() + "/files/note"), QByteArray("stray"));
        QVERIFY(!QFile::exists(home() + "/info/note.trashinfo"));
    }

    // A Trash that can't be used takes nothing: the file stays, and nothing
    // is made in the working folder or anywhere else.
    void anUnusableTrashTakesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("trash is a file") << "trash file";
        QTest::newRow("files is a file") << "files file";
        QTest::newRow("info is a link") << "info link";
        QTest::newRow("files on another file system") << "files elsewhere";
        QTest::newRow("no home at all") << "no home";
    }
    void anUnusableTrashTakesNothing() {
        QFETCH(QString, kind);
        if (kind == "trash file") {
            QVERIFY(put(home(), "not a folder"));
        } else if (kind == "files file") {
            QVERIFY(QDir().mkpath(home() + "/info"));
            QVERIFY(put(home() + "/files", "not a folder"));
        } else if (kind == "info link") {
            QVERIFY(QDir().mkpath(home() + "/files"));
            QVERIFY(QDir().mkpath(at("elsewhere")));
            QVERIFY(QFile::link(at("elsewhere"), home() + "/info"));
        } else if (kind == "files elsewhere") {
            QVERIFY(QDir().mkpath(home() + "/info"));
            QVERIFY(QFile::link("/proc/self", home() + "/files"));
        }
        const Trash trash(kind == "no home" ? QString() : home(), noVolume);
        QVERIFY(put(at("work/a.png"), "a"));
        const QStringList before = tree(dir->path());
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(at("work")));
        const std::optional<Trash::Item> item = trash.move(at("work/a.png"));
        QVERIFY(QDir::setCurrent(cwd));
        QVERIFY(!item);
        QCOMPARE(contentOf(at("work/a.png")), QByteArray("a"));
        // The two folders the home trash needs may be made; nothing else.
        QStringList after = tree(dir->path());
        after.removeAll("data/Trash/files");
        after.removeAll("data/Trash/info");
        QStringList expected = before;
        expected.removeAll("data/Trash/files");
        expected.removeAll("data/Trash/info");
        QCOMPARE(after, expected);
    }

    // All or none: when a later file can't go, the earlier ones come back
    // and their info files go.
    void moveAllIsAllOrNone() {
        const Trash trash(home(), noVolume);
        QVERIFY(put(at("work/A.json"), "record"));
        QVERIFY(put(at("work/A.png"), "picture"));
        QVERIFY(!trash.moveAll({at("work/A.json"), at("work/A.png"), at("work/A-thumb.png")}));
        QCOMPARE(contentOf(at("work/A.json")), QByteArray("record"));
        QCOMPARE(contentOf(at("work/A.png")), QByteArray("picture"));
        QVERIFY(QDir(home() + "/files").isEmpty());
        QVERIFY(QDir(home() + "/info").isEmpty());

        const std::optional<QList<Trash::Item>> both = trash.moveAll({at("work/A.json"), at("work/A.png")});
        QVERIFY(both);
        QCOMPARE(both->size(), 2);
        QVERIFY(QDir(at("work")).isEmpty());
        QCOMPARE(QDir(home() + "/info").entryList(QDir::Files).size(), 2);
    }

    // Putting back refuses a place that was taken meanwhile.
    void restoreKeepsWhatTookThePlace() {
        const Trash trash(home(), noVolume);
        QVERIFY(put(at("work/a"), "old"));
        const std::optional<Trash::Item> item = trash.move(at("work/a"));
        QVERIFY(item);
        QVERIFY(put(at("work/a"), "new"));
        QVERIFY(!trash.restore(*item));
        QCOMPARE(contentOf(at("work/a")), QByteArray("new"));
        QCOMPARE(contentOf(item->trashed), QByteArray("old"));
        QVERIFY(QFile::remove(at("work/a")));
        QVERIFY(trash.restore(*item));
        QCOMPARE(contentOf(at("work/a")), QByteArray("old"));
        QVERIFY(!QFile::exists(item->info));
    }

    // A file on another file system goes to the trash of that volume's top
    // folder: $topdir/.Trash/$uid under a real sticky .Trash, else
    // $topdir/.Trash-$uid, with its path relative to the top folder; never
    // to the home trash.
    void otherFileSystemsUseTheirOwnTrash_data() {
        QTest::addColumn<QString>("shared");
        QTest::addColumn<QString>("expected");
        const QString uid = QString::number(::geteuid());
        QTest::newRow("no .Trash") << "none" << ".Trash-" + uid;
        QTest::newRow("sticky .Trash") << "sticky" << ".Trash/" + uid;
        QTest::newRow(".Trash without sticky bit") << "plain" << ".Trash-" + uid;
        QTest::newRow(".Trash as a link") << "link" << ".Trash-" + uid;
    }
    void otherFileSystemsUseTheirOwnTrash() {
        QFETCH(QString, shared);
        QFETCH(QString, expected);
        struct stat tmp {}, shm {};
        if (::stat(QFile::encodeName(dir->path()).constData(), &tmp) != 0 || ::stat("/dev/shm", &shm) != 0 ||
            tmp.st_dev == shm.st_dev)
            QSKIP("needs /dev/shm on a file system of its own");
        QTemporaryDir volume(QStringLiteral("/dev/shm/pictova-trash-XXXXXX"));
        QVERIFY(volume.isValid());
        const QString top = QFileInfo(volume.path()).canonicalFilePath();
        if (shared == "sticky" || shared == "plain") {
            QVERIFY(QDir().mkdir(top + "/.Trash"));
            QVERIFY(::chmod(QFile::encodeName(top + "/.Trash").constData(), shared == "sticky" ? 01777 : 0777) == 0);
        } else if (shared == "link") {
            QVERIFY(QDir().mkdir(top + "/real"));
            QVERIFY(::chmod(QFile::encodeName(top + "/real").constData(), 01777) == 0);
            QVERIFY(QFile::link(top + "/real", top + "/.Trash"));
        }
        QVERIFY(QDir().mkpath(top + "/pictures/sub"));
        QVERIFY(put(top + "/pictures/sub/a b.png", "a"));
        const Trash trash(home(), [top](const QString&) { return top; });

        const std::optional<Trash::Item> item = trash.move(top + "/pictures/sub/a b.png");
        QVERIFY(item);
        QCOMPARE(item->trashed, top + "/" + expected + "/files/a b.png");
        QCOMPARE(contentOf(item->trashed), QByteArray("a"));
        QCOMPARE(infoOf(item->info).value("Path"), QStringLiteral("pictures/sub/a%20b.png"));
        QVERIFY(!QFileInfo::exists(home()));
        QVERIFY(QDir(top + "/real").isEmpty() || shared != "link");

        // A volume top folder that has nothing to do with the file is refused.
        QVERIFY(put(top + "/pictures/b.png", "b"));
        const Trash astray(home(), [this](const QString&) { return at("work"); });
        QVERIFY(!astray.move(top + "/pictures/b.png"));
        QVERIFY(QFile::exists(top + "/pictures/b.png"));
    }

    // The home trash is found in the environment at each move: the data
    // folder when it is absolute, else the home folder's.
    void homeTrashFollowsTheEnvironment() {
        const QByteArray data = qgetenv("XDG_DATA_HOME"), homeDir = qgetenv("HOME");
        const Trash trash;
        qputenv("XDG_DATA_HOME", at("data").toUtf8());
        QCOMPARE(trash.homeTrash(), at("data/Trash"));
        qputenv("XDG_DATA_HOME", "relative/data");
        qputenv("HOME", dir->path().toUtf8());
        QCOMPARE(trash.homeTrash(), at(".local/share/Trash"));
        qputenv("HOME", "");
        QCOMPARE(trash.homeTrash(), QString());
        qputenv("XDG_DATA_HOME", data);
        qputenv("HOME", homeDir);
    }
};

QTEST_GUILESS_MAIN(TrashTest)
#include "TrashTest.moc"
