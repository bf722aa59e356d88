#include "core/CaptureFiles.h"
#include "core/Library.h"

#include "model/DocRecord.h"
#include "model/Marks.h"
#include "model/Redactor.h"
#include "platform/Files.h"
#include "platform/Fonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>

#include <cmath>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace pictova;

namespace {

QImage picture(int w, int h, QColor color = QColor(250, 250, 250)) {
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    image.fill(color);
    return image;
}

// Dark text on white, large enough to be read reliably.
QImage textPicture(const QString& text) {
    QImage image = picture(1000, 110, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(Fonts::ui(40));
    p.setPen(QColor(20, 20, 20));
    p.drawText(QRect(30, 0, 960, 110), Qt::AlignVCenter | Qt::AlignLeft, text);
    return image;
}

// Lets every background text pass finish and hand its result back.
void finishTextPasses() {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The most memory the process has held at once.
long peakResidentKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList ids(const QList<CaptureDoc>& docs) {
    QStringList out;
    for (const CaptureDoc& d : docs) out << uuidText(d.id);
    return out;
}

// A record written straight into a folder, with its picture when asked.
// The thumbnail, once it is made when it has to be: thumbnails that are
// neither cached nor stored are made in the background.
std::optional<QImage> thumbnailOf(Library& lib, const QUuid& id) {
    if (std::optional<QImage> thumb = lib.thumbnail(id)) return thumb;
    if (!QTest::qWaitFor([&] { return !lib.makingThumbnail(id); }, 60000)) return std::nullopt;
    return lib.thumbnail(id);
}

// The file's identity: a file written again (atomically) is a new one.
ino_t inode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

CaptureDoc plant(const QString& folder, const QDateTime& created, bool withPicture = true) {
    CaptureDoc doc;
    doc.created = doc.modified = created;
    doc.width = 8;
    doc.height = 6;
    writeAll(folder + QLatin1Char('/') + uuidText(doc.id) + QStringLiteral(".json"), *DocRecord::write(doc));
    if (withPicture) picture(8, 6).save(folder + QLatin1Char('/') + uuidText(doc.id) + QStringLiteral(".png"));
    return doc;
}

// `root` with the value at `path` (member names, or array indices written as
// numbers) replaced.
QJsonValue replaced(const QJsonValue& root, const QStringList& path, const QJsonValue& value) {
    if (path.isEmpty()) return value;
    bool isIndex = false;
    const int index = path.first().toInt(&isIndex);
    if (isIndex && root.isArray()) {
        QJsonArray a = root.toArray();
        if (index < a.size()) a[index] = replaced(a[index], path.mid(1), value);
        return a;
    }
    QJsonObject o = root.toObject();
    o[path.first()] = replaced(o.value(path.first()), path.mid(1), value);
    return o;
}

}  // namespace

class LibraryTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<QTemporaryDir> dir;
    QString folder() const { return dir->filePath(QStringLiteral("Pictova")); }
    QString file(const QUuid& id, const char* suffix) const {
        return folder() + QLatin1Char('/') + uuidText(id) + QLatin1String(suffix);
    }
    QString trash() const { return home.filePath(QStringLiteral("data/Trash/files")); }

private Q_SLOTS:
    void initTestCase() {
        Fonts::registerAll();
        // The Trash and the private temporary folder of this test, never the user's.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("data"))));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("runtime"))));
        QVERIFY(::chmod(QFile::encodeName(home.filePath(QStringLiteral("runtime"))).constData(), 0700) == 0);
        qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toUtf8());
    }

    void init() { dir = std::make_unique<QTemporaryDir>(); }

    void addWritesEverythingAndListsFirst() {
        Library lib(folder());
        QVERIFY(QFileInfo(folder()).isDir());
        QSignalSpy thumbs(&lib, &Library::thumbVersionChanged);
        Annotation arrow;
        arrow.start = QPointF(1, 2);
        arrow.end = QPointF(30, 20);

        const auto first = lib.add(picture(64, 48), QStringLiteral("Files"), QStringLiteral("Home"),
                                   QStringLiteral("Window"), {arrow});
        QVERIFY(first);
        const auto second = lib.add(picture(32, 16), QString(), QString(), QStringLiteral("Area"), {});
        QVERIFY(second);
        QCOMPARE(ids(lib.docs()), (QStringList{uuidText(second->id), uuidText(first->id)}));
        QCOMPARE(lib.thumbVersion(), 2);
        QCOMPARE(thumbs.count(), 2);

        QCOMPARE(first->app, QStringLiteral("Files"));
        QCOMPARE(first->title, QStringLiteral("Home"));
        QCOMPARE(first->kind, QStringLiteral("Window"));
        QCOMPARE(first->width, 64.0);
        QCOMPARE(first->height, 48.0);
        QCOMPARE(first->annotations, QList<Annotation>{arrow});
        for (const char* suffix : {".png", ".json", "-thumb.png"}) QVERIFY(QFile::exists(file(first->id, suffix)));
        QCOMPARE(QImage(file(first->id, ".png")).size(), QSize(64, 48));
        QCOMPARE(DocRecord::read(readAll(file(first->id, ".json"))), first);

        // A new library on the same folder finds the same documents. (Both were
        // made within a second or two, so their order may rest on the listing.)
        Library again(folder());
        QCOMPARE(again.docs().size(), 2);
        QCOMPARE(again.doc(first->id), lib.doc(first->id));
        QCOMPARE(again.doc(second->id), lib.doc(second->id));
        QVERIFY(again.docs()[0].created >= again.docs()[1].created);
        QCOMPARE(again.baseImage(first->id)->size(), QSize(64, 48));
        QCOMPARE(again.baseImage(first->id)->format(), QImage::Format_RGBA8888_Premultiplied);
    }

    void addFailsCleanly() {
        Library lib(folder());
        QVERIFY(!lib.add(QImage(), QStringLiteral("App"), QString(), QStringLiteral("Area"), {}));
        QVERIFY(lib.docs().isEmpty());
        QVERIFY(QDir(folder()).isEmpty());

        // A record that can't be encoded: nothing stays behind, in memory or on disk.
        Annotation broken;
        broken.lineWidth = std::nan("");
        QVERIFY(!lib.add(picture(10, 10), QStringLiteral("App"), QString(), QStringLiteral("Area"), {broken}));
        QVERIFY(lib.docs().isEmpty());
        QVERIFY(QDir(folder()).isEmpty());
    }

    // A capture stored in the background is listed only once all its files
    // are on disk, with the tags and effects it was given; `done` hands the
    // document over, or nothing when it could not be stored.
    void addInBackgroundListsWhenWritten() {
        Library lib(folder());
        QSignalSpy listed(&lib, &Library::docsChanged);
        Library::NewCapture capture;
        capture.picture = picture(640, 360, QColor(30, 90, 160));
        capture.app = QStringLiteral("Files");
        capture.kind = QStringLiteral("Screen");
        capture.tags = {QStringLiteral("Docs")};
        capture.effects.border = true;
        std::optional<CaptureDoc> handed;
        int calls = 0;
        lib.addInBackground(capture, [&](std::optional<CaptureDoc> doc) {
            ++calls;
            handed = doc;
            // Whoever is told finds everything in place.
            QVERIFY(doc && lib.doc(doc->id));
            for (const char* suffix : {".png", ".json", "-thumb.png"}) QVERIFY(QFile::exists(file(doc->id, suffix)));
        });
        QVERIFY(lib.docs().isEmpty());  // not before its files are written
        QTRY_COMPARE(calls, 1);
        QVERIFY(handed);
        QCOMPARE(ids(lib.docs()), QStringList{uuidText(handed->id)});
        QCOMPARE(lib.thumbVersion(), 1);
        // The thumbnail shows the border: a little taller than the picture's 480 x 270.
        const QImage thumb = *lib.thumbnail(handed->id);
        QCOMPARE(thumb.width(), 480);
        QVERIFY(thumb.height() > 270);
        QCOMPARE(QImage(file(handed->id, "-thumb.png")).size(), thumb.size());
        QCOMPARE(handed->tags, QStringList{QStringLiteral("Docs")});
        QVERIFY(handed->effects.border);
        QCOMPARE(handed->kind, QStringLiteral("Screen"));
        QCOMPARE(QSize(int(handed->width), int(handed->height)), QSize(640, 360));
        QCOMPARE(DocRecord::read(readAll(file(handed->id, ".json"))), handed);
        QCOMPARE(QImage(file(handed->id, ".png")).convertToFormat(QImage::Format_RGBA8888_Premultiplied),
                 capture.picture);
        QVERIFY(listed.count() >= 1);
    }

    void addInBackgroundFailsCleanly_data() {
        QTest::addColumn<bool>("nullPicture");
        QTest::newRow("no picture") << true;
        QTest::newRow("record can't be written") << false;
    }
    void addInBackgroundFailsCleanly() {
        QFETCH(bool, nullPicture);
        Library lib(folder());
        Library::NewCapture capture;
        if (!nullPicture) {
            capture.picture = picture(10, 10);
            Annotation broken;
            broken.lineWidth = std::nan("");
            capture.annotations = {broken};
        }
        int calls = 0;
        std::optional<CaptureDoc> handed = CaptureDoc{};
        lib.addInBackground(capture, [&](std::optional<CaptureDoc> doc) {
            ++calls;
            handed = doc;
        });
        QTRY_COMPARE(calls, 1);
        QVERIFY(!handed);
        QVERIFY(lib.docs().isEmpty());
        QVERIFY(QDir(folder()).isEmpty());
        QCOMPARE(lib.thumbVersion(), 0);
    }

    void loadLeavesOutWhatItCannotShow() {
        QVERIFY(QDir().mkpath(folder()));
        const QDateTime t0 = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
        const CaptureDoc old = plant(folder(), t0);
        const CaptureDoc recent = plant(folder(), t0.addDays(2));
        const CaptureDoc middle = plant(folder(), t0.addDays(1));
        const CaptureDoc orphan = plant(folder(), t0.addDays(3), false);

        CaptureDoc oddMark;
        oddMark.annotations.append(Annotation{});
        QJsonObject json = *DocRecord::toJson(oddMark);
        QJsonArray marks = json[QStringLiteral("annotations")].toArray();
        QJsonObject mark = marks[0].toObject();
        mark[QStringLiteral("kind")] = QStringLiteral("sparkle");
        marks[0] = mark;
        json[QStringLiteral("annotations")] = marks;
        const QString oddPath = file(oddMark.id, ".json");
        QVERIFY(writeAll(oddPath, QJsonDocument(json).toJson()));
        picture(4, 4).save(file(oddMark.id, ".png"));
        QVERIFY(writeAll(folder() + QStringLiteral("/broken.json"), "{ \"id\": "));
        QVERIFY(writeAll(folder() + QStringLiteral("/notes.JSON"), *DocRecord::write(CaptureDoc{})));

        Library lib(folder());
        QCOMPARE(ids(lib.docs()), (QStringList{uuidText(recent.id), uuidText(middle.id), uuidText(old.id)}));
        // Left on disk untouched.
        QVERIFY(QFile::exists(file(orphan.id, ".json")));
        QVERIFY(QFile::exists(oddPath));
        QVERIFY(QFile::exists(folder() + QStringLiteral("/broken.json")));
    }

    // A number that JSON holds but a document can't never hides the capture:
    // it is brought into range, and the log names the record.
    void outOfRangeValuesKeepTheCaptureListed_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("logged");
        const QList<double> huge{1e16, -1e16, 9007199254740993.0, 1e300, -1e308};
        const QStringList wholes{"annotations/0/number", "orientation/turns"};
        const QStringList reals{"annotations/0/lineWidth", "annotations/0/fontSize", "annotations/1/radius",
                                "annotations/0/start/0", "annotations/1/end/1", "annotations/2/points/0/1",
                                "annotations/0/color/r", "width", "height", "effects/borderWidth",
                                "effects/cornerRadius", "effects/borderColor/a", "crop/0/0", "crop/1/1",
                                "cuts/0/start", "cuts/0/end"};
        for (const QString& place : wholes + reals)
            for (double v : huge)
                QTest::newRow(qPrintable(QStringLiteral("%1 = %2").arg(place).arg(v, 0, 'g', 17)))
                    << place << v << wholes.contains(place);
        QTest::newRow("number just beyond int") << "annotations/0/number" << 2147483648.0 << true;
        QTest::newRow("largest number of int") << "annotations/0/number" << 2147483647.0 << false;
    }
    void outOfRangeValuesKeepTheCaptureListed() {
        QFETCH(QString, place);
        QFETCH(double, value);
        QFETCH(bool, logged);
        QVERIFY(QDir().mkpath(folder()));
        const QDateTime t0 = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
        const CaptureDoc before = plant(folder(), t0);
        const CaptureDoc after = plant(folder(), t0.addDays(2));

        CaptureDoc odd;
        odd.created = odd.modified = t0.addDays(1);
        odd.width = 40;
        odd.height = 30;
        Annotation step;
        step.kind = Annotation::Kind::step;
        step.start = QPointF(10, 10);
        step.number = 3;
        Annotation box;
        box.kind = Annotation::Kind::rect;
        box.start = QPointF(2, 2);
        box.end = QPointF(20, 12);
        box.radius = 4;
        Annotation pen;
        pen.kind = Annotation::Kind::pen;
        pen.points = {QPointF(1, 1), QPointF(8, 5)};
        odd.annotations = {step, box, pen};
        odd.crop = QRectF(0, 0, 40, 30);
        odd.cuts = QList<Cut>{Cut{true, 4, 6, Cut::Edge::line}};
        odd.orientation = Orientation{1, false};
        const QJsonValue record = replaced(*DocRecord::toJson(odd), place.split('/'), value);
        QVERIFY(writeAll(file(odd.id, ".json"), QJsonDocument(record.toObject()).toJson()));
        picture(40, 30).save(file(odd.id, ".png"));

        if (logged)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QRegularExpression::escape(uuidText(odd.id) + ".json") + ".*range"));
        Library lib(folder());
        QCOMPARE(ids(lib.docs()), (QStringList{uuidText(after.id), uuidText(odd.id), uuidText(before.id)}));
        const CaptureDoc listed = *lib.doc(odd.id);
        if (place == "annotations/0/number")
            QCOMPARE(listed.annotations[0].number, int(std::clamp(value, double(INT_MIN), double(INT_MAX))));
        if (place == "orientation/turns") QVERIFY(listed.orientation->quarterTurns() >= 0);
        QCOMPARE(listed.annotations.size(), 3);
    }

    // What an interrupted atomic write of ours leaves behind goes at load;
    // everything else stays, whatever it looks like: a user's backup of a
    // record too.
    void loadRemovesLeftoversOfInterruptedWrites() {
        QVERIFY(QDir().mkpath(folder()));
        const CaptureDoc doc = plant(folder(), QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
        const QString id = uuidText(doc.id);
        const QString mask = uuidText(QUuid::createUuid());
        const QString tmp = ".pictova-tmp.";
        const QStringList leftovers{id + ".json" + tmp + "Ab12Cd", id + "-thumb.png" + tmp + "xYz789",
                                    id + ".png" + tmp + "QQQQQQ", id + "-mask-" + mask + ".png" + tmp + "a1B2c3",
                                    id.toLower() + ".json" + tmp + "000000"};
        const QStringList kept{id + ".json", id + ".png", "notes.txt" + tmp + "abcdef", id + ".json.backup",
                               id + ".json.Ab12Cd", id + ".png.backup", id + ".json" + tmp + "abc",
                               id + ".json" + tmp + "abcdefg", id + ".json" + tmp + "ab-cde",
                               id + "-other.png" + tmp + "abcdef", "ID.json" + tmp + "abcdef",
                               id + ".json" + tmp + "abcdef.bak"};
        for (const QString& name : leftovers + kept)
            if (!QFile::exists(folder() + "/" + name)) QVERIFY(writeAll(folder() + "/" + name, "x"));
        Library lib(folder());
        QCOMPARE(ids(lib.docs()), QStringList{id});
        QStringList left = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
        QStringList expected = kept;
        left.sort();
        expected.sort();
        QCOMPARE(left, expected);
    }

    // A copied record names a document that is already listed: the record
    // named by the id is the one shown, and the copy is left alone on disk.
    void oneDocumentPerId_data() {
        QTest::addColumn<QStringList>("copies");
        QTest::newRow("one copy") << QStringList{" copy.json"};
        QTest::newRow("several copies") << QStringList{" copy.json", " (2).json", "-a.json", " zzz.json"};
    }
    void oneDocumentPerId() {
        QFETCH(QStringList, copies);
        QVERIFY(QDir().mkpath(folder()));
        CaptureDoc doc = plant(folder(), QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
        const CaptureDoc other = plant(folder(), QDateTime(QDate(2025, 3, 2), QTime(10, 0), Qt::UTC));
        for (const QString& suffix : copies) {
            CaptureDoc copy = doc;
            copy.title = suffix;
            QVERIFY(writeAll(folder() + "/" + uuidText(doc.id) + suffix, *DocRecord::write(copy)));
        }
        Library lib(folder());
        QCOMPARE(ids(lib.docs()), (QStringList{uuidText(other.id), uuidText(doc.id)}));
        QCOMPARE(lib.doc(doc.id)->title, QString());
        QVERIFY(QFile::exists(folder() + "/" + uuidText(doc.id) + copies.first()));

        // Without the record of its own name, one of the copies stands in.
        QVERIFY(QFile::remove(file(doc.id, ".json")));
        lib.load();
        QCOMPARE(lib.docs().size(), 2);
        QVERIFY(copies.contains(lib.doc(doc.id)->title));
    }

    void equalDatesKeepTheListingOrder() {
        QVERIFY(QDir().mkpath(folder()));
        const QDateTime same = QDateTime(QDate(2025, 5, 5), QTime(8, 0), Qt::UTC);
        for (int i = 0; i < 6; ++i) plant(folder(), same);
        QStringList listed;
        for (const QString& name : QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted))
            if (name.endsWith(QLatin1String(".json"))) listed << name.chopped(5);
        Library lib(folder());
        QCOMPARE(ids(lib.docs()), listed);
    }

    void saveReplacesOrInserts() {
        Library lib(folder());
        const CaptureDoc a = *lib.add(picture(20, 20), QStringLiteral("A"), QString(), QStringLiteral("Area"), {});
        const CaptureDoc b = *lib.add(picture(20, 20), QStringLiteral("B"), QString(), QStringLiteral("Area"), {});
        QSignalSpy changed(&lib, &Library::docsChanged);

        CaptureDoc edited = a;
        edited.tags = {QStringLiteral("docs")};
        edited.modified = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        QVERIFY(lib.save(edited, QImage(), false, false));
        QCOMPARE(ids(lib.docs()), (QStringList{uuidText(b.id), uuidText(a.id)}));  // in place
        QCOMPARE(lib.doc(a.id)->tags, edited.tags);
        QCOMPARE(lib.doc(a.id)->modified, edited.modified);
        QCOMPARE(DocRecord::read(readAll(file(a.id, ".json")))->tags, edited.tags);
        QCOMPARE(changed.count(), 1);

        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        QVERIFY(lib.save(edited));  // touching
        QVERIFY(lib.doc(a.id)->modified >= before);

        CaptureDoc stranger;
        stranger.app = QStringLiteral("Stranger");
        QVERIFY(lib.save(stranger, QImage(), false, false));
        QCOMPARE(lib.docs().first().id, stranger.id);
        QCOMPARE(lib.docs().size(), 3);
    }

    void failedWritesAreReportedAndKeepTheOldFile() {
        Library lib(folder());
        const CaptureDoc doc = *lib.add(picture(20, 20), QStringLiteral("A"), QString(), QStringLiteral("Area"), {});
        const QByteArray before = readAll(file(doc.id, ".json"));

        // A value that can't be written as JSON.
        CaptureDoc bad = doc;
        bad.tags = {QStringLiteral("kept in memory")};
        bad.width = std::nan("");
        QVERIFY(!lib.save(bad));
        QCOMPARE(readAll(file(doc.id, ".json")), before);
        QCOMPARE(lib.doc(doc.id)->tags, bad.tags);

        // A record path that can't be replaced.
        CaptureDoc blocked;
        QVERIFY(QDir().mkpath(file(blocked.id, ".json")));
        QVERIFY(!lib.save(blocked));
        QVERIFY(lib.doc(blocked.id));

        // A thumbnail that can't be written.
        QVERIFY(QFile::remove(file(doc.id, "-thumb.png")));
        QVERIFY(QDir().mkpath(file(doc.id, "-thumb.png")));
        const int version = lib.thumbVersion();
        QVERIFY(!lib.save(doc, picture(20, 20)));
        QCOMPARE(lib.thumbVersion(), version + 1);  // the cache is still refreshed
        QVERIFY(lib.thumbnail(doc.id));
    }

    void deleteMovesEveryFileToTheTrash() {
        Library lib(folder());
        QSet<QString> before(QDir(trash()).entryList(QDir::Files).begin(), QDir(trash()).entryList(QDir::Files).end());
        const CaptureDoc gone = *lib.add(picture(20, 20), QStringLiteral("A"), QString(), QStringLiteral("Area"), {});
        const CaptureDoc kept = *lib.add(picture(20, 20), QStringLiteral("B"), QString(), QStringLiteral("Area"), {});
        const CaptureDoc third = *lib.add(picture(20, 20), QStringLiteral("C"), QString(), QStringLiteral("Area"), {});
        const QUuid maskId = QUuid::createUuid();
        QVERIFY(picture(20, 20).convertToFormat(QImage::Format_Grayscale8).save(lib.maskURL(gone.id, maskId)));

        lib.deleteDocs({gone.id});
        QCOMPARE(ids(lib.docs()), (QStringList{uuidText(third.id), uuidText(kept.id)}));
        for (const QString& name : QDir(folder()).entryList(QDir::Files))
            QVERIFY2(!name.startsWith(uuidText(gone.id)), qPrintable(name));
        QStringList trashed;
        for (const QString& name : QDir(trash()).entryList(QDir::Files))
            if (!before.contains(name)) trashed << name;
        trashed.sort();
        QStringList expected{uuidText(gone.id) + QStringLiteral(".json"), uuidText(gone.id) + QStringLiteral(".png"),
                             QFileInfo(lib.maskURL(gone.id, maskId)).fileName(),
                             uuidText(gone.id) + QStringLiteral("-thumb.png")};
        expected.sort();
        QCOMPARE(trashed, expected);
        for (const CaptureDoc& d : {kept, third})
            for (const char* suffix : {".png", ".json", "-thumb.png"}) QVERIFY(QFile::exists(file(d.id, suffix)));
        QVERIFY(!lib.thumbnail(gone.id));

        // An editor still holding the deleted document can't bring it back.
        QVERIFY(!lib.save(gone, picture(20, 20)));
        QVERIFY(!lib.doc(gone.id));
        QVERIFY(!QFile::exists(file(gone.id, ".json")));
        QCOMPARE(Library(folder()).docs().size(), 2);
    }

    // When the Trash can't take the files, the captures stay whole and
    // listed, now and at the next start, and the caller learns which.
    void deleteThatCannotReachTheTrashKeepsTheCaptures() {
        Library lib(folder());
        const CaptureDoc a = *lib.add(picture(20, 20), QStringLiteral("A"), QString(), QStringLiteral("Area"), {});
        const CaptureDoc b = *lib.add(picture(20, 20), QStringLiteral("B"), QString(), QStringLiteral("Area"), {});
        const QStringList before = QDir(folder()).entryList(QDir::Files);
        // A Trash whose files folder lies on another file system, where
        // nothing can be moved.
        QTemporaryDir data;
        QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("Trash/info"))));
        QVERIFY(QFile::link(QStringLiteral("/proc/self"), data.filePath(QStringLiteral("Trash/files"))));
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        const QSet<QUuid> kept = lib.deleteDocs({a.id});
        qputenv("XDG_DATA_HOME", dataHome);

        QCOMPARE(kept, QSet<QUuid>{a.id});
        QCOMPARE(ids(lib.docs()), (QStringList{uuidText(b.id), uuidText(a.id)}));
        QCOMPARE(QDir(folder()).entryList(QDir::Files), before);
        QVERIFY(lib.save(*lib.doc(a.id)));
        QCOMPARE(Library(folder()).docs().size(), 2);

        // With the Trash back, the same delete goes through.
        QVERIFY(lib.deleteDocs({a.id}).isEmpty());
        QCOMPARE(ids(lib.docs()), QStringList{uuidText(b.id)});
        QVERIFY(!QFile::exists(file(a.id, ".json")));
    }

    // Records, pictures, thumbnails and masks are read only as plain files
    // of the folder: a link to a pipe, to an endless device or to a file
    // elsewhere is passed over, and the library still starts.
    void hostileFilesArePassedOver_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("target");
        QTest::newRow("record to a pipe") << ".json" << "pipe";
        QTest::newRow("record to an endless device") << ".json" << "/dev/zero";
        QTest::newRow("record to a file elsewhere") << ".json" << "elsewhere";
        QTest::newRow("record far too large") << ".json" << "huge";
        QTest::newRow("picture to a pipe") << ".png" << "pipe";
        QTest::newRow("picture to an endless device") << ".png" << "/dev/zero";
        QTest::newRow("thumbnail to a pipe") << "-thumb.png" << "pipe";
        QTest::newRow("thumbnail to an endless device") << "-thumb.png" << "/dev/zero";
    }
    void hostileFilesArePassedOver() {
        QFETCH(QString, file);
        QFETCH(QString, target);
        QVERIFY(QDir().mkpath(folder()));
        const QDateTime t0 = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
        const CaptureDoc fine = plant(folder(), t0);
        const CaptureDoc hostile = plant(folder(), t0.addDays(1));
        const QString path = this->file(hostile.id, file.toLatin1().constData());
        const QString outside = dir->filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside));
        QString to = target;
        if (target == "pipe") {
            to = outside + "/pipe";
            QCOMPARE(::mkfifo(QFile::encodeName(to).constData(), 0600), 0);
        } else if (target == "elsewhere") {
            to = outside + "/record.json";
            QVERIFY(QFile::copy(path, to));
        }
        if (QFile::exists(path)) QVERIFY(QFile::remove(path));
        if (target == "huge") {
            QFile big(path);
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(qint64(1) << 30));  // sparse: no disk taken
        } else {
            QVERIFY(QFile::link(to, path));
        }

        Library lib(folder());
        QVERIFY(lib.doc(fine.id));
        if (file == ".json") QCOMPARE(ids(lib.docs()), QStringList{uuidText(fine.id)});
        if (file == ".png") QVERIFY(!lib.baseImage(hostile.id));
        if (file == "-thumb.png") {
            QCOMPARE(lib.docs().size(), 2);
            // Made again from the picture; nothing is written through the link.
            const std::optional<QImage> thumb = thumbnailOf(lib, hostile.id);
            QVERIFY(thumb);
            QCOMPARE(thumb->size(), QSize(8, 6));
        }
        QVERIFY(lib.baseImage(fine.id));
        QVERIFY(thumbnailOf(lib, fine.id));
    }

    // A thumbnail file larger than any thumbnail is not shown: it is made
    // again from the picture.
    void thumbnailsOfTheWrongSizeAreMadeAgain() {
        CaptureDoc doc;
        {
            Library lib(folder());
            doc = *lib.add(picture(960, 540), QStringLiteral("A"), QString(), QStringLiteral("Area"), {});
        }
        QImage wrong(3000, 3000, QImage::Format_RGBA8888_Premultiplied);
        wrong.fill(Qt::red);
        QVERIFY(writeAll(file(doc.id, "-thumb.png"), *Files::encodePng(wrong)));
        Library lib(folder());
        const std::optional<QImage> thumb = thumbnailOf(lib, doc.id);
        QVERIFY(thumb);
        QCOMPARE(thumb->size(), QSize(480, 270));
        QCOMPARE(QImage(file(doc.id, "-thumb.png")).size(), QSize(480, 270));
    }

    // The thumbnail of a small picture with a frame far larger than the
    // picture (a crop may reach outside it, the rest staying transparent)
    // costs what the thumbnail does, not what the frame would at full size.
    void aHugeFrameMakesASmallThumbnail() {
        Library lib(folder());
        CaptureDoc doc = *lib.add(picture(160, 100, Qt::blue), QStringLiteral("A"), QString(),
                                  QStringLiteral("Area"), {});
        doc.crop = QRectF(0, 0, 23000, 23000);
        const long before = peakResidentKiB();
        QVERIFY(lib.save(doc, picture(160, 100, Qt::blue), false, true));
        const long grown = peakResidentKiB() - before;
        QVERIFY2(grown < 256 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(grown)));
        const QImage thumb = *lib.thumbnail(doc.id);
        QCOMPARE(thumb.size(), QSize(480, 480));
        // The picture in the top left corner, 160 x 100 at 480 / 23000.
        QCOMPARE(thumb.pixelColor(1, 1), QColor(Qt::blue));
        QCOMPARE(thumb.pixelColor(4, 1).alpha(), 0);
        QCOMPARE(thumb.pixelColor(240, 240).alpha(), 0);
    }

    void thumbnailsComeFromCacheFileOrRebuild() {
        CaptureDoc doc;
        {
            Library lib(folder());
            doc = *lib.add(picture(1920, 1080), QStringLiteral("A"), QString(), QStringLiteral("Area"), {});
            QCOMPARE(lib.thumbnail(doc.id)->size(), QSize(480, 270));
            QCOMPARE(QImage(file(doc.id, "-thumb.png")).size(), QSize(480, 270));
        }
        {
            Library fresh(folder());  // reads the file; nothing is rebuilt
            QCOMPARE(fresh.thumbnail(doc.id)->size(), QSize(480, 270));
            QCOMPARE(fresh.thumbVersion(), 0);
        }
        QVERIFY(QFile::remove(file(doc.id, "-thumb.png")));
        const QDateTime modified = DocRecord::read(readAll(file(doc.id, ".json")))->modified;
        Library fresh(folder());
        const std::optional<QImage> rebuilt = thumbnailOf(fresh, doc.id);
        QVERIFY(rebuilt);
        QCOMPARE(rebuilt->size(), QSize(480, 270));
        QCOMPARE(fresh.thumbVersion(), 1);
        QVERIFY(QFile::exists(file(doc.id, "-thumb.png")));
        QCOMPARE(DocRecord::read(readAll(file(doc.id, ".json")))->modified, modified);  // not touched

        // Without its picture there is nothing to rebuild from.
        QVERIFY(QFile::remove(file(doc.id, "-thumb.png")));
        Library noPicture(folder());
        QVERIFY(QFile::remove(file(doc.id, ".png")));
        QVERIFY(!thumbnailOf(noPicture, doc.id));
        QVERIFY(!noPicture.makingThumbnail(doc.id));  // not tried again
        QVERIFY(!noPicture.flattened(doc.id));
        QVERIFY(!noPicture.exportTemp(doc.id));
    }

    void smallPicturesAreNotEnlarged() {
        Library lib(folder());
        const CaptureDoc doc = *lib.add(picture(300, 20), QString(), QString(), QStringLiteral("Area"), {});
        QCOMPARE(lib.thumbnail(doc.id)->size(), QSize(300, 20));
        const CaptureDoc thin = *lib.add(picture(4000, 3), QString(), QString(), QStringLiteral("Area"), {});
        QCOMPARE(lib.thumbnail(thin.id)->size(), QSize(480, 1));
    }

    void masksAreReadAndCached() {
        Library lib(folder());
        CaptureDoc doc = *lib.add(picture(20, 10), QString(), QString(), QStringLiteral("Area"), {});
        QVERIFY(!lib.mask(doc));  // no mask id

        const QUuid maskId = QUuid::createUuid();
        QCOMPARE(lib.maskURL(doc.id, maskId),
                 folder() + QLatin1Char('/') + uuidText(doc.id) + QStringLiteral("-mask-") + uuidText(maskId) +
                     QStringLiteral(".png"));
        doc.maskID = maskId;
        QVERIFY(!lib.mask(doc));  // no file yet

        QImage grey(20, 10, QImage::Format_Grayscale8);
        grey.fill(0);
        for (int x = 10; x < 20; ++x)
            for (int y = 0; y < 10; ++y) grey.setPixel(x, y, qRgb(255, 255, 255));
        QVERIFY(grey.save(lib.maskURL(doc.id, maskId)));
        const auto read = lib.mask(doc);
        QVERIFY(read);
        QCOMPARE(read->format(), QImage::Format_Grayscale8);
        QCOMPARE(qGray(read->pixel(2, 2)), 0);
        QCOMPARE(qGray(read->pixel(15, 2)), 255);
        // The working picture drops what the mask drops.
        const QImage work = lib.working(doc, *lib.baseImage(doc.id));
        QCOMPARE(work.size(), QSize(20, 10));
        QCOMPARE(qAlpha(work.pixel(2, 2)), 0);
        QCOMPARE(qAlpha(work.pixel(15, 2)), 255);

        QVERIFY(QFile::remove(lib.maskURL(doc.id, maskId)));
        QCOMPARE(lib.mask(doc), read);  // from the cache

        const QUuid other = QUuid::createUuid();
        lib.cacheMask(other, grey);
        doc.maskID = other;
        QCOMPARE(lib.mask(doc), std::optional<QImage>(grey));
    }

    void picturesOfEverySizeWeMakeReadBack_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("reads");
        // Above the decoder's default limit of 128 MiB, as a long scrolling page is.
        QTest::newRow("tall page") << QSize(2048, 16800) << true;
        QTest::newRow("wider than any picture we make") << QSize(70000, 2) << false;
    }

    void picturesOfEverySizeWeMakeReadBack() {
        QFETCH(QSize, size);
        QFETCH(bool, reads);
        QVERIFY(QDir().mkpath(folder()));
        CaptureDoc doc = plant(folder(), QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC), false);
        {
            QImage big = picture(size.width(), size.height(), Qt::white);
            big.setPixelColor(size.width() - 1, size.height() - 1, QColor(200, 0, 0));
            QVERIFY(writeAll(file(doc.id, ".png"), *Files::encodePng(big)));
        }
        Library lib(folder());
        const std::optional<QImage> read = lib.baseImage(doc.id);
        QCOMPARE(bool(read), reads);
        if (!reads) return;
        QCOMPARE(read->size(), size);
        QCOMPARE(read->pixelColor(size.width() - 1, size.height() - 1), QColor(200, 0, 0));
        QCOMPARE(read->pixelColor(0, size.height() / 2), QColor(Qt::white));
    }

    // A thumbnail that can't be made (its frame is far past what a picture
    // may be) is asked for twice: nothing is written, nothing announced, and
    // the second ask doesn't try again.
    void aRefusedThumbnailWritesNothing_data() {
        QTest::addColumn<QRectF>("crop");
        QTest::addColumn<bool>("withPicture");
        QTest::newRow("absurd crop") << QRectF(0, 0, 1e9, 1e9) << true;
        QTest::newRow("just past the pixel cap") << QRectF(0, 0, 23171, 23171) << true;
        QTest::newRow("just past the longest side") << QRectF(0, 0, 65537, 2) << true;
        QTest::newRow("no picture to make it from") << QRectF() << false;
    }
    void aRefusedThumbnailWritesNothing() {
        QFETCH(QRectF, crop);
        QFETCH(bool, withPicture);
        QVERIFY(QDir().mkpath(folder()));
        CaptureDoc doc;
        doc.created = doc.modified = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
        doc.width = 160;
        doc.height = 100;
        if (!crop.isNull()) doc.crop = crop;
        QVERIFY(writeAll(file(doc.id, ".json"), *DocRecord::write(doc)));
        QVERIFY(picture(160, 100).save(file(doc.id, ".png")));
        Library lib(folder());
        QVERIFY(lib.doc(doc.id));
        if (!withPicture) QVERIFY(QFile::remove(file(doc.id, ".png")));
        const QStringList files = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
        const QByteArray record = readAll(file(doc.id, ".json"));
        const ino_t recordFile = inode(file(doc.id, ".json"));
        QSignalSpy docs(&lib, &Library::docsChanged);
        QSignalSpy thumbs(&lib, &Library::thumbVersionChanged);

        for (int ask = 0; ask < 2; ++ask) {
            QVERIFY(!thumbnailOf(lib, doc.id));
            QVERIFY(!lib.makingThumbnail(doc.id));
        }
        QCoreApplication::processEvents();
        QCOMPARE(docs.count(), 0);
        QCOMPARE(thumbs.count(), 0);
        QCOMPARE(lib.thumbVersion(), 0);
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), files);
        QCOMPARE(readAll(file(doc.id, ".json")), record);
        QCOMPARE(inode(file(doc.id, ".json")), recordFile);

        // An edit may make it possible again: a save tries once more.
        if (withPicture) {
            CaptureDoc fixed = *lib.doc(doc.id);
            fixed.crop.reset();
            QVERIFY(lib.save(fixed, QImage(), false, false));
            const std::optional<QImage> thumb = thumbnailOf(lib, doc.id);
            QVERIFY(thumb);
            QCOMPARE(thumb->size(), QSize(160, 100));
        }
    }

    // A thumbnail made again from the stored picture: the record stays the
    // file it was.
    void makingAThumbnailLeavesTheRecordAlone() {
        QVERIFY(QDir().mkpath(folder()));
        const CaptureDoc doc = plant(folder(), QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
        Library lib(folder());
        const ino_t recordFile = inode(file(doc.id, ".json"));
        QSignalSpy docs(&lib, &Library::docsChanged);
        QVERIFY(!lib.thumbnail(doc.id));  // made in the background
        QVERIFY(lib.makingThumbnail(doc.id));
        QVERIFY(thumbnailOf(lib, doc.id));
        QCOMPARE(lib.thumbVersion(), 1);
        QVERIFY(QFile::exists(file(doc.id, "-thumb.png")));
        QCOMPARE(inode(file(doc.id, ".json")), recordFile);
        QCOMPARE(docs.count(), 0);
    }

    // A large picture of plain content, a small file, while Qt may allocate
    // no more than a few megabytes for one decoded picture: its thumbnail is
    // still made, so the picture was never decoded whole.
    void aLargePictureIsReadReducedForItsThumbnail() {
        QVERIFY(QDir().mkpath(folder()));
        CaptureDoc doc;
        doc.created = doc.modified = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
        doc.width = 6000;
        doc.height = 4000;
        QVERIFY(writeAll(file(doc.id, ".json"), *DocRecord::write(doc)));
        {
            QImage big(6000, 4000, QImage::Format_RGB888);
            big.fill(Qt::white);
            for (int y = 0; y < big.height(); ++y) std::memset(big.scanLine(y), 0, 3 * 3000);  // left half black
            QVERIFY(big.save(file(doc.id, ".png")));
        }
        QVERIFY(QFileInfo(file(doc.id, ".png")).size() < 4 << 20);
        const int limit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(8);  // megabytes; the whole picture takes 92
        Library lib(folder());
        const std::optional<QImage> thumb = thumbnailOf(lib, doc.id);
        QImageReader::setAllocationLimit(limit);
        QVERIFY(thumb);
        QCOMPARE(thumb->size(), QSize(480, 320));
        QCOMPARE(thumb->pixelColor(100, 160), QColor(0, 0, 0));
        QCOMPARE(thumb->pixelColor(380, 160), QColor(255, 255, 255));
    }

    // Read reduced, a picture gives the thumbnail that it gives read whole:
    // the crop, turns, filter and marks land where they do at full size.
    void aReducedReadGivesTheSameThumbnail_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("plain") << "plain";
        QTest::newRow("cropped") << "crop";
        QTest::newRow("turned") << "turn";
        QTest::newRow("turned and cropped") << "turn crop";
        QTest::newRow("filtered") << "filter";
        QTest::newRow("with a mark and a border") << "mark border";
        // What works on the picture's own pixels works at the reduced scale.
        QTest::newRow("blurred") << "blur";
        QTest::newRow("masked") << "mask";
        QTest::newRow("cut") << "cut";
        QTest::newRow("cut, turned and blurred") << "cut turn blur";
        QTest::newRow("filled") << "fill";
        QTest::newRow("patched") << "patch";
        QTest::newRow("magnified") << "magnify";
    }
    void aReducedReadGivesTheSameThumbnail() {
        QFETCH(QString, change);
        QImage shot(2400, 1500, QImage::Format_RGBA8888_Premultiplied);
        shot.fill(QColor(240, 240, 240));
        {
            QPainter p(&shot);
            p.fillRect(QRect(0, 0, 1200, 750), QColor(200, 30, 30));
            p.fillRect(QRect(1600, 900, 600, 400), QColor(30, 60, 200));
        }
        Library lib(folder());
        CaptureDoc doc = *lib.add(shot, QString(), QString(), QStringLiteral("Area"), {});
        if (change.contains("crop")) doc.crop = QRectF(300, 200, 1500, 1100);
        if (change.contains("turn")) doc.orientation = Orientation{1, true};
        if (change.contains("filter")) doc.filter = QStringLiteral("invert");
        if (change.contains("mark")) {
            Annotation box;
            box.kind = Annotation::Kind::rect;
            box.filled = true;
            box.color = RGBA::bytes(20, 180, 20);
            box.start = QPointF(1000, 300);
            box.end = QPointF(1400, 700);
            doc.annotations = {box};
        }
        if (change.contains("border")) {
            doc.effects.border = true;
            doc.effects.borderWidth = 40;
        }
        const auto mark = [&](Annotation::Kind kind, QPointF start, QPointF end) {
            Annotation a;
            a.kind = kind;
            a.start = start;
            a.end = end;
            a.color = RGBA::bytes(250, 200, 0);
            a.lineWidth = 10;
            doc.annotations.append(a);
            return &doc.annotations.last();
        };
        if (change.contains("blur")) mark(Annotation::Kind::blur, QPointF(700, 400), QPointF(1700, 1100));
        if (change.contains("fill")) mark(Annotation::Kind::fill, QPointF(1900, 1100), QPointF(1900, 1100));
        if (change.contains("patch"))
            mark(Annotation::Kind::patch, QPointF(1500, 850), QPointF(2300, 1350))->points = {QPointF(-1000, -590)};
        if (change.contains("magnify")) mark(Annotation::Kind::magnify, QPointF(1000, 550), QPointF(1400, 950));
        std::optional<QImage> mask;
        if (change.contains("mask")) {
            QImage grey(2400, 1500, QImage::Format_Grayscale8);
            grey.fill(255);
            QPainter(&grey).fillRect(QRect(0, 0, 600, 1500), QColor(0, 0, 0));
            doc.maskID = QUuid::createUuid();
            QVERIFY(grey.save(lib.maskURL(doc.id, *doc.maskID)));
            mask = grey;
        }
        if (change.contains("cut")) doc.cuts = QList<Cut>{Cut{false, 300, 600, Cut::Edge::none}};
        const std::optional<QImage> whole = CaptureFiles::makeThumbnail(CaptureFiles::workingPicture(doc, shot, mask), doc);
        const std::optional<QImage> reduced = CaptureFiles::makeThumbnailFromFile(folder(), doc);
        QVERIFY(whole && reduced);
        QCOMPARE(reduced->size(), whole->size());
        const QImage a = whole->convertToFormat(QImage::Format_RGBA8888);
        const QImage b = reduced->convertToFormat(QImage::Format_RGBA8888);
        // Edges may blend a little differently (the reduced picture is
        // resampled twice); away from them every pixel agrees.
        const auto far = [](QColor p, QColor q) {
            return std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                             std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())}) > 24;
        };
        const auto nearAnEdge = [&](int x, int y) {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (a.rect().contains(x + dx, y + dy) && far(a.pixelColor(x, y), a.pixelColor(x + dx, y + dy)))
                        return true;
            return false;
        };
        // A reduced pixel may straddle the crop's edge and blend in a little
        // of what lies past it: the outermost pixels of a crop may differ.
        const auto onTheFrame = [&](int x, int y) {
            return doc.crop && (x == 0 || y == 0 || x == a.width() - 1 || y == a.height() - 1);
        };
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (far(a.pixelColor(x, y), b.pixelColor(x, y)) && !nearAnEdge(x, y) && !onTheFrame(x, y))
                    QFAIL(qPrintable(QStringLiteral("differs at %1, %2").arg(x).arg(y)));
    }

    // A record that states a size its picture doesn't have: thumbnails and
    // finished pictures come from the picture itself.
    void statedSizesAreNotTrusted() {
        QVERIFY(QDir().mkpath(folder()));
        CaptureDoc doc;
        doc.created = doc.modified = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
        doc.width = 60000;
        doc.height = 60000;
        QVERIFY(writeAll(file(doc.id, ".json"), *DocRecord::write(doc)));
        QVERIFY(picture(160, 100, Qt::white).save(file(doc.id, ".png")));
        Library lib(folder());
        const std::optional<QImage> thumb = thumbnailOf(lib, doc.id);
        QVERIFY(thumb);
        QCOMPARE(thumb->size(), QSize(160, 100));
        QCOMPARE(lib.flattened(doc.id)->size(), QSize(160, 100));
    }

    void tagsAndApps() {
        Library lib(folder());
        QVERIFY(lib.allTags().isEmpty());
        CaptureDoc a = *lib.add(picture(8, 8), QStringLiteral("Safari"), QString(), QStringLiteral("Area"), {});
        CaptureDoc b = *lib.add(picture(8, 8), QString(), QString(), QStringLiteral("Area"), {});
        CaptureDoc c = *lib.add(picture(8, 8), QStringLiteral("Mail"), QString(), QStringLiteral("Area"), {});
        lib.add(picture(8, 8), QStringLiteral("Safari"), QString(), QStringLiteral("Area"), {});
        QVERIFY(lib.allTags().isEmpty());
        a.tags = {QStringLiteral("web"), QStringLiteral("Bug")};
        b.tags = {QString(), QStringLiteral("web")};
        c.tags = {QStringLiteral("bug")};
        for (const CaptureDoc& d : {a, b, c}) QVERIFY(lib.save(d));
        QCOMPARE(lib.allTags(), (QStringList{QString(), QStringLiteral("Bug"), QStringLiteral("bug"), QStringLiteral("web")}));
        QCOMPARE(lib.allApps(), (QStringList{QStringLiteral("Mail"), QStringLiteral("Safari")}));
    }

    void exportNames_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expectedName");
        QTest::newRow("slashes") << "Report 3/4" << "Report 3-4";
        QTest::newRow("100 characters") << QString(100, QLatin1Char('x')) << QString(60, QLatin1Char('x'));
        QTest::newRow("other characters stay") << "a:b*c?\\d" << "a:b*c?\\d";
        // Sixty flags are sixty characters of eight bytes each: whole flags
        // are dropped until the name fits in 255 bytes.
        QString flags;
        for (int i = 0; i < 61; ++i) flags += QStringLiteral("🇫🇷");
        QTest::newRow("long graphemes") << flags << flags.left(4 * 27);  // 4 UTF-16 units a flag
    }

    void exportNames() {
        QFETCH(QString, title);
        QFETCH(QString, expectedName);
        CaptureDoc doc;
        doc.created = QDateTime(QDate(2026, 11, 12), QTime(9, 41, 0));
        doc.title = title;
        const QString name = CaptureFiles::exportName(doc);
        QCOMPARE(name, QStringLiteral("Pictova 2026-11-12 at 09.41.00 ") + expectedName + QStringLiteral(".png"));
        QVERIFY(name.toUtf8().size() <= 255);
    }

    // Names up to the 255-byte limit are written too.
    void exportTempWritesIntoAPrivateFolder_data() {
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "Report 3/4";
        QString flags;
        for (int i = 0; i < 61; ++i) flags += QStringLiteral("🇫🇷");
        QTest::newRow("flags") << flags;
        // A consonant with a vowel and a tone mark: one character of nine bytes.
        QTest::newRow("Thai") << QStringLiteral("กี่").repeated(50);
    }
    void exportTempWritesIntoAPrivateFolder() {
        QFETCH(QString, title);
        Library lib(folder());
        const CaptureDoc doc =
            *lib.add(picture(40, 30, QColor(10, 132, 255)), QStringLiteral("Files"), title, QStringLiteral("Area"), {});
        const auto path = lib.exportTemp(doc.id);
        QVERIFY(path);
        const QFileInfo info(*path);
        QCOMPARE(info.fileName(), CaptureFiles::exportName(*lib.doc(doc.id)));
        QCOMPARE(info.dir().dirName(), QStringLiteral("Pictova-") + uuidText(doc.id));
        QVERIFY(path->startsWith(home.filePath(QStringLiteral("runtime/pictova/"))));
        QCOMPARE(QFileInfo(info.path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        const QImage written(*path);
        QCOMPARE(written.size(), QSize(40, 30));
        QCOMPARE(written.pixelColor(20, 15), QColor(10, 132, 255));
        QCOMPARE(lib.exportTemp(doc.id), path);  // the same folder and name again
        QVERIFY(!lib.exportTemp(QUuid::createUuid()));
    }

    void workingPictureAppliesMaskCutsTurnAndFilterInOrder() {
        Library lib(folder());
        CaptureDoc doc = *lib.add(picture(40, 20, QColor(10, 132, 255)), QString(), QString(), QStringLiteral("Area"), {});
        // The mask drops columns 0-9 of the captured picture; the cut then
        // removes columns 10-19; a quarter turn clockwise makes those dropped
        // columns the top rows; grey scale takes the colour out.
        QImage grey(40, 20, QImage::Format_Grayscale8);
        grey.fill(255);
        for (int y = 0; y < 20; ++y) memset(grey.scanLine(y), 0, 10);
        const QUuid maskId = QUuid::createUuid();
        lib.cacheMask(maskId, grey);
        doc.maskID = maskId;
        doc.cuts = QList<Cut>{Cut{true, 10, 20, Cut::Edge::none}};
        doc.orientation = Orientation{1, false};
        doc.filter = QStringLiteral("grayscale");

        const QImage work = lib.working(doc, *lib.baseImage(doc.id));
        QCOMPARE(work.size(), QSize(20, 30));
        QCOMPARE(qAlpha(work.pixel(5, 9)), 0);
        const QColor kept = work.pixelColor(5, 10);
        QCOMPARE(kept.alpha(), 255);
        QCOMPARE(kept.red(), kept.green());
        QCOMPARE(kept.green(), kept.blue());

        // A filter name that is no filter, and a turn that comes full circle,
        // change nothing.
        doc.filter = QStringLiteral("vintage");
        doc.orientation = Orientation{4, false};
        const QImage plain = lib.working(doc, *lib.baseImage(doc.id));
        QCOMPARE(plain.size(), QSize(30, 20));
        QCOMPARE(plain.pixelColor(15, 10), QColor(10, 132, 255));
    }

    void finishedPicturesShowMarksAndCrop() {
        Library lib(folder());
        Annotation box;
        box.kind = Annotation::Kind::rect;
        box.filled = true;
        box.color = RGBA::bytes(255, 59, 48);
        box.start = QPointF(0, 0);
        box.end = QPointF(960, 1080);
        const CaptureDoc doc = *lib.add(picture(1920, 1080), QString(), QString(), QStringLiteral("Area"), {box});

        // The thumbnail is made from the finished picture, marks included.
        const QImage thumb = *lib.thumbnail(doc.id);
        QCOMPARE(thumb.size(), QSize(480, 270));
        QCOMPARE(thumb.pixelColor(100, 135), QColor(255, 59, 48));
        QCOMPARE(thumb.pixelColor(400, 135), QColor(250, 250, 250));

        CaptureDoc cropped = doc;
        cropped.crop = QRectF(900, 100, 200, 50);
        QVERIFY(lib.save(cropped));
        const QImage flat = *lib.flattened(doc.id);
        QCOMPARE(flat.size(), QSize(200, 50));
        QCOMPARE(flat.pixelColor(20, 25), QColor(255, 59, 48));
        QCOMPARE(flat.pixelColor(180, 25), QColor(250, 250, 250));

        const QImage exported(*lib.exportTemp(doc.id));
        QCOMPARE(exported.convertToFormat(flat.format()), flat);
    }

    void textPassStoresMaskedTextThatLaterSavesKeep() {
        Library lib(folder());
        const QImage page = textPicture(QStringLiteral("Contact jane.doe@example.com today"));
        page.save(QStringLiteral("/tmp/pictova-textpass.png"));
        const CaptureDoc added = *lib.add(page, QStringLiteral("Mail"), QString(), QStringLiteral("Area"), {});
        QVERIFY(added.text.isEmpty());  // it arrives later
        finishTextPasses();

        const QString text = lib.doc(added.id)->text;
        QVERIFY2(text.contains(QLatin1String("Contact")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\u2022\u2022\u2022")), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("example.com")), qPrintable(text));
        QCOMPARE(DocRecord::read(readAll(file(added.id, ".json")))->text, text);
        QCOMPARE(lib.doc(added.id)->modified, added.modified);  // not touched

        // An editor's copy from before the pass saves over it: the text stays.
        CaptureDoc older = added;
        older.tags = {QStringLiteral("edited")};
        QVERIFY(lib.save(older, page));
        QCOMPARE(lib.doc(added.id)->text, text);
        QCOMPARE(lib.doc(added.id)->tags, older.tags);
        QCOMPARE(DocRecord::read(readAll(file(added.id, ".json")))->text, text);
        QCOMPARE(Library(folder()).doc(added.id)->text, text);
    }

    // What a capture's marks hide is masked in its stored text however it is
    // read: here a code that no pattern knows.
    void textPassMasksWhatMarksHide_data() {
        QTest::addColumn<int>("mark");  // 0 none, 1 blur, 2 solid box, 3 outlined box
        QTest::addColumn<bool>("inBackground");
        QTest::newRow("no mark") << 0 << false;
        QTest::newRow("blur") << 1 << false;
        QTest::newRow("solid box") << 2 << false;
        QTest::newRow("outline hides nothing") << 3 << false;
        QTest::newRow("blur, added in the background") << 1 << true;
    }
    void textPassMasksWhatMarksHide() {
        QFETCH(int, mark);
        QFETCH(bool, inBackground);
        const QString before = QStringLiteral("Ticket "), code = QStringLiteral("QX7K4eC39"), after = QStringLiteral(" closed");
        const QImage page = textPicture(before + code + after);
        const QFontMetricsF metrics(Fonts::ui(40));
        const QRectF codeBox(30 + metrics.horizontalAdvance(before), 55 - metrics.height() / 2,
                             metrics.horizontalAdvance(code), metrics.height());
        QList<Annotation> marks;
        if (mark == 1) marks << Marks::filledBox(Annotation::Kind::blur, codeBox.adjusted(-4, -4, 4, 4), RGBA(0, 0, 0, 1));
        if (mark == 2) marks << Marks::filledBox(Annotation::Kind::rect, codeBox.adjusted(-4, -4, 4, 4), RGBA(0, 0, 0, 1));
        if (mark == 3) {
            marks << Marks::filledBox(Annotation::Kind::rect, codeBox.adjusted(-4, -4, 4, 4), RGBA(0, 0, 0, 1));
            marks.last().filled = false;
        }

        Library lib(folder());
        QUuid id;
        if (inBackground) {
            Library::NewCapture capture;
            capture.picture = page;
            capture.kind = QStringLiteral("Area");
            capture.annotations = marks;
            lib.addInBackground(capture, [&](std::optional<CaptureDoc> doc) {
                if (doc) id = doc->id;
            });
            QTRY_VERIFY(!id.isNull());
        } else {
            id = lib.add(page, QString(), QString(), QStringLiteral("Area"), marks)->id;
        }
        QTRY_VERIFY(!lib.doc(id)->text.isEmpty());
        const QString text = lib.doc(id)->text;
        QVERIFY2(text.contains(QLatin1String("Ticket")) && text.contains(QLatin1String("closed")), qPrintable(text));
        const bool hidden = mark == 1 || mark == 2;
        // Any three characters of the code in a row would give it away.
        for (qsizetype i = 0; hidden && i + 3 <= code.size(); ++i)
            QVERIFY2(!text.contains(code.mid(i, 3), Qt::CaseInsensitive), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\u2022\u2022\u2022")) == hidden, qPrintable(text));
        if (!hidden) QVERIFY2(text.contains(QLatin1String("eC39")), qPrintable(text));  // the code can be read
        QTRY_COMPARE(DocRecord::read(readAll(file(id, ".json")))->text, text);
    }

    // A mark that hides the code, added in an editor after the text was
    // stored, masks it in the text; taken away again, the code is back.
    void textPassFollowsMarksSavedLater() {
        const QString code = QStringLiteral("QX7K4eC39");
        const QImage page = textPicture(QStringLiteral("Ticket ") + code + QStringLiteral(" closed"));
        const QFontMetricsF metrics(Fonts::ui(40));
        const QRectF codeBox(30 + metrics.horizontalAdvance(QStringLiteral("Ticket ")), 55 - metrics.height() / 2,
                             metrics.horizontalAdvance(code), metrics.height());
        Library lib(folder());
        const CaptureDoc added = *lib.add(page, QString(), QString(), QStringLiteral("Area"), {});
        QTRY_VERIFY(lib.doc(added.id)->text.contains(QLatin1String("eC39")));

        CaptureDoc edited = *lib.doc(added.id);
        edited.annotations << Marks::filledBox(Annotation::Kind::blur, codeBox.adjusted(-4, -4, 4, 4), RGBA(0, 0, 0, 1));
        QVERIFY(lib.save(edited));  // the record alone, no picture handed over
        QTRY_VERIFY(lib.doc(added.id)->text.contains(QStringLiteral("\u2022\u2022\u2022")));
        QString text = lib.doc(added.id)->text;
        QVERIFY2(!text.contains(QLatin1String("eC39")) && text.contains(QLatin1String("closed")), qPrintable(text));
        QTRY_COMPARE(DocRecord::read(readAll(file(added.id, ".json")))->text, text);

        // Saving again with the same marks leaves the text alone.
        edited.tags = {QStringLiteral("done")};
        QVERIFY(lib.save(edited));
        finishTextPasses();
        QCOMPARE(lib.doc(added.id)->text, text);

        edited.annotations.clear();
        QVERIFY(lib.saveInBackground(edited, QImage(), false, true));
        QTRY_VERIFY(lib.doc(added.id)->text.contains(QLatin1String("eC39")));
    }

    // A mark saved while the first reading is still under way: the text that
    // lands is the one masked by it, whichever reading ends first.
    void textPassOfOlderMarksNeverLandsLast() {
        const QString code = QStringLiteral("QX7K4eC39");
        const QImage page = textPicture(QStringLiteral("Ticket ") + code + QStringLiteral(" closed"));
        const QFontMetricsF metrics(Fonts::ui(40));
        const QRectF codeBox(30 + metrics.horizontalAdvance(QStringLiteral("Ticket ")), 55 - metrics.height() / 2,
                             metrics.horizontalAdvance(code), metrics.height());
        Library lib(folder());
        CaptureDoc doc = *lib.add(page, QString(), QString(), QStringLiteral("Area"), {});
        doc.annotations << Marks::filledBox(Annotation::Kind::rect, codeBox.adjusted(-4, -4, 4, 4), RGBA(0, 0, 0, 1));
        QVERIFY(lib.save(doc));
        finishTextPasses();
        const QString text = lib.doc(doc.id)->text;
        QVERIFY2(text.contains(QStringLiteral("\u2022\u2022\u2022")) && !text.contains(QLatin1String("eC39")), qPrintable(text));
    }

    // A capture whose private details were hidden by what the scan found: the
    // key is masked in the stored text too.
    void textPassMasksWhatTheScanHid() {
        const QString key = QStringLiteral("sk_live_4eC39HqLyjWDarjtT1zdp7dc");
        const QImage page = textPicture(QStringLiteral("key ") + key);
        const QList<Annotation> marks = Redactor::annotations(Redactor::find(page), false);
        QVERIFY(!marks.isEmpty());
        Library lib(folder());
        const QUuid id = lib.add(page, QString(), QString(), QStringLiteral("Area"), marks)->id;
        QTRY_VERIFY(!lib.doc(id)->text.isEmpty());
        const QString text = lib.doc(id)->text;
        QVERIFY2(text.startsWith(QLatin1String("key")), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("4eC39")) && !text.contains(QLatin1String("zdp7")), qPrintable(text));
    }

    void textPassLeavesBlankPicturesAndDeletedDocumentsAlone() {
        Library lib(folder());
        const CaptureDoc blank = *lib.add(picture(300, 200), QString(), QString(), QStringLiteral("Area"), {});
        const CaptureDoc gone = *lib.add(textPicture(QStringLiteral("Quarterly report")), QString(), QString(),
                                         QStringLiteral("Area"), {});
        lib.deleteDocs({gone.id});
        finishTextPasses();
        QVERIFY(lib.doc(blank.id)->text.isEmpty());
        QVERIFY(!lib.doc(gone.id));
        QVERIFY(!QFile::exists(file(gone.id, ".json")));
    }

    void documentationClock() {
        Library lib(folder(), true);
        lib.docsReset();
        const QDate day(2026, 11, 12);
        QList<CaptureDoc> docs;
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        for (int i = 0; i < 3; ++i)
            docs << *lib.add(picture(8, 8), QStringLiteral("Safari"), QString(), QStringLiteral("Window"), {});
        QCOMPARE(docs[0].created, QDateTime(day, QTime(9, 41)));
        QCOMPARE(docs[1].created, QDateTime(day, QTime(9, 48)));
        QCOMPARE(docs[2].created, QDateTime(day, QTime(9, 55)));
        QVERIFY(docs[2].modified >= before);  // the present time

        lib.docsReset();
        QVERIFY(lib.docs().isEmpty());
        QVERIFY(QDir(folder()).isEmpty());  // deleted for good, not to the Trash
        QCOMPARE(lib.add(picture(8, 8), QString(), QString(), QStringLiteral("Area"), {})->created,
                 QDateTime(day, QTime(9, 41)));

        // Minutes carry over into hours and the next day.
        for (int i = 0; i < 206; ++i) Library::docsClock();
        QCOMPARE(Library::docsClock(), QDateTime(day.addDays(1), QTime(9, 50)));

        Library normal(dir->filePath(QStringLiteral("normal")));
        const CaptureDoc plain = *normal.add(picture(8, 8), QString(), QString(), QStringLiteral("Area"), {});
        normal.docsReset();  // does nothing outside documentation mode
        QVERIFY(normal.doc(plain.id));
        QVERIFY(plain.created >= before);
    }
};

QTEST_MAIN(LibraryTest)
#include "LibraryTest.moc"
