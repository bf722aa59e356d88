// The road of a finished capture: messages, the saved copy and its name, the
// preset's tag and effects, and grabbed text.

#include "shell/AppDelegate.h"
#include "shell/CaptureRoad.h"
#include "support/ShellRig.h"
#include "common/ChildProcess.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>


using namespace pictova;
using namespace pictova::testing;
using Check = CaptureRoad::PrivacyCheck;

namespace {

// One opaque colour in a fixed format, so two calls with the same size compare equal. The tests
// call it again for the expected picture and keep no copy of the first.
QImage picture(int w = 40, int h = 30) {
    QImage i(w, h, QImage::Format_RGBA8888_Premultiplied);
    i.fill(QColor(30, 120, 200));
    return i;
}

// Fine detail that a blur changes.
QImage checker() {
    // Pixels are white where x + y is even and black where it is odd: (0, 0) is white, (1, 0)
    // black. Side by side they differ everywhere, whereas the flat colour of picture() would look
    // the same after a blur.
    QImage i(40, 30, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < i.height(); ++y)
        for (int x = 0; x < i.width(); ++x) i.setPixelColor(x, y, (x + y) % 2 ? Qt::black : Qt::white);
    return i;
}

// Sets these two switches and leaves the rest at their defaults; tests add a save folder, a
// preset, a border or the hiding of private details afterwards.
CaptureOptions options(bool editor, bool copy) {
    CaptureOptions o;
    o.openEditor = editor;
    o.copy = copy;
    return o;
}

// The fixed creation time gives a file name that can be written out in full: 4 March 2026,
// 05:06:07 becomes "2026-03-04 at 05.06.07". It is local time, so the expected name is the same in
// any time zone.
CaptureDoc docNamed(const QString& title) {
    CaptureDoc d;
    d.title = title;
    d.created = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::LocalTime);
    return d;
}

}  // namespace

// The static helpers for the summary, the file name, the line count and the written copy are
// called directly. The road as a whole is run through the delegate of a launched rig, and its
// outcome is read from the rig's desktop, its list of opened editors and its library.
class CaptureRoadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Made without the finder of private details, the road stops the
    // program as it is made, in every build, naming the missing member.
    void aMissingServiceIsRefused() {
        // The parent returns here; the child goes on to the constructor, which must not return.
        if (!inChild()) return expectRefused(QStringLiteral("CaptureRoad"), QStringLiteral("findPrivate"));
        ShellRig rig;
        // The null in fourth place is the finder; the other arguments are valid, so nothing else
        // can be the cause of the refusal.
        CaptureRoad road(*rig.library, rig.settings, rig.desktop, nullptr);
    }

    void summaries_data() {
        QTest::addColumn<bool>("copied");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("check");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("text");
        // The enum travels as an int and is cast back in the test, so it needs no column type of
        // its own.
        QTest::newRow("copied") << true << "Area" << int(Check::off) << 0 << "" << "Captured and copied";
        QTest::newRow("not copied") << false << "Window" << int(Check::off) << 0 << "" << "Captured";
        // The test passes 1200 by 5400 in each row, but the size is shown for the kind "Scrolling"
        // alone.
        QTest::newRow("scrolling size") << false << "Scrolling" << int(Check::off) << 0 << "" << "Captured (1200 × 5400)";
        // A check that ran and found nothing says "0 hidden", while one that was off, as in the
        // rows above, adds nothing. The last row keeps a third case apart, the check that could
        // not run, so that it is not read as a clean result.
        QTest::newRow("nothing found") << false << "Area" << int(Check::done) << 0 << "" << "Captured · 0 hidden";
        QTest::newRow("everything") << true << "Scrolling" << int(Check::done) << 2 << "Pictova x.png"
                                    << "Captured and copied (1200 × 5400) · 2 hidden · saved to Pictova x.png";
        QTest::newRow("check could not run") << true << "Area" << int(Check::couldNotRun) << 0 << ""
                                             << "Captured and copied · private details not checked";
    }
    void summaries() {
        QFETCH(bool, copied);
        QFETCH(QString, kind);
        QFETCH(int, check);
        QFETCH(int, hidden);
        QFETCH(QString, saved);
        QFETCH(QString, text);
        // summary takes an absent name, not an empty one, to mean that no copy was saved.
        const std::optional<QString> name = saved.isEmpty() ? std::nullopt : std::optional<QString>(saved);
        QCOMPARE(CaptureRoad::summary(copied, kind, QSize(1200, 5400), Check(check), hidden, name), text);
    }

    void copyNames_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        const QString p = QStringLiteral("Pictova 2026-03-04 at 05.06.07 ");
        QTest::newRow("png") << "Notes" << "png" << 1 << p + "Notes.png";
        QTest::newRow("jpg") << "Notes" << "jpg" << 1 << p + "Notes.jpg";
        // The format has to be exactly "jpg" to give that ending; "jpeg" falls back to png.
        QTest::newRow("jpeg is not jpg") << "Notes" << "jpeg" << 1 << p + "Notes.png";
        // Number 1 is left out of the name; from 2 on it follows the title after a space.
        QTest::newRow("second") << "Notes" << "png" << 2 << p + "Notes 2.png";
        // A slash would be read as a folder boundary, so each one becomes a hyphen.
        QTest::newRow("slashes") << "a/b/c" << "png" << 1 << p + "a-b-c.png";
        QTest::newRow("cut to 60") << QString(70, 'x') << "png" << 1 << p + QString(60, 'x') + ".png";
        // Three emoji of 4 bytes and two joiners of 3 bytes make 12 + 6 = 18 bytes in UTF-8. A cut
        // inside the sequence would leave a different picture or a stray joiner.
        const QString family = QString::fromUtf8("👨‍👩‍👧");  // one character, 18 bytes
        QString many;
        // Twenty characters are well within the limit of 60, but they take 20 x 18 = 360 bytes, so
        // here it is the byte limit that cuts the title.
        for (int i = 0; i < 20; ++i) many += family;
        QString fits;
        // The sum is 31 + 216 + 7 = 254 bytes, and a thirteenth family would make it 272. The 7
        // bytes are " 12.png", so the number and the ending take room away from the title. Twelve
        // families are 96 UTF-16 units, which shows that the limit of 60 counts whole characters
        // and not QString's units.
        for (int i = 0; i < 12; ++i) fits += family;  // 31 + 12 x 18 + 7 bytes: the most that fit
        QTest::newRow("never over 255 bytes, never a split character")
            << many << "png" << 12 << p + fits + " 12.png";
    }
    void copyNames() {
        QFETCH(QString, title);
        QFETCH(QString, format);
        QFETCH(int, number);
        QFETCH(QString, name);
        const QString got = CaptureRoad::copyName(docNamed(title), format, number);
        QCOMPARE(got, name);
        // Measured in UTF-8 bytes because common file systems limit a name to 255 bytes, not
        // characters.
        QVERIFY(got.toUtf8().size() <= 255);
    }

    void lineCounts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("one") << "hello" << 1;
        // Lines without text are not counted: splitting at the feeds gives "one", "", "two" and
        // "", of which two remain.
        QTest::newRow("blank line between, trailing feed") << "one\n\ntwo\n" << 2;
        QTest::newRow("only feeds") << "\n\n" << 0;
    }
    void lineCounts() {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QCOMPARE(CaptureRoad::lineCount(text), lines);
    }

    void grabbedText() {
        ShellRig rig;
        AppDelegate& d = rig.launch();
        // Drops whatever the launch itself reported, so that the list below holds the road's
        // messages alone.
        rig.desktop.messages.clear();
        // Empty text gives a message but no copy, so the clipboard keeps what it had. That is why
        // copiedTexts ends up with a single entry after two calls.
        d.road()->textGrabbed(QString());
        d.road()->textGrabbed(QStringLiteral("one line"));
        QCOMPARE(rig.desktop.messageTexts(), (QStringList{"No text found", "Text copied (1 lines)"}));
        QCOMPARE(rig.desktop.copiedTexts, QStringList{QStringLiteral("one line")});
    }

    // The editor goes before the thumbnail, and the thumbnail before the summary. A saved copy is
    // announced by a message of its own beside a thumbnail and as part of the summary without one;
    // with the editor open there is no message at all.
    void whatIsShownAtTheEnd_data() {
        QTest::addColumn<bool>("editor");
        QTest::addColumn<bool>("thumbnail");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("message");  // "" for none; "*" for the saved name
        QTest::newRow("editor, even with a saved copy") << true << true << true << true << "";
        QTest::newRow("thumbnail") << false << true << true << false << "";
        QTest::newRow("thumbnail with a saved copy") << false << true << false << true << "Saved to *";
        QTest::newRow("summary, copied") << false << false << true << false << "Captured and copied";
        QTest::newRow("summary, saved") << false << false << false << true << "Captured · saved to *";
    }
    void whatIsShownAtTheEnd() {
        QFETCH(bool, editor);
        QFETCH(bool, thumbnail);
        QFETCH(bool, copy);
        QFETCH(bool, save);
        QFETCH(QString, message);
        ShellRig rig;
        // The thumbnail is a setting of the application, while the editor, the copy and the save
        // folder belong to the single capture.
        rig.settings.setShowThumbnail(thumbnail);
        AppDelegate& d = rig.launch();
        rig.desktop.messages.clear();
        CaptureOptions o = options(editor, copy);
        // The test does not create this folder. When nothing is saved it stays missing, and
        // listing it gives no files, which matches the expected count of 0.
        const QString folder = rig.dir.filePath(QStringLiteral("copies"));
        if (save) o.saveFolder = QUrl::fromLocalFile(folder);
        d.road()->handleCapture(picture(), QStringLiteral("Notes"), QStringLiteral("Plan"), QStringLiteral("Area"), o);

        QTRY_COMPARE(rig.library->docs().size(), 1);
        // The road ends with the editor, the thumbnail or a message; a saved
        // copy is written off the main thread before it.
        QTRY_VERIFY(!rig.editors.isEmpty() || !rig.desktop.thumbnails.isEmpty() || !rig.desktop.messages.isEmpty());
        const CaptureDoc doc = rig.library->docs().first();
        // The library keeps the picture under the entry's id, apart from the saved copy with its
        // readable name.
        QVERIFY(QFile::exists(rig.library->folder() + "/" + uuidText(doc.id) + ".png"));
        QCOMPARE(rig.editors, editor ? QList<QUuid>{doc.id} : QList<QUuid>{});
        QCOMPARE(rig.desktop.thumbnails, !editor && thumbnail ? QList<QUuid>{doc.id} : QList<QUuid>{});
        QCOMPARE(rig.desktop.copiedPictures.size(), copy ? 1 : 0);
        const QStringList files = QDir(folder).entryList(QDir::Files);
        QCOMPARE(files.size(), save ? 1 : 0);
        QString expected = message;
        // first() needs a file in the list. The count compared above ensures that, since QCOMPARE
        // leaves the test when it fails.
        if (save) expected.replace(QLatin1Char('*'), files.first());
        QCOMPARE(rig.desktop.messageTexts(), expected.isEmpty() ? QStringList{} : QStringList{expected});
        if (!save) return;
        // Built from the stored entry, so the title and creation time in the library must be the
        // ones the road used for the file name.
        QCOMPARE(files.first(), CaptureRoad::copyName(doc, QStringLiteral("png")));
        // The copy holds the capture's pixels.
        const QImage saved(QDir(folder).filePath(files.first()));
        // A loaded file may come back in another pixel format, so it is converted first. PNG loses
        // nothing, so the pixels can be compared exactly.
        QCOMPARE(saved.convertToFormat(QImage::Format_RGBA8888_Premultiplied), picture());
    }

    void hidingPrivateDetails_data() {
        QTest::addColumn<bool>("canCheck");
        QTest::addColumn<int>("found");
        QTest::addColumn<QString>("summary");
        QTest::newRow("two found") << true << 2 << "Captured and copied · 2 hidden";
        QTest::newRow("nothing found") << true << 0 << "Captured and copied · 0 hidden";
        QTest::newRow("no text recognition") << false << 0 << "Captured and copied · private details not checked";
    }
    void hidingPrivateDetails() {
        QFETCH(bool, canCheck);
        QFETCH(int, found);
        QFETCH(QString, summary);
        ShellRig rig;
        rig.settings.setShowThumbnail(false);
        // No value means that the check could not run; an empty list means that it ran and found
        // nothing. The road words its summary differently for the two.
        rig.findPrivate = [&](const QImage&) -> std::optional<QList<Annotation>> {
            if (!canCheck) return std::nullopt;
            QList<Annotation> marks;
            for (int i = 0; i < found; ++i) {
                Annotation a;
                a.kind = Annotation::Kind::blur;
                // Each mark is a 6 by 6 square, the next one 10 further right: x runs from 2 to 8
                // for the first and from 12 to 18 for the second. Both lie inside the 40 by 30
                // picture.
                a.start = QPointF(2 + i * 10, 2);
                a.end = QPointF(8 + i * 10, 8);
                marks.append(a);
            }
            return marks;
        };
        AppDelegate& d = rig.launch();
        rig.desktop.messages.clear();
        CaptureOptions o = options(false, true);
        o.redact = true;
        d.road()->handleCapture(checker(), QString(), QString(), QStringLiteral("Area"), o);
        // Compared without waiting: the notice must be out before handleCapture returns and the
        // summary must not be, or the list would already hold two messages.
        QCOMPARE(rig.desktop.messageTexts(), QStringList{QStringLiteral("Hiding private details…")});
        QTRY_COMPARE(rig.desktop.messages.size(), 2);
        QCOMPARE(rig.desktop.messages[1].text, summary);
        QCOMPARE(rig.library->docs().first().annotations.size(), found);
        // Flattened only when there is something to draw.
        QCOMPARE(rig.desktop.copiedPictures.first() == checker(), found == 0);
    }

    void aPresetTagsAndStoresItsEffects() {
        ShellRig rig;
        AppDelegate& d = rig.launch();
        // The capture has a preset but neither border nor shadow, so the tag is stored and both
        // effects stay off.
        CaptureOptions o = options(false, true);
        o.preset = QStringLiteral("Docs");
        d.road()->handleCapture(picture(), QString(), QString(), QStringLiteral("Area"), o);
        QTRY_COMPARE(rig.library->docs().size(), 1);
        const CaptureDoc doc = rig.library->docs().first();
        QCOMPARE(doc.tags, QStringList{QStringLiteral("Docs")});
        QVERIFY(!doc.effects.border);
        QVERIFY(!doc.effects.shadow);
        QCOMPARE(rig.library->doc(doc.id)->tags, QStringList{QStringLiteral("Docs")});
        // The record on disk holds the tag too.
        QCOMPARE(Library(rig.library->folder()).doc(doc.id)->tags, QStringList{QStringLiteral("Docs")});
        QCOMPARE(rig.desktop.copiedPictures.first(), picture());  // the raw capture

        // With a border the copy is the finished picture, larger than the capture.
        // The saved copy is that finished picture too.
        o.border = true;
        const QString folder = rig.dir.filePath(QStringLiteral("copies"));
        o.saveFolder = QUrl::fromLocalFile(folder);
        d.road()->handleCapture(picture(), QString(), QString(), QStringLiteral("Area"), o);
        // The entry and the copied picture are waited for one after the other, because the entry
        // can be in the library before the finished picture is drawn.
        QTRY_COMPARE(rig.library->docs().size(), 2);
        QTRY_COMPARE(rig.desktop.copiedPictures.size(), 2);  // drawn off the main thread first
        // The newest entry comes first, so this is the capture with the border and not the earlier
        // one.
        QVERIFY(rig.library->docs().first().effects.border);
        QVERIFY(Library(rig.library->folder()).doc(rig.library->docs().first().id)->effects.border);
        const QImage finished = rig.desktop.copiedPictures.last();
        QVERIFY(finished.width() > picture().width());
        // Listed without another wait, so the road must have written the file by the time the
        // picture is copied. The first capture had no save folder, hence one file for two
        // captures.
        const QStringList files = QDir(folder).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        // Both pictures have to be in the same format before they are compared, and the copied one
        // sets it.
        QCOMPARE(QImage(QDir(folder).filePath(files.first())).convertToFormat(finished.format()), finished);
    }

    void copiesNeverReplaceAFile() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("deep/er/copies"));  // made as needed
        const CaptureDoc doc = docNamed(QStringLiteral("Same"));
        QCOMPARE(CaptureRoad::writeCopy(picture(), doc, folder, QStringLiteral("png")),
                 std::optional<QString>(CaptureRoad::copyName(doc, QStringLiteral("png"))));
        // A file someone else put at the next name stays as it is.
        const QString planted = QDir(folder).filePath(CaptureRoad::copyName(doc, QStringLiteral("png"), 2));
        {
            // The inner scope closes the file, so its bytes are on disk before writeCopy looks for
            // a free name.
            QFile f(planted);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("theirs");
        }
        // The first copy holds the name without a number and the planted file holds number 2, so
        // the next free name is number 3.
        QCOMPARE(CaptureRoad::writeCopy(picture(), doc, folder, QStringLiteral("png")),
                 std::optional<QString>(CaptureRoad::copyName(doc, QStringLiteral("png"), 3)));
        QFile f(planted);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("theirs"));
        const QImage written(QDir(folder).filePath(CaptureRoad::copyName(doc, QStringLiteral("png"), 3)));
        // Size alone is compared here; whatIsShownAtTheEnd compares the pixels of a saved copy.
        QCOMPARE(written.size(), picture().size());
        // The ending is part of the name, so a jpg copy starts again without a number although
        // three png names are taken.
        QCOMPARE(CaptureRoad::writeCopy(picture(), doc, folder, QStringLiteral("jpg")),
                 std::optional<QString>(CaptureRoad::copyName(doc, QStringLiteral("jpg"))));
    }

    // The message has to name the folder "Locked" in each row. Taking what follows the last slash
    // would give an empty name for the second and third.
    void aCopyThatCantBeWrittenSaysSo_data() {
        QTest::addColumn<QString>("tail");
        QTest::newRow("plain path") << "/Locked";
        QTest::newRow("path ending in a slash") << "/Locked/";
        QTest::newRow("two slashes at the end") << "/Locked//";
    }
    void aCopyThatCantBeWrittenSaysSo() {
        QFETCH(QString, tail);
        ShellRig rig;
        rig.settings.setShowThumbnail(false);
        AppDelegate& d = rig.launch();
        // A file stands where a folder on the way should be.
        const QString file = rig.dir.filePath(QStringLiteral("plain"));
        {
            // No folder can be made below a plain file, whatever rights the user has. Taking away
            // write permission would not stop a user who has all rights.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString folder = file + tail;
        // The helper reports the failure by returning no name; the road run below turns that into
        // a message.
        QCOMPARE(CaptureRoad::writeCopy(picture(), docNamed(QStringLiteral("x")), folder, QStringLiteral("png")),
                 std::nullopt);
        // The road says so, and then goes on without a saved copy.
        rig.desktop.messages.clear();
        // No editor, no thumbnail and no clipboard copy, so the road ends with the bare summary
        // "Captured", without a part about saving.
        CaptureOptions o = options(false, false);
        o.saveFolder = QUrl::fromLocalFile(folder);
        d.road()->handleCapture(picture(), QString(), QString(), QStringLiteral("Area"), o);
        QTRY_COMPARE(rig.desktop.messageTexts().size(), 2);
        QCOMPARE(rig.desktop.messageTexts(),
                 (QStringList{QStringLiteral("Couldn't save to Locked"), QStringLiteral("Captured")}));
        // The failed copy does not undo the capture, which is in the library all the same.
        QCOMPARE(rig.library->docs().size(), 1);

        // Nor can a null picture be encoded; nothing is left behind.
        const QString open = rig.dir.filePath(QStringLiteral("Open")) + tail.mid(7);
        // This folder can be made, unlike the one above, so the missing name comes from the
        // picture alone.
        QCOMPARE(CaptureRoad::writeCopy(QImage(), docNamed(QStringLiteral("x")), open, QStringLiteral("png")),
                 std::nullopt);
        QVERIFY(QDir(open).entryList(QDir::Files).isEmpty());
    }

    void aRefusedCaptureStopsTheRoad() {
        ShellRig rig;
        const QString blocked = rig.dir.filePath(QStringLiteral("blocked"));
        {
            QFile f(blocked);
            QVERIFY(f.open(QIODevice::WriteOnly));  // a file where the folder should be
        }
        // Replaced before the launch, because the assignment destroys the earlier library and the
        // delegate has to be built on the new one.
        rig.library = std::make_unique<Library>(blocked);
        AppDelegate& d = rig.launch();
        rig.desktop.messages.clear();
        // Both the editor and the clipboard copy are asked for, so finding neither below shows
        // that the road stopped. Storing comes before them, as the editor is opened by the id of
        // the stored entry.
        d.road()->handleCapture(picture(), QString(), QString(), QStringLiteral("Area"), options(true, true));
        // The whole list is compared, so no summary may follow the failure message.
        QTRY_COMPARE(rig.desktop.messageTexts(), QStringList{QStringLiteral("Couldn't save the capture")});
        QVERIFY(rig.desktop.copiedPictures.isEmpty());
        QVERIFY(rig.editors.isEmpty());
    }
};

QTEST_MAIN(CaptureRoadTest)
#include "CaptureRoadTest.moc"
