// Typing a text mark in place.

#include "support/CanvasRig.h"

#include "model/Renderer.h"
#include "platform/Fonts.h"

#include <QLineEdit>
#include <QUndoStack>

using namespace pictova;
using namespace pictova::testing;
using K = Annotation::Kind;

namespace {

// The geometry tests rest on these values: the corner at (100, 60) and a font size of 20, which
// makes 8 font sizes 160 points and 1.35 font sizes 27.
Annotation textMark(const QString& text, bool filled = false, RGBA color = RGBA(0.1, 0.2, 0.6)) {
    Annotation a = mark(K::text, QPointF(100, 60));
    a.text = text;
    a.fontSize = 20;
    a.filled = filled;
    a.color = color;
    return a;
}

}  // namespace

// Each test puts marks on a canvas, opens the in-place field with beginEditing() and the mark's
// id, then checks the QLineEdit that textField() returns. That pointer is null while no text is
// being edited, so it doubles as the check that editing ended. Qt Test runs a test once for each
// row of the slot with the same name plus _data.
class CanvasTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Fonts::registerAll(); }

    void endings_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");  // 0: another press on the canvas
        QTest::addColumn<QString>("stored");  // empty: the mark is removed
        QTest::newRow("return trims spaces") << QStringLiteral("  word  ") << int(Qt::Key_Return) << QStringLiteral("word");
        QTest::newRow("escape keeps the text") << QStringLiteral("kept") << int(Qt::Key_Escape) << QStringLiteral("kept");
        QTest::newRow("enter") << QStringLiteral("pad") << int(Qt::Key_Enter) << QStringLiteral("pad");
        QTest::newRow("a press commits first") << QStringLiteral("clicked") << 0 << QStringLiteral("clicked");
        // Spaces alone trim down to nothing, so this row expects the mark to go, not to stay with
        // blank text.
        QTest::newRow("left empty: removed") << QStringLiteral("   ") << int(Qt::Key_Return) << QString();
    }

    void endings() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, stored);
        // The click at (260, 210) lands inside this rectangle, so in the row without a key one
        // press must both end the edit and select another mark.
        const Annotation other = mark(K::rect, QPointF(250, 200), QPointF(300, 250));
        CanvasRig rig(solid(400, 300), {textMark(QStringLiteral("old")), other});
        const QUuid id = rig.marks()[0].id;
        rig.model->setTool(Tool::select);
        rig.canvas->beginEditing(id);
        endEvent();
        QLineEdit* field = rig.canvas->textField();
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("old"));
        QCOMPARE(field->placeholderText(), QStringLiteral("Type here"));
        // With the old text selected, the first key replaces it; otherwise the stored text could
        // still contain "old".
        field->selectAll();
        QTest::keyClicks(field, typed);
        if (key) QTest::keyClick(field, Qt::Key(key));
        else rig.click(QPointF(260, 210));
        endEvent();

        QVERIFY(!rig.canvas->editingId());
        QVERIFY(!rig.canvas->textField());
        if (stored.isEmpty()) {
            // Only the rectangle is left, and the removed mark's id must not linger in the
            // selection.
            QCOMPARE(rig.marks().size(), 1);
            QVERIFY(!rig.model->selectedIDs().contains(id));
        } else {
            QCOMPARE(rig.marks()[0].text, stored);
        }
        if (!key) QCOMPARE(rig.model->selection(), other.id);
        // One step covers the whole edit (a press that moves a mark adds its own).
        QCOMPARE(rig.model->undo().text(0), QStringLiteral("Edit Text"));
        // Going back to index 0 undoes every step, including a move the press may have added. In
        // the emptied row it must also bring the removed mark back, at its old place in the list.
        rig.model->undo().setIndex(0);
        QCOMPARE(rig.marks()[0].text, QStringLiteral("old"));
    }

    void fieldGeometry_data() {
        QTest::addColumn<double>("m");
        QTest::addColumn<bool>("filled");
        QTest::newRow("text at 1") << 1.0 << false;
        QTest::newRow("callout at 1") << 1.0 << true;
        QTest::newRow("text at 2") << 2.0 << false;
        QTest::newRow("callout at 2") << 2.0 << true;
    }

    // At least 8 font sizes wide and 1.35 high, a callout's field inside its
    // padding; everything times the magnification.
    void fieldGeometry() {
        QFETCH(double, m);
        QFETCH(bool, filled);
        CanvasRig rig(solid(400, 300), {textMark(QStringLiteral("Hi"), filled)}, m);
        rig.canvas->beginEditing(rig.marks()[0].id);
        const QRect g = rig.canvas->textField()->geometry();
        // A callout at magnification 2 should have its field's corner at (109, 69) * 2 = (218,
        // 138).
        const double pad = filled ? 9 : 0;
        QCOMPARE(g.topLeft(), (QPointF(100 + pad, 60 + pad) * m).toPoint());
        // The width is only a lower bound, as the field may grow with its text; height and font
        // size must match exactly, 54 and 40 pixels at magnification 2.
        QVERIFY(g.width() >= int(160 * m));
        QCOMPARE(g.height(), int(27 * m));
        QCOMPARE(rig.canvas->textField()->font().pixelSize(), int(20 * m));

        // Zooming moves and scales the open field with the canvas.
        rig.canvas->setMagnification(m * 2);
        // The field is not reopened here, so the zoom itself has to move it: the callout that
        // began at 2 is now at 4, with its corner at (436, 276).
        QCOMPARE(rig.canvas->textField()->geometry().topLeft(), (QPointF(100 + pad, 60 + pad) * m * 2).toPoint());
    }

    void fieldWidensAndNeverShrinks() {
        CanvasRig rig(solid(800, 300), {textMark(QStringLiteral("Hi"))});
        rig.canvas->beginEditing(rig.marks()[0].id);
        QLineEdit* field = rig.canvas->textField();
        const int start = field->width();
        QTest::keyClicks(field, QStringLiteral(" and a much longer sentence than the field"));
        const int wide = field->width();
        QVERIFY(wide > start);
        const double text = QFontMetricsF(field->font()).horizontalAdvance(field->text());
        // The field must keep at least 40 pixels beyond the measured text; the cast and the -1
        // allow for rounding.
        QVERIFY(wide >= int(text + 40) - 1);
        field->clear();
        // Even with no text left, the field keeps the greatest width it reached.
        QCOMPARE(field->width(), wide);
    }

    void colours_data() {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<RGBA>("color");
        QTest::addColumn<QString>("ink");
        QTest::newRow("dark callout: white text") << true << RGBA(0.2, 0.3, 0.8) << QStringLiteral("color: rgba(255, 255, 255, 1)");
        QTest::newRow("yellow callout: black text") << true << RGBA(1, 0.8, 0) << QStringLiteral("color: rgba(0, 0, 0, 1)");
        QTest::newRow("plain text: its own colour") << false << RGBA::bytes(255, 59, 48) << QStringLiteral("color: rgba(255, 59, 48, 1)");
    }

    void colours() {
        QFETCH(bool, filled);
        QFETCH(RGBA, color);
        QFETCH(QString, ink);
        CanvasRig rig(solid(400, 300), {textMark(QStringLiteral("Hi"), filled, color)});
        rig.canvas->beginEditing(rig.marks()[0].id);
        // Only the colour is looked for, so the rest of the style sheet may change; a failure
        // prints the whole sheet.
        QVERIFY2(rig.canvas->textField()->styleSheet().contains(ink), qPrintable(rig.canvas->textField()->styleSheet()));
    }

    // A fresh id matches no mark, so no field opens and no undo step is added. Committing with no
    // field open must not leave a save pending either.
    void unknownIdDoesNothing() {
        CanvasRig rig;
        rig.canvas->beginEditing(QUuid::createUuid());
        QVERIFY(!rig.canvas->textField());
        QCOMPARE(rig.model->undo().count(), 0);
        rig.canvas->commitText();
        QVERIFY(!rig.model->savePending());
    }
};

QTEST_MAIN(CanvasTextTest)
#include "CanvasTextTest.moc"
