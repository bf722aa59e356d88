// The files a documentation run reads and writes: recipes are read only as
// regular files of their folder within a size limit, and pictures and the
// manifest are written only as regular files, never through a link.

#include "automation/RecipeRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace pictova;

namespace {

// WriteOnly empties an existing file, so a second put replaces the content. False means the open
// failed or fewer bytes were taken than given.
bool put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that can't be opened gives a marker text instead of an empty array, so a comparison can't
// mistake it for an empty file.
QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// lstat looks at the entry itself, so a link whose target is missing still counts. A path that
// doesn't exist gives false.
bool isLink(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Asks for the type without opening the entry, since opening a pipe that has no writer could block
// the test.
bool isFifo(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// A successful read becomes the empty string, which is how the error columns below spell success.
QString errorOf(const std::variant<QByteArray, RecipeError>& read) {
    const RecipeError* error = std::get_if<RecipeError>(&read);
    return error ? error->description : QString();
}

}  // namespace

class RecipeFilesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString at(const QString& name) const { return dir->filePath(name); }
    QString recipes() const { return at("recipes"); }

private Q_SLOTS:
    // QtTest calls this before each test function and each data row, so every row starts with an
    // empty recipes folder. Assigning the new pointer destroys the previous QTemporaryDir, which
    // removes its files.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(recipes()));
    }

    // What a recipe file may be. Each refusal comes at once, whatever the
    // file holds or would pour out.
    void readsOnlyRegularFilesOfTheFolder_data() {
        // Each kind must match a branch of the test function word for word; a kind without a
        // branch would leave nothing at the path.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");  // empty: read
        QTest::newRow("plain") << "plain" << "";
        QTest::newRow("link inside the folder") << "inner link" << "";
        QTest::newRow("exactly the limit") << "at limit" << "";
        QTest::newRow("pipe") << "fifo" << "not a regular file";
        QTest::newRow("endless device") << "zero" << "not a regular file";
        QTest::newRow("folder") << "folder" << "not a regular file";
        QTest::newRow("socket") << "socket" << "not a regular file";
        QTest::newRow("link out of the folder") << "outer link" << "the file links out of its folder";
        QTest::newRow("too large") << "large" << "the file is larger than 1 MiB";
    }
    void readsOnlyRegularFilesOfTheFolder() {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        const QString path = recipes() + "/r.json";
        const QByteArray recipe = "{\"route\": \"#/\"}";
        QByteArray expected = recipe;
        if (kind == "plain") {
            QVERIFY(put(path, recipe));
        } else if (kind == "inner link") {
            // The target lies in the recipes folder too, so following the link never leaves it.
            QVERIFY(put(recipes() + "/_shared.json", recipe));
            QVERIFY(QFile::link(recipes() + "/_shared.json", path));
        } else if (kind == "at limit") {
            // Spaces are no valid JSON, so this also shows that reading checks the size and file
            // type but not the syntax.
            expected = QByteArray(RecipeRunner::kMaxRecipeBytes, ' ');
            QVERIFY(put(path, expected));
        } else if (kind == "fifo") {
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (kind == "zero") {
            // This link leaves the folder as well, yet the table expects "not a regular file": the
            // type is reported ahead of the place.
            QVERIFY(QFile::link("/dev/zero", path));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == "socket") {
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            QVERIFY(s >= 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const QByteArray native = QFile::encodeName(path);
            // Using >= keeps one byte of the zeroed sun_path free for the terminating zero.
            if (size_t(native.size()) >= sizeof address.sun_path) QSKIP("temporary path too long for a socket");
            std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
            // bind creates the entry in the file system and close doesn't remove it, so a socket
            // is still there when the path is read.
            QVERIFY(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
            ::close(s);
        } else if (kind == "outer link") {
            // The content is the same valid recipe as in the plain row and only its place, beside
            // the recipes folder, differs.
            QVERIFY(put(at("secret.json"), recipe));
            QVERIFY(QFile::link(at("secret.json"), path));
        } else if (kind == "large") {
            // One byte over the limit, the counterpart of the "at limit" row that must pass.
            QVERIFY(put(path, QByteArray(RecipeRunner::kMaxRecipeBytes + 1, ' ')));
        }
        const auto read = RecipeRunner::readPlainFile(path, recipes(), RecipeRunner::kMaxRecipeBytes);
        QCOMPARE(errorOf(read), error);
        // Only rows without an error hold bytes; std::get would throw on a refusal.
        if (error.isEmpty()) QCOMPARE(std::get<QByteArray>(read), expected);
    }

    // A missing file names the system's reason, without reading anything.
    void missingFileIsAnError() {
        const auto read = RecipeRunner::readPlainFile(recipes() + "/none.json", recipes(), 100);
        QVERIFY(!errorOf(read).isEmpty());
    }

    // A link or a pipe where a picture or the manifest goes is left as it is,
    // and what a link leads to is never written; a regular file is replaced.
    void writesOnlyRegularFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("new file") << "none" << "";
        QTest::newRow("regular file") << "plain" << "";
        QTest::newRow("link out") << "link" << "manifest.json is a link; nothing is written through it";
        QTest::newRow("dangling link") << "dangling" << "manifest.json is a link; nothing is written through it";
        QTest::newRow("pipe") << "fifo" << "manifest.json is not a regular file; it is left as it is";
    }
    void writesOnlyRegularFiles() {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        const QString path = at("manifest.json");
        QVERIFY(put(at("outside.json"), "outside"));
        if (kind == "plain") QVERIFY(put(path, "old"));
        if (kind == "link") QVERIFY(QFile::link(at("outside.json"), path));
        // The target is deliberately not created. Opening the link for writing would normally
        // create it, which the exists check below would notice.
        if (kind == "dangling") QVERIFY(QFile::link(at("made-by-the-link.json"), path));
        if (kind == "fifo") QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);

        // An empty optional means the bytes were written.
        const std::optional<RecipeError> result = RecipeRunner::writePlainFile(path, "[]");
        QCOMPARE(result ? result->description : QString(), error);
        QCOMPARE(contentOf(at("outside.json")), QByteArray("outside"));
        QVERIFY(!QFile::exists(at("made-by-the-link.json")));
        if (error.isEmpty()) QCOMPARE(contentOf(path), QByteArray("[]"));
        if (kind == "link" || kind == "dangling") QVERIFY(isLink(path));
        if (kind == "fifo") QVERIFY(isFifo(path));
        // Nothing is left beside it.
        QStringList names = QDir(dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        // The System filter lists pipes and dangling links, and Hidden would reveal a leftover
        // with a dot name. With the two fixtures removed, manifest.json must be the only entry,
        // whether it was written or refused.
        names.removeAll("recipes");
        names.removeAll("outside.json");
        QCOMPARE(names, QStringList{"manifest.json"});
    }
};

QTEST_GUILESS_MAIN(RecipeFilesTest)
#include "RecipeFilesTest.moc"
