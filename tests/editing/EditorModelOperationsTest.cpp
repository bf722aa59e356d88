// Every named edit of the model is one undo step with its name: Undo puts back
// the document and the working picture exactly as they were, Redo makes the
// same document again.

#include "support/ModelFixture.h"

#include <QTest>
#include <QUndoStack>

using namespace pictova;
using namespace pictova::testing;

namespace {

// A picture whose pixels differ from their neighbours', so that a cut, a turn
// or a moved patch shows in the working picture.
QImage pattern(int w, int h) {
    // Colours come from position: (10, 20) is (10, 20, 30) and its right neighbour (11, 20, 31).
    // The pattern repeats after 256 pixels in either direction, so a shift of exactly 256 would
    // not show. Alpha stays at 255, so the premultiplied format leaves the colours as set.
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixelColor(x, y, QColor(x % 256, y % 256, (x + y) % 256));
    return image;
}

// Only the start point is given; the font size is fixed at 20 so that labels made here differ in
// nothing but place and words.
Annotation textMark(QPointF at, const QString& text) {
    Annotation a = mark(Annotation::Kind::text, at);
    a.text = text;
    a.fontSize = 20;
    return a;
}

// The marks every operation starts from: a box, an arrow, a label, a stamp
// and a simplify block; the box and the arrow are selected.
QList<Annotation> startingMarks() {
    // perform() picks marks by index, so the order of this list matters: 0 box, 1 arrow, 2 label,
    // 3 stamp. The box must not be last and the stamp not first, or bringing to front and sending
    // to back would change nothing.
    Annotation stamp = mark(Annotation::Kind::stamp, QPointF(300, 200), QPointF(340, 240));
    stamp.text = QStringLiteral("sf:star.fill");
    // This block is there for removeSimplify, which needs a tagged mark in the document to have
    // something to undo.
    Annotation block = mark(Annotation::Kind::rect, QPointF(200, 20), QPointF(260, 40));
    block.filled = true;
    block.tag = QStringLiteral("simplify");
    return {mark(Annotation::Kind::rect, QPointF(20, 20), QPointF(120, 80)),
            mark(Annotation::Kind::arrow, QPointF(150, 150), QPointF(250, 220)),
            textMark(QPointF(40, 200), QStringLiteral("Save")), stamp, block};
}

// One quarter turn to the right; the mirror flag keeps its default.
Orientation quarterRight() {
    Orientation o;
    o.turns = 1;
    return o;
}

}  // namespace

// Data-driven: the _data slot lists one row per operation, and the slot of the same name without
// the suffix runs once for each row. A new operation needs a branch in perform() and a row with
// the undo name it should give.
class EditorModelOperationsTest : public QObject {
    Q_OBJECT

    ModelFixture fx;

    // Carries out the operation of the row on a model holding startingMarks().
    static void perform(EditorModel& m, const QString& operation) {
        // A copy of the list, taken before the operation changes the document. It must hold at
        // least four marks, since the ids are read by fixed index.
        const QList<Annotation> marks = m.doc().annotations;
        const QUuid box = marks[0].id, arrow = marks[1].id, label = marks[2].id, stamp = marks[3].id;
        if (operation == QLatin1String("addMark")) {
            // The tool is set to match the kind of the mark, because the row expects the undo name
            // "Add " plus the name of the ellipse tool.
            m.setTool(Tool::ellipse);
            m.addMark(mark(Annotation::Kind::ellipse, QPointF(10, 250), QPointF(60, 290)));
        } else if (operation == QLatin1String("addMarks")) {
            m.addMarks({mark(Annotation::Kind::line, QPointF(1, 1), QPointF(9, 9)), textMark(QPointF(5, 5), "Hi")});
        } else if (operation == QLatin1String("crop")) {
            m.crop(QRectF(10, 10, 200, 150));
        } else if (operation == QLatin1String("resetCrop")) {
            // Has an effect only on a cropped document, so its row sets the cropped flag.
            m.resetCrop();
        } else if (operation == QLatin1String("editEffects")) {
            m.editEffects([](Effects& e) {
                e.border = true;
                e.cornerRadius = 12;
            });
        } else if (operation == QLatin1String("useMask")) {
            m.useMask(QUuid::createUuid());
        } else if (operation == QLatin1String("restoreBackground")) {
            m.restoreBackground();
        } else if (operation == QLatin1String("setAltText")) {
            m.setAltText(QStringLiteral("A settings window."));
        } else if (operation == QLatin1String("applyTranslations")) {
            // The second pair carries a fresh id that no mark has. It must be skipped and left out
            // of the count, so the result is 1 and not 2.
            QCOMPARE(m.applyTranslations({{label, QStringLiteral("Sichern")}, {QUuid::createUuid(), "x"}}), 1);
        } else if (operation == QLatin1String("move")) {
            // Three drags between beginGesture() and endGesture() stand for a mouse move reported
            // in pieces; the caller then expects a single undo step for all of them.
            m.beginGesture(EditorModel::Gesture::move);
            for (int i = 0; i < 3; ++i) QVERIFY(m.dragMark(box, [](Annotation& a) { a.offset(QPointF(5, 4)); }));
            m.endGesture();
        } else if (operation == QLatin1String("resize")) {
            m.beginGesture(EditorModel::Gesture::resize);
            QVERIFY(m.dragMark(arrow, [](Annotation& a) { a.end = QPointF(300, 260); }));
            m.endGesture();
        } else if (operation == QLatin1String("editText")) {
            // The edit ends with commitText(), with no endGesture() after it, and the step must be
            // on the stack all the same.
            m.beginGesture(EditorModel::Gesture::editText);
            m.commitText(label, QStringLiteral("Save all"));
        } else if (operation == QLatin1String("editText emptied")) {
            // Emptying the label must still be a change that can be undone, under the same name as
            // an ordinary edit.
            m.beginGesture(EditorModel::Gesture::editText);
            m.commitText(label, QString());
        } else if (operation == QLatin1String("style")) {
            // No mark is named here: the change lands on the box and the arrow, which the caller
            // has selected.
            m.setStyle([](Style& s) { s.lineWidth = 9; });
        } else if (operation == QLatin1String("chooseStamp")) {
            // The stamp is not in the starting selection, so it is selected first. Selecting must
            // not leave an undo step, since the caller counts exactly one. The new symbol has to
            // differ from the starting star, or nothing would change.
            m.select(stamp);
            m.chooseStamp(QStringLiteral("sf:heart.fill"));
        } else if (operation == QLatin1String("nudge")) {
            m.nudge(QPointF(1, 0));
        } else if (operation == QLatin1String("deleteSelection")) {
            // Two marks are selected, which is where the 2 in the expected name "Delete 2 Marks"
            // comes from.
            m.deleteSelection();
        } else if (operation == QLatin1String("duplicateSelection")) {
            m.duplicateSelection();
        } else if (operation == QLatin1String("bringToFront")) {
            // The box is first in the list, so moving it to the front changes the order. A mark
            // already at that end would trip the caller's check that something changed.
            m.select(box);
            m.bringToFront();
        } else if (operation == QLatin1String("sendToBack")) {
            m.select(stamp);
            m.sendToBack();
        } else if (operation == QLatin1String("movePixels")) {
            m.movePixels(QRectF(10, 10, 40, 30), QPointF(100, 50));
        } else if (operation == QLatin1String("cutOut")) {
            m.cutOut(100, 140);
        } else if (operation == QLatin1String("orient")) {
            // The undo name is passed in by the caller of orient(), so the row repeats this very
            // string.
            m.orient(quarterRight(), QStringLiteral("Rotate Right"));
        } else if (operation == QLatin1String("setFilter")) {
            m.setFilter(PictureFilter::invert);
        } else if (operation == QLatin1String("replaceText")) {
            // The call goes through textLines(), yet its step must land on the model's own undo
            // stack, as "Edit Text".
            m.textLines().replaceText({QRectF(20, 250, 120, 24), QStringLiteral("Cancel"), RGBA(0, 0, 0, 1), RGBA(1, 1, 1, 1)});
        } else if (operation == QLatin1String("removeSimplify")) {
            m.removeSimplify();
        } else if (operation == QLatin1String("placeSimplified")) {
            Annotation block = mark(Annotation::Kind::rect, QPointF(30, 30), QPointF(90, 50));
            block.tag = QStringLiteral("simplify");
            m.placeSimplified({block});
        } else if (operation == QLatin1String("placePlan")) {
            // The request text becomes part of the undo name: "Ask: number the buttons".
            m.placePlan(QStringLiteral("number the buttons"), {textMark(QPointF(60, 60), QStringLiteral("1"))});
        } else if (operation == QLatin1String("hideFindings")) {
            m.hideFindings({mark(Annotation::Kind::blur, QPointF(30, 100), QPointF(170, 120))});
        } else if (operation == QLatin1String("retypeLine")) {
            // The cover spans 120 x 24 from (20, 250), the same area as in the replaceText branch.
            // Cover and new text go in together and must come out with a single undo.
            Annotation cover = mark(Annotation::Kind::rect, QPointF(20, 250), QPointF(140, 274));
            cover.filled = true;
            m.retypeLine(cover, textMark(QPointF(20, 250), QStringLiteral("Cancel")));
        } else if (operation == QLatin1String("applyRedaction")) {
            Redactor::Finding found;
            found.text = QStringLiteral("sam@example.com");
            found.rect = QRectF(30, 100, 140, 20);
            // The findings must be set before apply(), which takes no arguments and works on what
            // the review holds. The name expected is the same as for hideFindings.
            m.review().setFindings(QList<Redactor::Finding>{found});
            m.review().apply();
        } else {
            // Catches a row whose name has no branch; without it the test would fail later with
            // the misleading message that the operation changed nothing.
            QFAIL(qPrintable(QStringLiteral("no operation ") + operation));
        }
    }

private Q_SLOTS:
    // Qt Test calls this before each data row. The fixture is a single member shared by the rows,
    // so it is reset here.
    void init() { fx.reset(); }

    void undoRestoresExactlyAndRedoRepeats_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cropped");  // the document starts cropped, with a mask
        // Built from the tool table instead of written out, so the test still holds if the tool's
        // display name changes.
        const QString addEllipse = QStringLiteral("Add ") + Tools::name(Tool::ellipse);
        // The flag is true only for resetCrop and restoreBackground: without a crop or a mask to
        // take away, those two would leave the document as it was.
        const QList<std::tuple<const char*, QString, bool>> rows{
            {"addMark", addEllipse, false},
            {"addMarks", QStringLiteral("Add Marks"), false},
            {"crop", QStringLiteral("Crop"), false},
            {"resetCrop", QStringLiteral("Reset Crop"), true},
            {"editEffects", QStringLiteral("Effects"), false},
            {"useMask", QStringLiteral("Remove Background"), false},
            {"restoreBackground", QStringLiteral("Restore Background"), true},
            {"setAltText", QStringLiteral("Describe"), false},
            {"applyTranslations", QStringLiteral("Translate"), false},
            {"move", QStringLiteral("Move"), false},
            {"resize", QStringLiteral("Resize"), false},
            {"editText", QStringLiteral("Edit Text"), false},
            {"editText emptied", QStringLiteral("Edit Text"), false},
            {"style", QStringLiteral("Style"), false},
            {"chooseStamp", QStringLiteral("Change Stamp"), false},
            {"nudge", QStringLiteral("Nudge"), false},
            {"deleteSelection", QStringLiteral("Delete 2 Marks"), false},
            {"duplicateSelection", QStringLiteral("Duplicate"), false},
            {"bringToFront", QStringLiteral("Bring to Front"), false},
            {"sendToBack", QStringLiteral("Send to Back"), false},
            {"movePixels", QStringLiteral("Move Pixels"), false},
            {"cutOut", QStringLiteral("Cut Out"), false},
            {"orient", QStringLiteral("Rotate Right"), false},
            {"setFilter", QStringLiteral("Filter"), false},
            {"replaceText", QStringLiteral("Edit Text"), false},
            {"removeSimplify", QStringLiteral("Remove Simplify"), false},
            {"placeSimplified", QStringLiteral("Simplify"), false},
            {"placePlan", QStringLiteral("Ask: number the buttons"), false},
            {"hideFindings", QStringLiteral("Smart Redact"), false},
            {"retypeLine", QStringLiteral("Edit Text"), false},
            {"applyRedaction", QStringLiteral("Smart Redact"), false},
        };
        // The operation also serves as the row's name, so one operation can be run alone from the
        // command line.
        for (const auto& [operation, name, cropped] : rows)
            QTest::newRow(operation) << QString::fromLatin1(operation) << name << cropped;
    }
    void undoRestoresExactlyAndRedoRepeats() {
        QFETCH(QString, operation);
        QFETCH(QString, name);
        QFETCH(bool, cropped);
        const QImage picture = pattern(400, 300);
        CaptureDoc doc = docFor(picture, startingMarks());
        if (cropped) {
            // The crop lies inside the 400 x 300 picture: it ends at x = 320 and y = 220.
            doc.crop = QRectF(20, 20, 300, 200);
            doc.maskID = QUuid::createUuid();
        }
        auto m = fx.model(doc, picture);
        // Selected before the snapshots are taken, because operations such as nudge and
        // deleteSelection work on the selection. This must not add an undo step either, as the
        // count below allows only one.
        m->selectMany({doc.annotations[0].id, doc.annotations[1].id}, false);
        endEvent();
        // Held by value, so later edits of the model cannot alter the snapshots. QImage shares its
        // data until one side is written to, so keeping it is cheap.
        const CaptureDoc before = m->doc();
        const QImage baseBefore = m->base();

        perform(*m, operation);
        // A failed check inside perform() returns only from perform(), not from this test, so the
        // failure has to be looked up here to stop.
        if (QTest::currentTestFailed()) return;
        endEvent();
        const CaptureDoc after = m->doc();
        const QImage baseAfter = m->base();
        // If nothing had changed, comparing the document after an undo with the one before would
        // prove nothing.
        QVERIFY2(after != before, "the operation changed nothing");
        // Holds for gestures of several drags and for operations that add several marks: one step,
        // whatever the number of changes.
        QCOMPARE(m->undo().count(), 1);
        QCOMPARE(m->undo().undoText(), name);

        // The first undo() gives the stack, the second steps back on it.
        m->undo().undo();
        QCOMPARE(m->doc(), before);
        QCOMPARE(m->base(), baseBefore);
        QCOMPARE(m->undo().redoText(), name);
        m->undo().redo();
        // Compared with the result kept from the first run, so a redo that arrived at other values
        // would fail.
        QCOMPARE(m->doc(), after);
        QCOMPARE(m->base(), baseAfter);
        QCOMPARE(m->undo().undoText(), name);
    }
};

QTEST_MAIN(EditorModelOperationsTest)
#include "EditorModelOperationsTest.moc"
