// Press, drag and release with every tool, and the gestures of the select
// tool, handles, crop, cut-out, marquee and move-pixels.

#include "support/CanvasRig.h"

#include "platform/Fonts.h"

#include <QFontInfo>
#include <QPainter>
#include <QUndoStack>

using namespace pictova;
using namespace pictova::testing;
using K = Annotation::Kind;
using DragAction = CanvasGesture::Drag::Action;

namespace {

// Plays presses, moves and releases on a canvas set up by CanvasRig and checks the marks,
// selection, tool and undo history they leave. Positions are in picture coordinates, whatever the
// magnification. The canvas's drag() holds the running gesture and is empty once it has ended,
// which many tests check after the release. Edits made within one event share one undo step, so
// tests call endEvent() where a press, a move or an outside change must count as an event of its
// own.
Annotation boxMark(K kind, QRectF r, bool filled = false) {
    Annotation a = mark(kind, r.topLeft(), r.bottomRight());
    a.filled = filled;
    a.lineWidth = 4;
    return a;
}

}  // namespace

// Each test builds its own rig, so none depends on another. Rectangles that a test grabs by the
// middle are made filled, because the middle of an unfilled one is not hit.
class CanvasMouseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Fonts::registerAll(); }

    void drawWithTool_data() {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("points");  // of a stroke; -1 for other marks

        // drawWithTool() has its own copy of this starting point, and the two must stay equal.
        const QPointF from(100, 100), far(180, 160);
        const QList<Tool> boxes{Tool::arrow, Tool::line, Tool::rect, Tool::ellipse, Tool::highlight,
                                Tool::blur, Tool::spotlight, Tool::magnify, Tool::stamp};
        for (Tool t : boxes)
            QTest::addRow("%s drag", qPrintable(Tools::rawValue(t))) << int(t) << far << true << -1;
        for (Tool t : boxes)
            if (t != Tool::stamp)
                QTest::addRow("%s click leaves nothing", qPrintable(Tools::rawValue(t)))
                    << int(t) << from + QPointF(2, 2) << false << -1;
        // The stroke holds the press point and those that follow from the moves rig.drag() sends,
        // so this count depends on the rig.
        QTest::newRow("pen drag") << int(Tool::pen) << far << true << 5;
        QTest::newRow("eraser drag") << int(Tool::eraser) << far << true << 5;
        QTest::newRow("pen click keeps one point") << int(Tool::pen) << from << true << 1;
    }

    // A drawn mark spans the drag, is selected and is one undo step "Add ...";
    // a click too small to keep leaves no mark, no selection, and Redo brings
    // the tiny mark back.
    void drawWithTool() {
        QFETCH(int, tool);
        QFETCH(QPointF, to);
        QFETCH(bool, kept);
        QFETCH(int, points);
        CanvasRig rig;
        rig.model->setTool(Tool(tool));
        const double styleWidth = rig.model->style().lineWidth;
        const QPointF from(100, 100);
        // Equal points mean a true click. The rows that leave nothing end 2 px away in x and y, so
        // they go through drag() and count as too small.
        if (to == from) rig.click(from);
        else rig.drag(from, to);

        QCOMPARE(rig.canvas->drag(), std::nullopt);
        if (!kept) {
            QVERIFY(rig.marks().isEmpty());
            QVERIFY(rig.model->selectedIDs().isEmpty());
            // The tiny mark was taken back through the undo history, not just erased, so its step
            // is still there to redo.
            QVERIFY(rig.model->undo().canRedo());
            rig.model->undo().redo();
            QCOMPARE(rig.marks().size(), 1);
            QCOMPARE(rig.marks().first().kind, *Tools::annotationKind(Tool(tool)));
            return;
        }
        QCOMPARE(rig.marks().size(), 1);
        const Annotation& a = rig.marks().first();
        QCOMPARE(a.kind, *Tools::annotationKind(Tool(tool)));
        QCOMPARE(rig.model->selection(), a.id);
        QCOMPARE(rig.model->undo().count(), 1);
        QCOMPARE(rig.model->undo().text(0), QStringLiteral("Add ") + Tools::name(Tool(tool)));
        if (points >= 0) {
            QCOMPARE(a.points.size(), points);
            QCOMPARE(a.points.first(), from);
        } else {
            QCOMPARE(a.start, from);
            QCOMPARE(a.end, to);
        }
        // An eraser is four times as wide as the style's line but at least 8: width 4 gives 16,
        // width 1 gives 8.
        if (Tool(tool) == Tool::eraser) QCOMPARE(a.lineWidth, std::max(4 * styleWidth, 8.0));
    }

    void clickTools() {
        CanvasRig rig;
        rig.model->setTool(Tool::stamp);
        rig.click(QPointF(200, 150));
        // A stamp placed by a click is a square centred on the pointer with a side of 2.4 times
        // the font size: size 20 would give 48, so 24 to each side.
        const double s = 2.4 * rig.model->style().fontSize;
        QCOMPARE(rig.marks().size(), 1);
        QCOMPARE(rig.marks()[0].start, QPointF(200 - s / 2, 150 - s / 2));
        QCOMPARE(rig.marks()[0].end, QPointF(200 + s / 2, 150 + s / 2));
        QCOMPARE(rig.marks()[0].text, rig.model->stamp());

        rig.model->setTool(Tool::step);
        rig.click(QPointF(50, 50));
        rig.click(QPointF(300, 50));
        QCOMPARE(rig.marks().size(), 3);
        // Numbering counts step marks only. The stamp is mark 0, and the first step after it still
        // gets number 1.
        QCOMPARE(rig.marks()[1].number, 1);
        QCOMPARE(rig.marks()[2].number, 2);
        QCOMPARE(rig.canvas->drag(), std::nullopt);

        rig.model->setTool(Tool::fill);
        rig.click(QPointF(380, 280));
        QCOMPARE(rig.marks().last().kind, K::fill);
        QCOMPARE(rig.marks().last().lineWidth, 12.0);
        // One step for each click: the stamp, two step marks and the fill.
        QCOMPARE(rig.model->undo().count(), 4);
    }

    // A highlighter swipe flatter than the line width marks a band that high,
    // centred on the swipe, in the swipe's direction; a taller one is kept as
    // drawn. One undo step, and undo takes the whole mark back.
    void flatHighlightHasTheLineWidth_data() {
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<double>("startY");
        QTest::addColumn<double>("endY");
        // With a line width of 10 the band reaches 5 to each side of the middle of the swipe. The
        // level swipe at 100 becomes 95 to 105. The upward one, 100 to 96, has its middle at 98
        // and runs from 103 to 93, so start stays below end.
        QTest::newRow("level") << QPointF(260, 100) << 100 - 5.0 << 100 + 5.0;
        QTest::newRow("slightly up") << QPointF(260, 96) << 98 + 5.0 << 98 - 5.0;
        QTest::newRow("tall enough") << QPointF(260, 130) << 100.0 << 130.0;
    }
    void flatHighlightHasTheLineWidth() {
        QFETCH(QPointF, to);
        QFETCH(double, startY);
        QFETCH(double, endY);
        CanvasRig rig;
        rig.model->setTool(Tool::highlight);
        rig.model->setStyle([](Style& s) { s.lineWidth = 10; });
        rig.drag(QPointF(100, 100), to);
        QCOMPARE(rig.marks().size(), 1);
        const Annotation& a = rig.marks().first();
        QCOMPARE(a.start, QPointF(100, startY));
        QCOMPARE(a.end, QPointF(to.x(), endY));
        QVERIFY(a.box().height() >= 10);
        QCOMPARE(rig.model->undo().count(), 1);
        rig.model->undo().undo();
        QVERIFY(rig.marks().isEmpty());
    }

    // A flat swipe through a line of text covers the line, ascenders to
    // descenders, whatever the line width; off the text, or with a line width
    // taller than the text, it keeps the line-width band.
    void flatHighlightCoversTheTextUnderIt_data() {
        // swipeY is a share of the height of the ink: 0 is its top row, 1 its bottom row, and 3
        // lies two heights below the text. Ink from 100 to 130 would put 0.5 at y = 115 and 3 at y
        // = 190.
        QTest::addColumn<double>("swipeY");
        QTest::addColumn<double>("lineWidth");
        QTest::addColumn<bool>("coversText");
        QTest::newRow("through the letters") << 0.5 << 4.0 << true;
        QTest::newRow("near the top of the letters") << 0.2 << 4.0 << true;
        QTest::newRow("line width taller than the text") << 0.5 << 90.0 << false;
        QTest::newRow("in the blank below") << 3.0 << 4.0 << false;
    }
    void flatHighlightCoversTheTextUnderIt() {
        QFETCH(double, swipeY);
        QFETCH(double, lineWidth);
        QFETCH(bool, coversText);
        QImage page(500, 300, QImage::Format_RGB32);
        page.fill(QColor(252, 252, 250));
        QFont face = Fonts::ui(30);
        // Stops the test early if Qt fell back to another font, since the ink would then differ
        // from what the test expects.
        QCOMPARE(QFontInfo(face).family(), Fonts::uiFamily());
        {
            QPainter p(&page);
            p.setFont(face);
            p.setPen(QColor(30, 30, 30));
            p.drawText(QPointF(40, 120), QStringLiteral("Quarterly paying"));
        }
        // Where the ink of the line lies.
        int inkTop = -1, inkBottom = -1;
        // Finds the first and last rows with a dark pixel. The break leaves the inner loop only,
        // as one dark pixel settles a row and the scan must go on to the next.
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128) {
                    if (inkTop < 0) inkTop = y;
                    inkBottom = y;
                    break;
                }
        // Also catches text that was not drawn at all: both values would still be -1 and their
        // difference 0.
        QVERIFY(inkBottom - inkTop > 20);
        const double y = inkTop + swipeY * (inkBottom - inkTop);
        CanvasRig rig(page);
        rig.model->setTool(Tool::highlight);
        rig.model->setStyle([&](Style& s) { s.lineWidth = lineWidth; });
        // The swipe drops by 1 px, so its middle lies at y + 0.5, where the line-width band is
        // expected below.
        rig.drag(QPointF(45, y), QPointF(300, y + 1));
        QCOMPARE(rig.marks().size(), 1);
        const QRectF box = rig.marks().first().box();
        if (coversText) {
            // Pixel row inkBottom extends down to inkBottom + 1, so the box has to reach that far
            // to cover it.
            QVERIFY2(box.top() <= inkTop && box.bottom() >= inkBottom + 1,
                     qPrintable(QStringLiteral("%1..%2 for ink %3..%4").arg(box.top()).arg(box.bottom()).arg(inkTop).arg(inkBottom)));
            // The box may be at most 6 px taller than the ink, so it cannot pass by covering far
            // more than the line.
            QVERIFY(box.height() <= inkBottom + 1 - inkTop + 6);
        } else {
            QCOMPARE(box.height(), lineWidth);
            QCOMPARE(box.center().y(), y + 0.5);
        }
        QCOMPARE(rig.model->undo().count(), 1);
    }

    void shiftConstrains() {
        CanvasRig rig;
        rig.model->setTool(Tool::arrow);
        const QPointF from(100, 100);
        // 30 degrees is nearer to 45 than to 0. The arrow turns to the diagonal, which makes both
        // components equal, and keeps its length of 100.
        const QPointF at30 = from + 100 * QPointF(std::cos(M_PI / 6), std::sin(M_PI / 6));
        rig.drag(from, at30, Qt::ShiftModifier);
        const QPointF d = rig.marks()[0].end - from;
        QVERIFY(std::abs(d.x() - d.y()) < 1e-9);
        QVERIFY(std::abs(std::hypot(d.x(), d.y()) - 100) < 1e-9);

        rig.model->setTool(Tool::rect);
        rig.drag(QPointF(50, 50), QPointF(90, 150), Qt::ShiftModifier);
        // The drag of (40, 100) becomes a square with the longer side: 50 + 100 = 150 in both
        // directions.
        QCOMPARE(rig.marks()[1].end, QPointF(150, 150));
    }

    // With one mark selected its handle wins over every tool.
    void handlesBeatTools() {
        CanvasRig rig(solid(400, 300), {boxMark(K::arrow, QRectF(50, 50, 100, 100))});
        rig.model->select(rig.marks()[0].id);
        rig.model->setTool(Tool::pen);
        // The press is 2 px right of and 1 px below the handle at (150, 150), near enough to grab
        // it. The end then goes to the pointer itself, without keeping that small offset.
        rig.drag(QPointF(152, 151), QPointF(300, 200));
        QCOMPARE(rig.marks().size(), 1);
        QCOMPARE(rig.marks()[0].end, QPointF(300, 200));
        QCOMPARE(rig.marks()[0].start, QPointF(50, 50));
        QCOMPARE(rig.model->undo().text(rig.model->undo().count() - 1), QStringLiteral("Resize"));
    }

    void scaleStepHasAMinimum() {
        Annotation step = mark(K::step, QPointF(100, 100), QPointF(100, 100), 1);
        step.fontSize = 20;  // radius 15, handle at (115, 115)
        CanvasRig rig(solid(400, 300), {step});
        rig.model->select(step.id);
        // The pointer goes from 15 to 3.75 off the centre on each axis, a quarter of the distance.
        // That would make the font size 5, so it stops at the minimum of 8.
        rig.drag(QPointF(115, 115), QPointF(103.75, 103.75));
        QCOMPARE(rig.marks()[0].fontSize, 8.0);
        // The disc is at least 14 px: the handle now sits at (114, 114).
        rig.drag(QPointF(114, 114), QPointF(130, 130));
        QCOMPARE(rig.marks()[0].fontSize, 17.0);  // 8 x 42.4 / 19.8, rounded
        // Scaling a mark also changes the current style's font size.
        QCOMPARE(rig.model->style().fontSize, 17.0);
    }

    void selectMoveAndMarquee() {
        CanvasRig rig(solid(400, 300), {boxMark(K::rect, QRectF(20, 20, 60, 60), true),
                                        boxMark(K::rect, QRectF(200, 20, 60, 60), true),
                                        boxMark(K::rect, QRectF(20, 200, 60, 60), true)});
        rig.model->setTool(Tool::select);
        // The drag moves the mark by (10, 20). However many moves the drag sends, they make one
        // undo step.
        rig.drag(QPointF(50, 50), QPointF(60, 70));
        QCOMPARE(rig.marks()[0].start, QPointF(30, 40));
        QCOMPARE(rig.model->selection(), rig.marks()[0].id);
        QCOMPARE(rig.model->undo().count(), 1);

        rig.drag(QPointF(150, 5), QPointF(290, 120));  // meets the second only
        QCOMPARE(rig.model->selectedIDs(), QSet<QUuid>{rig.marks()[1].id});
        // With Shift the marquee adds the third mark to the selection and keeps the second.
        rig.drag(QPointF(5, 190), QPointF(120, 290), Qt::ShiftModifier);
        QCOMPARE(rig.model->selectedIDs(), (QSet<QUuid>{rig.marks()[1].id, rig.marks()[2].id}));

        rig.drag(QPointF(230, 50), QPointF(240, 50));  // both selected marks move
        QCOMPARE(rig.marks()[1].start, QPointF(210, 20));
        QCOMPARE(rig.marks()[2].start, QPointF(30, 200));

        // The first mark now covers (30, 40) to (90, 100), so this click is on it and adds it to
        // the other two.
        rig.click(QPointF(50, 50), Qt::ShiftModifier);  // toggles, no gesture
        QCOMPARE(rig.model->selectedIDs().size(), 3);
        // The marquee is too narrow to count and starts on empty canvas without Shift, so the old
        // selection is dropped.
        rig.drag(QPointF(5, 290), QPointF(7, 295));  // 2 px wide: selects nothing
        QVERIFY(rig.model->selectedIDs().isEmpty());
    }

    void ctrlSelectsWithAnyTool() {
        CanvasRig rig(solid(400, 300), {boxMark(K::rect, QRectF(20, 20, 60, 60), true)});
        rig.model->setTool(Tool::text);
        // Ctrl makes the press act as the select tool would: the mark moves by 5, and the text
        // tool adds nothing.
        rig.drag(QPointF(50, 50), QPointF(55, 50), Qt::ControlModifier);
        QCOMPARE(rig.marks().size(), 1);
        QCOMPARE(rig.marks()[0].start, QPointF(25, 20));
    }

    void doubleClick() {
        Annotation step = mark(K::step, QPointF(100, 100), QPointF(100, 100), 1);
        Annotation text = mark(K::text, QPointF(200, 100));
        text.text = QStringLiteral("Hello");
        CanvasRig rig(solid(400, 300), {step, text});
        rig.model->setTool(Tool::select);
        rig.click(QPointF(100, 100));
        rig.doublePress(QPointF(100, 100));
        // A step mark has no text to open, so the second press simply starts another move, and
        // that needs its own release.
        QCOMPARE(rig.canvas->drag()->action, DragAction::move);
        rig.release(QPointF(100, 100));
        QVERIFY(!rig.canvas->editingId());

        rig.click(QPointF(210, 110));
        // On a text mark the second press opens the editor and starts no gesture, so no release is
        // sent.
        rig.doublePress(QPointF(210, 110));
        QCOMPARE(rig.canvas->editingId(), text.id);
        QCOMPARE(rig.canvas->drag(), std::nullopt);
    }

    void crop_data() {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QRectF>("crop");  // empty: none
        // Both sides have to be at least 8 px: 190 x 7 is dropped despite its width, while 8 x 8
        // is kept.
        QTest::newRow("7 px high is ignored") << QPointF(10, 10) << QPointF(200, 17) << QRectF();
        QTest::newRow("8 px") << QPointF(10, 10) << QPointF(18, 18) << QRectF(10, 10, 8, 8);
        // The part outside the canvas is cut off at 0, and the fractions are rounded outwards to
        // whole pixels: 100.4 to 101 and 80.6 to 81.
        QTest::newRow("from outside, limited to the canvas") << QPointF(-50, -40) << QPointF(100.4, 80.6)
                                                             << QRectF(0, 0, 101, 81);
    }

    void crop() {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QRectF, crop);
        CanvasRig rig;
        rig.model->setTool(Tool::crop);
        // Press and move are sent singly so that the running gesture can be looked at before the
        // release ends it.
        rig.press(from);
        rig.move(to);
        QCOMPARE(rig.canvas->drag()->action, DragAction::crop);
        rig.release(to);
        if (crop.isEmpty()) {
            QVERIFY(!rig.model->doc().crop);
            // After a crop that is too small the tool stays chosen, ready for another try; a crop
            // that works switches to select.
            QCOMPARE(rig.model->tool(), Tool::crop);
            QCOMPARE(rig.model->undo().count(), 0);
        } else {
            QCOMPARE(rig.model->doc().crop, crop);
            QCOMPARE(rig.model->tool(), Tool::select);
            QCOMPARE(rig.canvas->size(), crop.size().toSize());
        }
    }

    void cutOut() {
        CanvasRig rig;
        rig.model->setTool(Tool::cutout);
        rig.model->view().setCutVertical(true);
        // A vertical cut takes out the columns the drag spans, 160 - 100 = 60, which leaves 400 -
        // 60 = 340. The widget shrinks along with the document.
        rig.drag(QPointF(100, 10), QPointF(160, 290));
        QCOMPARE(rig.model->doc().cutList().size(), 1);
        QCOMPARE(rig.model->canvasSize().width(), 340.0);
        QCOMPARE(rig.canvas->width(), 340);
    }

    void movePixels() {
        QImage picture = solid(400, 300);
        picture.fill(Qt::white);
        for (int y = 40; y < 80; ++y)
            for (int x = 40; x < 80; ++x) picture.setPixelColor(x, y, Qt::red);
        CanvasRig rig(picture);
        rig.model->setTool(Tool::movePixels);
        rig.drag(QPointF(10, 10), QPointF(12, 50));  // 2 x 40: nothing lifted
        QVERIFY(!rig.canvas->pendingLift());
        rig.drag(QPointF(30, 30), QPointF(90, 90));
        QCOMPARE(rig.canvas->pendingLift(), QRectF(30, 30, 60, 60));
        rig.click(QPointF(50, 50));  // released without moving: the lift goes, nothing moves
        QVERIFY(!rig.canvas->pendingLift());
        QVERIFY(rig.marks().isEmpty() || rig.marks()[0].points.value(0).isNull());

        // The click above used up the lift, so the area has to be lifted again. The next drag
        // starts inside it and turns it into a patch mark.
        rig.drag(QPointF(30, 30), QPointF(90, 90));
        rig.drag(QPointF(50, 50), QPointF(250, 150));
        QCOMPARE(rig.marks().size(), 1);
        QCOMPARE(rig.marks().last().kind, K::patch);
        QVERIFY(!rig.canvas->pendingLift());
    }

    // Something recorded during the gesture (a background result) keeps its
    // step: the tiny mark goes on its own and the history stays as it is.
    void tinyMarkAfterAnotherStep() {
        CanvasRig rig;
        rig.model->setTool(Tool::rect);
        rig.press(QPointF(100, 100));
        // Closes the event in which the mark was added, so the alt text becomes a second undo
        // step.
        endEvent();
        rig.model->setAltText(QStringLiteral("A window"));
        endEvent();
        // The mark is only 1 px in size and has to go. Undoing would take back the newer alt text
        // step instead, so both steps stay in the history and the position remains at 2.
        rig.release(QPointF(101, 101));
        QVERIFY(rig.marks().isEmpty());
        QCOMPARE(rig.model->doc().altText, QStringLiteral("A window"));
        QCOMPARE(rig.model->undo().count(), 2);
        QCOMPARE(rig.model->undo().index(), 2);
        QVERIFY(rig.model->selectedIDs().isEmpty());
    }

    void escapeEndsTheGesture_data() {
        QTest::addColumn<int>("tool");
        QTest::addColumn<bool>("onMark");
        QTest::newRow("drawing a rectangle") << int(Tool::rect) << false;
        QTest::newRow("drawing a pen stroke") << int(Tool::pen) << false;
        QTest::newRow("moving a mark") << int(Tool::select) << true;
        QTest::newRow("marquee") << int(Tool::select) << false;
        QTest::newRow("crop") << int(Tool::crop) << false;
    }

    // Escape mid-drag leaves nothing half-made: a mark being drawn goes, a
    // move stays where it got to (and is saved), overlays vanish.
    void escapeEndsTheGesture() {
        QFETCH(int, tool);
        QFETCH(bool, onMark);
        CanvasRig rig(solid(400, 300), {boxMark(K::rect, QRectF(200, 200, 50, 50), true)});
        rig.model->setTool(Tool(tool));
        // The first point is inside the filled rectangle and the second on empty canvas, so the
        // same select tool either moves the mark or draws a marquee.
        const QPointF from = onMark ? QPointF(220, 220) : QPointF(20, 20);
        rig.press(from);
        endEvent();
        rig.move(from + QPointF(60, 40));
        endEvent();
        rig.key(Qt::Key_Escape);
        // The release comes after Escape has already ended the gesture, and it must change nothing
        // more.
        rig.release(from + QPointF(60, 40));
        endEvent();

        QCOMPARE(rig.canvas->drag(), std::nullopt);
        QCOMPARE(rig.model->tool(), Tool::select);
        QVERIFY(rig.model->selectedIDs().isEmpty());
        QCOMPARE(rig.marks().size(), 1);
        QVERIFY(!rig.model->doc().crop);
        if (onMark) {
            // The mark has moved by (60, 40) from (200, 200): Escape stops the move without taking
            // it back.
            QCOMPARE(rig.marks()[0].start, QPointF(260, 240));
            QVERIFY(rig.model->savePending());
        } else {
            QCOMPARE(rig.marks()[0].start, QPointF(200, 200));
        }
    }

    // A new text mark opened for typing is named in Undo after what was done.
    void addingTextIsNamedForTheTool_data() {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("name");
        QTest::newRow("callout") << int(Tool::callout) << QStringLiteral("Add Callout");
        QTest::newRow("text") << int(Tool::text) << QStringLiteral("Add Text");
    }
    void addingTextIsNamedForTheTool() {
        QFETCH(int, tool);
        QFETCH(QString, name);
        CanvasRig rig;
        rig.model->setTool(Tool(tool));
        rig.click(QPointF(50, 50));
        QVERIFY(rig.canvas->editingId());
        QTest::keyClicks(rig.canvas->textField(), QStringLiteral("Hello"));
        // Return in the text field commits the text.
        QTest::keyClick(rig.canvas->textField(), Qt::Key_Return);
        QCOMPARE(rig.marks().size(), 1);
        QCOMPARE(rig.model->undo().undoText(), name);
        // Editing it later is an edit of its text.
        rig.canvas->beginEditing(rig.marks()[0].id);
        // The text is committed unchanged here, and the step still appears as an edit.
        rig.canvas->commitText();
        QCOMPARE(rig.model->undo().undoText(), QStringLiteral("Edit Text"));
    }

    // One event's checkpoints are one undo step: a new text mark that opens
    // for typing, and a retyped line of the picture.
    void oneStepPerEvent() {
        CanvasRig rig;
        rig.model->setTool(Tool::text);
        rig.click(QPointF(50, 50));
        QVERIFY(rig.canvas->editingId());
        QCOMPARE(rig.model->undo().count(), 1);
        rig.canvas->commitText();  // left empty: the mark goes
        QVERIFY(rig.marks().isEmpty());
        // Opening and leaving the empty text happen within one event, as endEvent() is not called
        // between them. The mark's removal joins the step that added it, and one undo uses up the
        // history.
        QCOMPARE(rig.model->undo().count(), 1);
        rig.model->undo().undo();
        QVERIFY(rig.marks().isEmpty());
        QVERIFY(!rig.model->undo().canUndo());

        TextLine line;
        line.rect = QRectF(100, 100, 120, 20);
        line.text = QStringLiteral("Total");
        line.ink = RGBA(0, 0, 0);
        line.paper = RGBA(1, 1, 1);
        rig.model->setTool(Tool::editText);
        // The lines are handed over directly, so the click does not depend on any being found in
        // the picture.
        rig.model->textLines().setLines(QList<TextLine>{line});
        endEvent();
        rig.click(QPointF(110, 110));
        QVERIFY(rig.canvas->editingId());
        // index() is the position in the history. The undo above put it back to 0, so 1 means that
        // the cover and the label came as a single step.
        QCOMPARE(rig.model->undo().index(), 1);
        QCOMPARE(rig.marks().size(), 2);  // the cover and the label
        rig.model->undo().undo();
        QVERIFY(rig.marks().isEmpty());
    }

    void editTextMessages() {
        CanvasRig rig;
        QStringList told;
        connect(rig.model.get(), &EditorModel::messageShown, this, [&](const QString& text) { told << text; });
        rig.model->setTool(Tool::editText);
        rig.model->textLines().setLines(QList<TextLine>{});
        // The click is answered at once and with exactly one message.
        rig.click(QPointF(10, 10));
        QCOMPARE(told, QStringList{QStringLiteral("No text there")});
    }

    void textToolEditsAnExistingCallout() {
        Annotation callout = mark(K::text, QPointF(100, 100));
        callout.text = QStringLiteral("Note");
        callout.filled = true;
        CanvasRig rig(solid(400, 300), {callout});
        rig.model->setTool(Tool::text);
        // The click lands inside the callout, so the text tool opens that mark and adds no second
        // one.
        rig.click(QPointF(110, 110));
        QCOMPARE(rig.marks().size(), 1);
        QCOMPARE(rig.canvas->editingId(), callout.id);
    }

    // A mark removed while its gesture runs (an undo from the menu): the
    // drags change nothing, the release still ends the gesture.
    void markGoneDuringGesture() {
        CanvasRig rig(solid(400, 300), {boxMark(K::rect, QRectF(20, 20, 60, 60), true)});
        rig.model->setTool(Tool::select);
        rig.press(QPointF(50, 50));
        endEvent();
        // Empties the list under a running gesture. The move that follows must cope with its mark
        // being gone, so the gesture cannot rely on a pointer or an index kept from the press.
        rig.model->editDoc().annotations.clear();
        rig.move(QPointF(80, 80));
        rig.release(QPointF(80, 80));
        QCOMPARE(rig.canvas->drag(), std::nullopt);
        QVERIFY(rig.marks().isEmpty());
    }

    // At magnification 2 the widget is twice the picture's size, but marks are still stored in
    // picture coordinates. Widget point (220, 140) therefore maps to (110, 70).
    void gesturesAtMagnificationTwo() {
        CanvasRig rig(solid(400, 300), {}, 2);
        QCOMPARE(rig.canvas->size(), QSize(800, 600));
        rig.model->setTool(Tool::rect);
        rig.drag(QPointF(10, 20), QPointF(110, 70));
        QCOMPARE(rig.marks()[0].end, QPointF(110, 70));
        QCOMPARE(rig.canvas->toPicture(QPointF(220, 140)), QPointF(110, 70));
    }
};

QTEST_MAIN(CanvasMouseTest)
#include "CanvasMouseTest.moc"
