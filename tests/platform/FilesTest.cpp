/*
 * Runs the functions of Files against real files, links, pipes and folders in a temporary folder,
 * and judges them by what is on the disk afterwards as well as by what they return. The writing
 * tests compare the folder's listing with the names expected, which shows up leftover temporary
 * files. The reading tests lay out a small tree first, then ask for one path in it per table row
 * and expect either the content or an empty optional. Fixtures are written with plain QFile calls,
 * apart from the pictures, whose bytes come from Files::encodePng.
 */
#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

using namespace pictova;

namespace {

// Gives a marker instead of nothing when the file cannot be opened, so a missing file does not
// pass for an empty one.
QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Replaces whatever the file held. It is closed on return, so its bytes are there for the next
// reader.
bool put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Uses lstat so that a link is described itself rather than what it points to. Gives 0 when there
// is nothing at the path.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

}  // namespace

class FilesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString at(const QString& name) const { return dir->filePath(name); }
    // Hidden brings in names that start with a dot, and System brings in pipes and links that lead
    // nowhere; without them such entries would be missing from the comparisons. Sorting by name
    // gives the lists a fixed order.
    QStringList names() const { return QDir(dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name); }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each row of its table.
    // Replacing the pointer deletes the former folder with all its content, so rows can create the
    // same names again.
    void init() { dir = std::make_unique<QTemporaryDir>(); }

    // A new file, a replaced one (keeping its permissions), and nothing left
    // beside them.
    void writesReplaceInOnePiece() {
        QVERIFY(Files::writeAtomically(at("a.json"), "first"));
        QCOMPARE(contentOf(at("a.json")), QByteArray("first"));
        QVERIFY(QFile::setPermissions(at("a.json"), QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(Files::writeAtomically(at("a.json"), "second"));
        QCOMPARE(contentOf(at("a.json")), QByteArray("second"));
        // The mode holds the kind of file too, 0100600 for a plain file, so the mask leaves only
        // the permission bits.
        QCOMPARE(modeOf(at("a.json")) & 0777, mode_t(0600));
        // No bytes is still a valid write: it has to succeed and leave an empty file.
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
        // The link points to a name that does not exist, so a write that followed it would create
        // "new" in the other folder.
        if (kind == "dangling") QVERIFY(QFile::link(elsewhere.filePath("new"), target));
        if (kind == "folder") QVERIFY(QDir().mkdir(target));
        // The folder "no" is not there, and the write must not create it: the listing below would
        // show it.
        if (kind == "missing") target = at("no/x.png");
        // Taken after the link or folder is set up, so that the comparison at the end sees only
        // what the write did.
        const QStringList before = names();

        QVERIFY(!Files::writeAtomically(target, "payload"));
        QCOMPARE(contentOf(victim), QByteArray("precious"));
        QVERIFY(!QFile::exists(elsewhere.filePath("new")));
        QCOMPARE(names(), before);
    }

    // A name near the 255-byte limit, of any script, is written whole: the
    // temporary file beside it is cut short instead, and goes.
    void writesNamesAtTheLengthLimit_data() {
        // The limit counts bytes, not characters. The tail of a temporary name, ".pictova-tmp."
        // and six more characters, takes 19 of the 255, which leaves 236 for the file's own name.
        QTest::addColumn<QString>("name");
        // 232 letters and ".png" make 236 bytes; with the tail that is exactly 255, so nothing has
        // to be cut.
        QTest::newRow("236 bytes, room for the tail") << QString(232, 'a') + ".png";
        QTest::newRow("237 bytes") << QString(233, 'a') + ".png";
        QTest::newRow("255 bytes") << QString(251, 'a') + ".png";
        // Each character takes three bytes: 83 times 3 and 4 for ".png" make 253. A cut at 236
        // falls two bytes into a character, so the stem goes back to 234.
        QTest::newRow("Thai, 253 bytes") << QString(83, QChar(0x0E01)) + ".png";
        QTest::newRow("emoji, 252 bytes") << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(62) + ".png";
        // After the 232 letters a cut at 236 leaves four bytes: one whole Thai character and the
        // first byte of the next. That byte has to go too, giving 235.
        QTest::newRow("mixed, cut inside a character") << QString(232, 'a') + QString(5, QChar(0x0E01)) + ".png";
    }
    void writesNamesAtTheLengthLimit() {
        QFETCH(QString, name);
        QVERIFY(QFile::encodeName(name).size() <= 255);
        QVERIFY(Files::writeAtomically(at(name), "first"));
        // The first write creates the file and the second replaces it, so both ways are tried with
        // the long name.
        QVERIFY(Files::writeAtomically(at(name), "second"));
        QCOMPARE(contentOf(at(name)), QByteArray("second"));
        QCOMPARE(names(), QStringList{name});

        // The name of its temporary file fits, keeps whole characters and is
        // told from others.
        const QByteArray bytes = QFile::encodeName(name);
        // Works out the expected stem apart from the code under test. Bytes of a broken character
        // decode to the replacement character, which encodes to other bytes, so the stem no longer
        // matches and loses a byte until it ends on a whole character.
        QByteArray stem = bytes.left(std::min<qsizetype>(bytes.size(), 255 - 19));
        while (!QString::fromUtf8(stem).toUtf8().startsWith(stem)) stem.chop(1);
        const QString temporary = QString::fromUtf8(stem) + ".pictova-tmp.Ab12Cd";
        QVERIFY(QFile::encodeName(temporary).size() <= 255);
        QVERIFY(Files::isTemporaryName(temporary, name));
        // Where the name had to be cut, the full name with the tail would exceed 255 bytes and
        // must not be taken for a temporary file. At 236 bytes or fewer both forms are the same,
        // so the check is left out.
        if (bytes.size() > 255 - 19) QVERIFY(!Files::isTemporaryName(name + ".pictova-tmp.Ab12Cd", name));
        QVERIFY(!Files::isTemporaryName(temporary, "b" + name));
    }

    void readsOnlyPlainFilesInsideTheFolder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("reads");
        QTest::newRow("plain file") << "in/plain" << true;
        // The folder given is the link itself here: the folder may be reached through a link, the
        // file in it may not be one.
        QTest::newRow("through a linked folder") << "linked/plain" << true;
        // Refused for being a link, even though it leads to a file that may be read directly.
        QTest::newRow("link to a file inside") << "in/link-in" << false;
        QTest::newRow("link to a file outside") << "in/link-out" << false;
        // The path begins with the folder's name but leaves it, so comparing the start of the text
        // is not enough.
        QTest::newRow("outside by dot dot") << "in/../outside" << false;
        QTest::newRow("sub folder's file") << "in/sub/deep" << true;
        QTest::newRow("folder") << "in/sub" << false;
        // Opening a pipe for reading normally waits for a writer, and there is none, so a reader
        // that simply opened it would hang the test.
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
        // One byte above the limit of 100 passed to readInside below.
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

    // The limit is the largest file read whole, whatever the file's size:
    // one byte more is refused, and a file read is given byte for byte.
    void readsUpToTheLimitAndRefusesMore_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("limit");
        // An empty file is a successful read: the optional holds a value, and that value is empty.
        QTest::newRow("empty") << qint64(0) << qint64(100);
        QTest::newRow("one byte") << qint64(1) << qint64(100);
        QTest::newRow("just below") << qint64(99) << qint64(100);
        QTest::newRow("exactly the limit") << qint64(100) << qint64(100);
        QTest::newRow("one byte more") << qint64(101) << qint64(100);
        QTest::newRow("far more") << qint64(70000) << qint64(100);
        QTest::newRow("large, exactly the limit") << qint64(3 << 20) << qint64(3 << 20);
        QTest::newRow("large, one byte more") << qint64((3 << 20) + 1) << qint64(3 << 20);
        // A limit of zero means zero bytes, not "no limit": the empty file is read and a single
        // byte is refused.
        QTest::newRow("zero limit, empty") << qint64(0) << qint64(0);
        QTest::newRow("zero limit, one byte") << qint64(1) << qint64(0);
    }
    void readsUpToTheLimitAndRefusesMore() {
        QFETCH(qint64, size);
        QFETCH(qint64, limit);
        QVERIFY(QDir().mkpath(at("in")));
        QByteArray content(size, Qt::Uninitialized);
        // The product alone repeats every 256 bytes; adding i / 251 shifts it, so byte 0 is 0 but
        // byte 256 is 1. A block skipped or read twice therefore shows in the comparison.
        for (qint64 i = 0; i < size; ++i) content[i] = char((i * 131 + i / 251) & 0xff);
        QVERIFY(put(at("in/record"), content));
        const std::optional<QByteArray> bytes = Files::readInside(at("in/record"), at("in"), limit);
        QCOMPARE(bool(bytes), size <= limit);
        if (bytes) QVERIFY(*bytes == content);
    }

    // Pictures are read like any file inside a folder, and only up to the
    // longer side the caller allows.
    void readsPicturesOnlyInsideAndWithinTheirSize_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("maxSide");
        QTest::addColumn<bool>("reads");
        QTest::newRow("plain file") << "in/p.png" << 480 << true;
        // The picture is 300 by 200, so its longer side equals the bound and is still allowed; at
        // 299 it is refused, though the shorter side would fit.
        QTest::newRow("exactly the bound") << "in/p.png" << 300 << true;
        QTest::newRow("beyond the bound") << "in/p.png" << 299 << false;
        QTest::newRow("link to it") << "in/link.png" << 480 << false;
        QTest::newRow("pipe") << "in/pipe.png" << 480 << false;
        QTest::newRow("outside") << "out.png" << 480 << false;
        // It is a plain file inside the folder, so it passes the checks on the path and has to
        // fail at decoding.
        QTest::newRow("not a picture") << "in/text.png" << 480 << false;
    }
    void readsPicturesOnlyInsideAndWithinTheirSize() {
        QFETCH(QString, name);
        QFETCH(int, maxSide);
        QFETCH(bool, reads);
        QVERIFY(QDir().mkpath(at("in")));
        QImage picture(300, 200, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(QColor(200, 40, 40));
        QVERIFY(put(at("in/p.png"), *Files::encodePng(picture)));
        QVERIFY(put(at("out.png"), *Files::encodePng(picture)));
        QVERIFY(put(at("in/text.png"), "not a picture"));
        QVERIFY(QFile::link(at("in/p.png"), at("in/link.png")));
        QCOMPARE(::mkfifo(QFile::encodeName(at("in/pipe.png")).constData(), 0600), 0);

        const std::optional<QImage> read =
            Files::readPictureInside(at(name), at("in"), QImage::Format_RGBA8888_Premultiplied, maxSide);
        QCOMPARE(bool(read), reads);
        // A refused picture leaves the optional empty, so it must not be dereferenced below.
        if (!reads) return;
        QCOMPARE(read->size(), QSize(300, 200));
        // The format has to be the one asked for, whatever the PNG decoder produces by itself.
        QCOMPARE(read->format(), QImage::Format_RGBA8888_Premultiplied);
        QCOMPARE(read->pixelColor(5, 5), QColor(200, 40, 40));
    }

    // A picture beyond Qt's own allocation limit is read, and the limit stays
    // where it was for every other reader of the process.
    void largePicturesLeaveTheProcessLimitAlone() {
        const int limit = QImageReader::allocationLimit();
        // Zero would mean that Qt sets no limit, and then no picture could exceed it.
        QVERIFY(limit > 0);
        // The limit is in megabytes and a pixel takes 4 bytes. With a limit of 256 that is
        // 67108864 pixels, a square of side 8192; 64 more give 8256, or 272646144 bytes against
        // 268435456 allowed.
        const int side = int(std::ceil(std::sqrt(double(limit) * 1024 * 1024 / 4))) + 64;
        {
            // The inner block frees this picture before the reads below, so two of that size are
            // not held at once.
            QImage large(side, side, QImage::Format_RGB32);
            large.fill(QColor(10, 120, 60));
            QVERIFY(put(at("large.png"), *Files::encodePng(large)));
        }
        std::optional<QImage> read = Files::readPicture(at("large.png"), QImage::Format_RGBA8888_Premultiplied);
        QVERIFY(read);
        QCOMPARE(read->size(), QSize(side, side));
        // The last pixel of the last row shows that the picture was decoded to its end.
        QCOMPARE(read->pixelColor(side - 1, side - 1), QColor(10, 120, 60));
        read.reset();
        read = Files::readPictureInside(at("large.png"), dir->path(), QImage::Format_RGBA8888_Premultiplied);
        QVERIFY(read);
        read.reset();
        QCOMPARE(QImageReader::allocationLimit(), limit);
        // A reader with Qt's ordinary settings must still fail on the same file. This proves both
        // that the picture is beyond the limit and that the limit is in force again.
        QImageReader plain(at("large.png"));
        QVERIFY(plain.read().isNull());
    }

    // The temporary files of a write carry a name of their own, and nothing
    // else passes for one.
    void temporaryNames_data() {
        // The names are tested against "a.json". One of ours is that name, then ".pictova-tmp.",
        // then exactly six letters or digits; the other rows each break one part of this.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ours");
        QTest::newRow("ours") << "a.json.pictova-tmp.Ab12Cd" << true;
        QTest::newRow("a user's backup") << "a.json.backup" << false;
        QTest::newRow("six random letters") << "a.json.Ab12Cd" << false;
        QTest::newRow("seven") << "a.json.pictova-tmp.Ab12Cde" << false;
        QTest::newRow("five") << "a.json.pictova-tmp.Ab12C" << false;
        QTest::newRow("another file's") << "b.json.pictova-tmp.Ab12Cd" << false;
        // The length is right, but a hyphen is neither a letter nor a digit.
        QTest::newRow("signs") << "a.json.pictova-tmp.Ab-2Cd" << false;
    }
    void temporaryNames() {
        QFETCH(QString, name);
        QFETCH(bool, ours);
        QCOMPARE(Files::isTemporaryName(name, "a.json"), ours);
    }
};

// QImage and its readers need no GUI application, so a QCoreApplication is enough here and no
// display is needed.
QTEST_GUILESS_MAIN(FilesTest)
#include "FilesTest.moc"
