// Simplify and background removal in the editor: results applied as one undo
// step, busy flags, messages, and the stored background mask.

#include "support/ModelFixture.h"
#include "support/TextPicture.h"

#include "model/Renderer.h"
#include "model/Simplifier.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QUndoStack>

using namespace pictova;
using namespace pictova::testing;

namespace {

bool isSimplifyMark(const Annotation& a) { return a.tag == Simplifier::tag(); }

qsizetype simplifyMarks(const EditorModel& m) {
    return std::count_if(m.doc().annotations.begin(), m.doc().annotations.end(), isSimplifyMark);
}

// A white picture with a coloured panel in the middle.
QImage panelPicture(int w = 300, int h = 200) {
    QImage picture = solid(w, h, Qt::white);
    QPainter(&picture).fillRect(QRect(w / 3, h / 4, w / 3, h / 2), QColor(30, 120, 220));
    return picture;
}

int alphaAt(const QImage& picture, int x, int y) { return qAlpha(picture.pixel(x, y)); }

}  // namespace

class EditorModelSimplifyTest : public QObject {
    Q_OBJECT

    ModelFixture fx;

private Q_SLOTS:
    void init() { fx.reset(); }

    // ---- simplify ----------------------------------------------------------------------

    void simplifyReplacesTheEarlierRunAndUndoes() {
        const QImage picture = textPicture(500, 200, {{QPointF(30, 80), QStringLiteral("Account settings")}});
        const Annotation arrow = mark(Annotation::Kind::arrow, QPointF(5, 5), QPointF(40, 40));
        const Annotation box = mark(Annotation::Kind::rect, QPointF(60, 60), QPointF(90, 90));
        auto m = fx.model(docFor(picture, {arrow, box}), picture);
        m->select(arrow.id);

        m->simplifyRun().simplify();
        QVERIFY(m->simplifyRun().busy());
        m->simplifyRun().simplify();  // pressed again while running: ignored
        QTRY_VERIFY_WITH_TIMEOUT(!m->simplifyRun().busy(), 20000);
        QCOMPARE(m->undo().count(), 1);
        QCOMPARE(m->undo().undoText(), QStringLiteral("Simplify"));
        const qsizetype firstRun = simplifyMarks(*m);
        QVERIFY(firstRun >= 2);  // the background and at least one word bar
        QVERIFY(m->simplifyRun().hasMarks());
        QVERIFY(m->selectedIDs().isEmpty());
        // The untagged marks first, in their order; the new marks above them.
        QCOMPARE(m->doc().annotations[0], arrow);
        QCOMPARE(m->doc().annotations[1], box);
        QCOMPARE(m->doc().annotations.size(), 2 + firstRun);
        // The whole picture's background comes first.
        QCOMPARE(m->doc().annotations[2].box(), QRectF(0, 0, 500, 200));

        endEvent();
        m->simplifyRun().setWhole(false);
        m->simplifyRun().simplify();
        QTRY_VERIFY_WITH_TIMEOUT(!m->simplifyRun().busy(), 20000);
        QCOMPARE(m->undo().count(), 2);
        const qsizetype secondRun = simplifyMarks(*m);
        QVERIFY(secondRun >= 1 && secondRun < firstRun);  // word bars only this time
        QCOMPARE(m->doc().annotations.size(), 2 + secondRun);
        QCOMPARE(m->doc().annotations[0], arrow);
        QCOMPARE(m->doc().annotations[1], box);

        m->undo().undo();
        QCOMPARE(simplifyMarks(*m), firstRun);
        m->undo().undo();
        QCOMPARE(m->doc().annotations, (QList<Annotation>{arrow, box}));
    }

    void simplifyWithNothingToDrawSaysSo() {
        const QImage picture = solid(300, 200);
        auto m = fx.model(docFor(picture), picture);
        m->simplifyRun().setWhole(false);  // no text: no word bars either
        QSignalSpy messages(m.get(), &EditorModel::messageShown);
        m->simplifyRun().simplify();
        QTRY_VERIFY_WITH_TIMEOUT(!m->simplifyRun().busy(), 20000);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Nothing to simplify here"));
        QCOMPARE(messages.first().at(1).toString(), QStringLiteral("square.on.square.dashed"));
        QCOMPARE(m->undo().count(), 0);
        QVERIFY(m->doc().annotations.isEmpty());
    }

    // Blocks drawn for the picture before a turn would lie across the turned
    // one: the run starts again and its marks fit the new canvas.
    void simplifyAfterATurnDrawsTheTurnedPicture() {
        const QImage picture = panelPicture(300, 200);
        auto m = fx.model(docFor(picture), picture);
        m->simplifyRun().simplify();
        Orientation turn;
        turn.turns = 1;
        m->orient(turn, QStringLiteral("Rotate Right"));
        QTRY_VERIFY_WITH_TIMEOUT(!m->simplifyRun().busy(), 20000);
        QVERIFY(m->simplifyRun().hasMarks());
        const QRectF canvas(0, 0, 200, 300);
        QCOMPARE(m->doc().annotations.first().box(), canvas);
        for (const Annotation& a : m->doc().annotations)
            QVERIFY2(canvas.contains(a.box()), qPrintable(QStringLiteral("%1 %2").arg(a.box().right()).arg(a.box().bottom())));
    }

    void removeSimplifyKeepsTheOtherMarks() {
        const QImage picture = solid(300, 200);
        Annotation ours = mark(Annotation::Kind::rect, QPointF(10, 10), QPointF(50, 50));
        ours.tag = Simplifier::tag();
        const Annotation arrow = mark(Annotation::Kind::arrow, QPointF(5, 5), QPointF(40, 40));
        Annotation retyped = mark(Annotation::Kind::rect, QPointF(60, 60), QPointF(90, 90));
        retyped.tag = QStringLiteral("edit-text");
        auto m = fx.model(docFor(picture, {ours, arrow, retyped}), picture);

        m->removeSimplify();
        QCOMPARE(m->doc().annotations, (QList<Annotation>{arrow, retyped}));
        QVERIFY(!m->simplifyRun().hasMarks());
        endEvent();

        // With nothing left to remove the step is still made.
        m->removeSimplify();
        QCOMPARE(m->undo().count(), 2);
        QCOMPARE(m->undo().undoText(), QStringLiteral("Remove Simplify"));
        QCOMPARE(m->doc().annotations, (QList<Annotation>{arrow, retyped}));
    }

    // ---- background removal -------------------------------------------------------------

    void detectBackgroundColorKeepsAChosenColour() {
        QImage picture = solid(200, 120, QColor(250, 240, 10));
        QPainter(&picture).fillRect(QRect(60, 40, 80, 40), QColor(20, 20, 20));
        auto m = fx.model(docFor(picture), picture);
        m->backgroundRemoval().detectColor();
        QTRY_VERIFY_WITH_TIMEOUT(m->backgroundRemoval().color().has_value(), 20000);
        QCOMPARE(m->backgroundRemoval().color()->toQColor().rgb(), QColor(250, 240, 10).rgb());

        const RGBA chosen(0, 1, 0, 1);
        m->backgroundRemoval().setColor(chosen);
        m->backgroundRemoval().detectColor();
        // Whatever was started has finished and handed its result back.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(m->backgroundRemoval().color(), std::optional(chosen));
    }

    // A colour chosen while the detection runs stays; a detection that finds
    // no colour ends its detecting state and leaves the colour unset.
    void detectionEndsAndNeverOverridesAChoice_data() {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("choose");
        QTest::newRow("found, nothing chosen") << false << false;
        QTest::newRow("found, chosen meanwhile") << false << true;
        QTest::newRow("nothing to find") << true << false;
    }
    void detectionEndsAndNeverOverridesAChoice() {
        QFETCH(bool, empty);
        QFETCH(bool, choose);
        const QImage picture = empty ? QImage() : solid(200, 120, QColor(250, 240, 10));
        CaptureDoc doc;
        doc.width = 200;
        doc.height = 120;
        auto m = fx.model(doc, picture);
        QSignalSpy detecting(&m->backgroundRemoval(), &BackgroundRemoval::detectingChanged);
        m->backgroundRemoval().detectColor();
        QVERIFY(m->backgroundRemoval().detecting());
        m->backgroundRemoval().detectColor();  // one at a time
        QCOMPARE(detecting.count(), 1);
        const RGBA chosen(0, 0.5, 1, 1);
        if (choose) m->backgroundRemoval().setColor(chosen);
        QTRY_VERIFY_WITH_TIMEOUT(!m->backgroundRemoval().detecting(), 20000);
        QCOMPARE(detecting.count(), 2);
        if (empty)
            QVERIFY(!m->backgroundRemoval().color());
        else if (choose)
            QCOMPARE(m->backgroundRemoval().color(), std::optional(chosen));
        else
            QCOMPARE(m->backgroundRemoval().color()->toQColor().rgb(), QColor(250, 240, 10).rgb());
    }

    // With no colour chosen, white goes: the white border becomes transparent,
    // the panel stays. The mask is stored as a file of its own, and undo
    // brings the earlier state back.
    void removeBackgroundStoresAMaskAndUndoes() {
        const QImage picture = panelPicture();
        auto m = fx.model(docFor(picture), picture);
        QVERIFY(!m->backgroundRemoval().color());

        m->backgroundRemoval().remove();
        QVERIFY(m->backgroundRemoval().busy());
        m->backgroundRemoval().remove();  // ignored while running
        QTRY_VERIFY_WITH_TIMEOUT(!m->backgroundRemoval().busy(), 20000);

        QVERIFY(m->doc().maskID.has_value());
        QCOMPARE(m->undo().count(), 1);
        QCOMPARE(m->undo().undoText(), QStringLiteral("Remove Background"));
        const QString file = fx.library->maskURL(m->doc().id, *m->doc().maskID);
        QVERIFY(QFile::exists(file));
        const QImage stored(file);
        QCOMPARE(stored.size(), picture.size());
        QCOMPARE(qGray(stored.pixel(2, 2)), 0);
        QCOMPARE(qGray(stored.pixel(150, 100)), 255);
        QCOMPARE(QDir(fx.library->folder()).entryList({QStringLiteral("*-mask-*")}).size(), 1);

        QCOMPARE(alphaAt(m->base(), 5, 5), 0);
        QCOMPARE(alphaAt(m->base(), 150, 100), 255);

        m->undo().undo();
        QVERIFY(!m->doc().maskID);
        QCOMPARE(alphaAt(m->base(), 5, 5), 255);
        m->undo().redo();
        QCOMPARE(alphaAt(m->base(), 5, 5), 0);
    }

    // Simplify after Remove Background redraws what shows: the picture's
    // transparent border reads as the white it is seen on, so the finished
    // picture keeps white where it had white, never a black block.
    void simplifyOverARemovedBackgroundIsNeverBlack() {
        const QImage picture = panelPicture();
        auto m = fx.model(docFor(picture), picture);
        m->backgroundRemoval().remove();
        QTRY_VERIFY_WITH_TIMEOUT(!m->backgroundRemoval().busy(), 20000);
        QCOMPARE(alphaAt(m->base(), 5, 5), 0);
        endEvent();

        m->simplifyRun().setWhole(true);
        m->simplifyRun().simplify();
        QTRY_VERIFY_WITH_TIMEOUT(!m->simplifyRun().busy(), 20000);
        QVERIFY(simplifyMarks(*m) >= 2);  // the background and the panel
        const Annotation& background = m->doc().annotations.first();
        QCOMPARE(background.box(), QRectF(0, 0, 300, 200));
        QCOMPARE(background.color.toQColor().rgb(), QColor(Qt::white).rgb());
        const std::optional<QImage> flat = Renderer::flatten(m->base(), m->doc(), m->pixelated(), true);
        QVERIFY(flat);
        QCOMPARE(flat->pixelColor(5, 5), QColor(Qt::white));
        QCOMPARE(flat->pixelColor(150, 100).rgb(), QColor(30, 120, 220).rgb());
    }

    void removeBackgroundThatFindsNothingSaysSo_data() {
        QTest::addColumn<bool>("subject");
        QTest::addColumn<QString>("text");
        QTest::newRow("colour") << false << QStringLiteral("Nothing matched that color.");
        QTest::newRow("subject") << true << QStringLiteral("No subject found. Try Background color.");
    }
    void removeBackgroundThatFindsNothingSaysSo() {
        QFETCH(bool, subject);
        QFETCH(QString, text);
        const QImage picture = solid(200, 120, QColor(200, 30, 30));  // no white, one colour
        auto m = fx.model(docFor(picture), picture);
        m->backgroundRemoval().setSubject(subject);
        QSignalSpy messages(m.get(), &EditorModel::messageShown);
        m->backgroundRemoval().remove();
        QTRY_VERIFY_WITH_TIMEOUT(!m->backgroundRemoval().busy(), 20000);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), text);
        QCOMPARE(messages.first().at(1).toString(), QStringLiteral("person.crop.rectangle.badge.xmark"));
        QCOMPARE(messages.first().at(2).toDouble(), 2.0);
        QVERIFY(!m->doc().maskID);
        QCOMPARE(m->undo().count(), 0);
    }

    // A mask that can't be written is never pointed at: the user is told.
    void removeBackgroundWhoseMaskCannotBeWrittenChangesNothing() {
        const QImage picture = panelPicture();
        auto m = fx.model(docFor(picture), picture);
        const QString folder = fx.library->folder();
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QSignalSpy messages(m.get(), &EditorModel::messageShown);
        m->backgroundRemoval().remove();
        QTRY_VERIFY_WITH_TIMEOUT(!m->backgroundRemoval().busy(), 20000);
        QVERIFY(!m->doc().maskID);
        QCOMPARE(m->undo().count(), 0);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Nothing matched that color."));
        QCOMPARE(alphaAt(m->base(), 5, 5), 255);
    }
};

QTEST_MAIN(EditorModelSimplifyTest)
#include "EditorModelSimplifyTest.moc"
