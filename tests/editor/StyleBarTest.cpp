// The style bar: which controls the row holds for each tool and selection,
// the swatches' ring, one undo step per delivered value, arrangement,
// rotation, the cut-out settings and Reset Crop.

#include "support/BarsFixture.h"

#include "editor/controls/BarControls.h"
#include "editor/controls/ColorWell.h"
#include "editor/popovers/EffectsPopover.h"
#include "editor/controls/FineSlider.h"
#include "editor/bars/QuickStyleChips.h"
#include "editor/controls/Segmented.h"
#include "editor/popovers/StampPicker.h"
#include "editor/bars/StyleBar.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

using namespace pictova;
using namespace pictova::testing;
using Kind = Annotation::Kind;

namespace {

// Builds a StyleBar over a fixture-made model, works its controls or changes the model directly,
// and checks both sides: which controls are hidden and what they show, and what reached the style,
// the marks and the undo stack. Control runs from a widget to the model and back to the widgets,
// so many tests change one end and read the other. Where steps are counted, endEvent() separates
// the user actions. The marks come from a helper that gives stamps and texts some content and
// places every kind in the same rectangle.
Annotation markOf(Kind kind, bool filled = false) {
    Annotation a = mark(kind, QPointF(10, 10), QPointF(60, 40));
    a.filled = filled;
    if (kind == Kind::stamp) a.text = QStringLiteral("sf:star.fill");
    if (kind == Kind::text) a.text = QStringLiteral("Label");
    return a;
}

// Compares the exact text and returns the first match, or null when no action has that title.
QAction* menuItem(QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions())
        if (a->text() == title) return a;
    return nullptr;
}

}  // namespace

// The bar is built from *m, so each test declares the model first; locals are destroyed in reverse
// order, and the bar is gone before m is.
class StyleBarTest : public QObject {
    Q_OBJECT

    BarsFixture fx;

private Q_SLOTS:
    void init() { fx.reset(); }

    // What the row holds: s = stamp button, w = width, f = font size,
    // F = Fill, a = arrange group, c = cut-out group, q = quick styles.
    void rowHoldsWhatApplies_data() {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("selectedKind");  // -1: nothing selected
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("shown");
        const int none = -1;
        QTest::newRow("select") << int(Tool::select) << none << false << QString();
        QTest::newRow("highlighter") << int(Tool::highlight) << none << false << QStringLiteral("q");
        QTest::newRow("blur") << int(Tool::blur) << none << false << QStringLiteral("q");
        QTest::newRow("spotlight") << int(Tool::spotlight) << none << false << QStringLiteral("q");
        QTest::newRow("fill") << int(Tool::fill) << none << false << QStringLiteral("q");
        QTest::newRow("eraser") << int(Tool::eraser) << none << false << QStringLiteral("q");
        QTest::newRow("magnify") << int(Tool::magnify) << none << false << QStringLiteral("wq");
        // With the text tool alone there is no Fill box; it joins the row once a text mark is
        // selected, as the "fFaq" rows show.
        QTest::newRow("text") << int(Tool::text) << none << false << QStringLiteral("fq");
        QTest::newRow("callout") << int(Tool::callout) << none << false << QStringLiteral("fq");
        QTest::newRow("text mark selected") << int(Tool::text) << int(Kind::text) << false << QStringLiteral("fFaq");
        QTest::newRow("filled text mark") << int(Tool::select) << int(Kind::text) << true << QStringLiteral("fFaq");
        QTest::newRow("step") << int(Tool::step) << none << false << QStringLiteral("fq");
        QTest::newRow("rect") << int(Tool::rect) << none << false << QStringLiteral("wFq");
        // The selected mark outranks the tool: an arrow has a width but no fill, so the rect
        // tool's F disappears and the arrange group comes in.
        QTest::newRow("rect tool, arrow selected") << int(Tool::rect) << int(Kind::arrow) << false << QStringLiteral("waq");
        QTest::newRow("stamp tool") << int(Tool::stamp) << none << false << QStringLiteral("sq");
        // The same rule takes the stamp button away while an arrow is selected, and the next row
        // brings it back for a selected stamp without the stamp tool.
        QTest::newRow("stamp tool, arrow selected") << int(Tool::stamp) << int(Kind::arrow) << false << QStringLiteral("waq");
        QTest::newRow("select, stamp selected") << int(Tool::select) << int(Kind::stamp) << false << QStringLiteral("saq");
        // Cutting out and cropping draw no mark, so these two rows go without quick styles.
        QTest::newRow("cut out") << int(Tool::cutout) << none << false << QStringLiteral("c");
        QTest::newRow("crop") << int(Tool::crop) << none << false << QString();
    }
    void rowHoldsWhatApplies() {
        QFETCH(int, tool);
        QFETCH(int, selectedKind);
        QFETCH(bool, filled);
        QFETCH(QString, shown);
        const QImage picture = solid(200, 120);
        QList<Annotation> marks;
        // Only a value from 0 up is a Kind; -1 must not reach the cast, and it leaves the document
        // without marks.
        if (selectedKind >= 0) marks.append(markOf(Kind(selectedKind), filled));
        auto m = fx.model(docFor(picture, marks), picture);
        StyleBar bar(*m);
        // The tool and the selection change after the bar was built, so the row has to follow the
        // model and not just read it once at construction.
        m->setTool(Tool(tool));
        if (selectedKind >= 0) m->select(marks.first().id);

        QString holds;
        // isHidden() reads the widget's own hidden flag. The bar is never shown in this test, so
        // isVisible() would be false for every control. The letters are appended in a fixed order,
        // s w f F a c q, and the strings in the table must keep to it.
        if (!bar.stampButton()->isHidden()) holds += QLatin1Char('s');
        if (!bar.widthGroup()->isHidden()) holds += QLatin1Char('w');
        if (!bar.fontGroup()->isHidden()) holds += QLatin1Char('f');
        if (!bar.fillBox()->isHidden()) holds += QLatin1Char('F');
        if (!bar.arrangeGroup()->isHidden()) holds += QLatin1Char('a');
        if (!bar.cutGroup()->isHidden()) holds += QLatin1Char('c');
        if (!bar.chips()->isHidden()) holds += QLatin1Char('q');
        QCOMPARE(holds, shown);
        // Always there: the colours, Rotate and Effects; Reset Crop only with a crop.
        QCOMPARE(bar.swatches().size(), 8);
        QVERIFY(!bar.colorWell()->isHidden());
        QVERIFY(!bar.rotateButton()->isHidden());
        QVERIFY(!bar.effectsButton()->isHidden());
        QVERIFY(bar.resetCropButton()->isHidden());
    }

    void ringOnlyOnExactEquality() {
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        StyleBar bar(*m);
        const RGBA blue = RGBA::palette()[4];
        m->setStyle([&](Style& s) { s.color = blue; });
        // Comparing against the equality itself checks both directions: the matching swatch has
        // the ring and the others don't.
        for (Swatch* s : bar.swatches()) QCOMPARE(s->ringed(), s->color() == blue);
        // A shift of 0.000001 is about 0.0003 of one step on a 0 to 255 scale, too little to see,
        // yet the ring must go.
        m->setStyle([&](Style& s) { s.color = RGBA(blue.r, blue.g, blue.b + 1e-6, blue.a); });
        for (Swatch* s : bar.swatches()) QVERIFY(!s->ringed());
        // A click stores the palette entry itself, so the comparison is exact again and the ring
        // returns.
        bar.swatches()[0]->click();
        QCOMPARE(m->style().color, RGBA::palette()[0]);
        QVERIFY(bar.swatches()[0]->ringed());
    }

    // With marks selected every delivered value is one "Style" step and gives
    // every selected mark the whole style; with nothing selected none is made.
    void everyDeliveredValueIsOneStep_data() {
        QTest::addColumn<bool>("selected");
        QTest::newRow("two selected") << true;
        QTest::newRow("nothing selected") << false;
    }
    void everyDeliveredValueIsOneStep() {
        QFETCH(bool, selected);
        const QImage picture = solid(200, 120);
        const Annotation a = markOf(Kind::arrow), b = markOf(Kind::line);
        auto m = fx.model(docFor(picture, {a, b}), picture);
        m->setTool(Tool::arrow);
        StyleBar bar(*m);
        if (selected) m->selectMany({a.id, b.id}, false);
        FineSlider* slider = bar.widthSlider();
        // Position 0 gives a width of 1, 3900 gives 40, and 1234 is there to land on a fraction.
        for (int position : {0, 1234, 3900}) {
            slider->setValue(position);
            endEvent();
        }
        QCOMPARE(m->style().lineWidth, 40.0);
        // A visit to the colour panel is one step, however many colours it reports.
        bar.colorWell()->openPanel();
        QVERIFY(bar.colorWell()->panel());
        // Each colour reaches the style at once, while the panel is still open, and the second one
        // checks that the alpha of 128 survives.
        for (const QColor& c : {QColor(200, 20, 30), QColor(10, 20, 30, 128)}) {
            bar.colorWell()->panel()->setCurrentColor(c);
            endEvent();
            QCOMPARE(m->style().color.toQColor(), c);
        }
        bar.colorWell()->panel()->accept();
        QCOMPARE(m->style().color.toQColor(), QColor(10, 20, 30, 128));
        // Without a selection the style itself has still changed; only the undo stack stays empty.
        if (!selected) {
            QCOMPARE(m->undo().count(), 0);
            return;
        }
        // Three slider values and one visit to the panel make four steps, although endEvent() also
        // ran between the two colours.
        QCOMPARE(stepNames(*m), QStringList(4, QStringLiteral("Style")));
        for (const Annotation& x : m->doc().annotations) {
            QCOMPARE(x.lineWidth, 40.0);
            QCOMPARE(x.color, m->style().color);
            // This test never sets the font size; it is compared because a change of width or
            // colour hands the marks the complete style.
            QCOMPARE(x.fontSize, m->style().fontSize);
        }
        // The slider delivered 1 exactly and a value between whole numbers.
        m->undo().undo();
        // The newest step is the colour and the one below it the width of 40, so after two undos
        // the mark has the width from position 1234, and the third undo uncovers the one from
        // position 0.
        m->undo().undo();
        QVERIFY(m->doc().annotations.first().lineWidth != std::trunc(m->doc().annotations.first().lineWidth));
        m->undo().undo();
        QCOMPARE(m->doc().annotations.first().lineWidth, 1.0);
    }

    // Cancelling the colour panel puts back the colour from before: in the
    // style, in the remembered style and in the selected marks, with no step.
    void cancelledPanelPutsTheColourBack_data() { everyDeliveredValueIsOneStep_data(); }
    void cancelledPanelPutsTheColourBack() {
        QFETCH(bool, selected);
        const QImage picture = solid(200, 120);
        const Annotation a = markOf(Kind::arrow);
        auto m = fx.model(docFor(picture, {a}), picture);
        m->setTool(Tool::arrow);
        StyleBar bar(*m);
        if (selected) m->select(a.id);
        // Both snapshots must be taken before the panel opens, because a colour is applied as soon
        // as the panel reports it.
        const RGBA before = m->style().color;
        const CaptureDoc doc = m->doc();
        bar.colorWell()->openPanel();
        bar.colorWell()->panel()->setCurrentColor(QColor(10, 20, 30));
        endEvent();
        // This shows that the colour really had changed, so the checks after reject() can't pass
        // merely because nothing happened.
        QCOMPARE(m->style().color.toQColor(), QColor(10, 20, 30));
        bar.colorWell()->panel()->reject();
        QCOMPARE(m->style().color, before);
        QCOMPARE(m->rememberedStyle(Tool::arrow).color, before);
        // Comparing whole documents covers the selected mark and would also catch any other change
        // left behind.
        QCOMPARE(m->doc(), doc);
        QCOMPARE(m->undo().count(), 0);
        QCOMPARE(bar.colorWell()->color(), before.toQColor());
    }

    // The text is cut off, not rounded: 2.9 reads "2". The slider's maximum then shows that a
    // moved value reaches both the style and the label.
    void valuesShowTheirWholePart() {
        QCOMPARE(StyleBar::wholeText(2.9), QStringLiteral("2"));
        QCOMPARE(StyleBar::wholeText(40), QStringLiteral("40"));
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        m->setTool(Tool::text);
        StyleBar bar(*m);
        bar.fontSlider()->setValue(bar.fontSlider()->maximum());
        QCOMPARE(m->style().fontSize, 160.0);
        QCOMPARE(bar.fontValue()->text(), QStringLiteral("160"));
    }

    void arrangeCommands() {
        const QImage picture = solid(200, 120);
        const Annotation a = markOf(Kind::arrow), b = markOf(Kind::rect), c = markOf(Kind::line);
        auto m = fx.model(docFor(picture, {a, b, c}), picture);
        StyleBar bar(*m);
        m->select(a.id);
        QCOMPARE(bar.duplicateButton()->toolTip(), QStringLiteral("Duplicate (Ctrl+D)"));
        bar.frontButton()->click();
        // The end of the list is the front and its start is the back, so the two buttons move the
        // same mark from one end to the other.
        QCOMPARE(m->doc().annotations.last().id, a.id);
        endEvent();
        bar.backButton()->click();
        QCOMPARE(m->doc().annotations.first().id, a.id);
        endEvent();
        bar.duplicateButton()->click();
        QCOMPARE(m->doc().annotations.size(), 4);
        endEvent();
        bar.deleteButton()->click();
        // Duplicate took the count from 3 to 4 and Delete takes it back to 3. Nothing stays
        // selected afterwards, which is why the arrange group hides.
        QCOMPARE(m->doc().annotations.size(), 3);
        QVERIFY(bar.arrangeGroup()->isHidden());
        QCOMPARE(stepNames(*m), (QStringList{QStringLiteral("Bring to Front"), QStringLiteral("Send to Back"),
                                             QStringLiteral("Duplicate"), QStringLiteral("Delete")}));
    }

    void rotateRightFourTimesComesBack() {
        auto m = fx.model(docFor(solid(200, 120)), solid(200, 120));
        StyleBar bar(*m);
        QAction* right = menuItem(bar.rotateMenu(), QStringLiteral("Rotate Right"));
        QVERIFY(right);
        // Four quarter turns make a full circle, so the orientation is the identity again, but the
        // four steps stay on the stack and don't cancel out.
        for (int i = 0; i < 4; ++i) {
            right->trigger();
            endEvent();
        }
        QVERIFY(m->doc().orientationOrIdentity().isIdentity());
        QCOMPARE(stepNames(*m), QStringList(4, QStringLiteral("Rotate Right")));
        menuItem(bar.rotateMenu(), QStringLiteral("Flip Vertically"))->trigger();
        // A vertical flip is stored as a mirror plus a half turn: mirroring left to right and then
        // turning by 180 degrees leaves x as it was and reverses y.
        QCOMPARE(m->doc().orientationOrIdentity().quarterTurns(), 2);
        QVERIFY(m->doc().orientationOrIdentity().flipped);
        const QStringList titles{QStringLiteral("Rotate Right"), QStringLiteral("Rotate Left"), QString(),
                                 QStringLiteral("Flip Horizontally"), QStringLiteral("Flip Vertically")};
        QStringList seen;
        // Separators are written as empty strings, so one comparison checks the titles, their
        // order and where the divider sits.
        for (QAction* a : bar.rotateMenu()->actions()) seen.append(a->isSeparator() ? QString() : a->text());
        QCOMPARE(seen, titles);
    }

    // The cut-out settings belong to the model and touch no document.
    void cutSettingsStayAndMakeNoStep() {
        auto m = fx.model(docFor(solid(200, 120)), solid(200, 120));
        StyleBar bar(*m);
        m->setTool(Tool::cutout);
        // Segment 1 is the vertical direction and entry 1 of the edge picker is Line; both must
        // arrive in the model at once.
        bar.cutDirection()->segment(1)->click();
        bar.cutEdge()->activated(1);
        QVERIFY(m->cutVertical());
        QCOMPARE(m->cutEdge(), Cut::Edge::line);
        // Leaving the tool hides the group, and coming back must show the chosen settings again,
        // not the defaults.
        m->setTool(Tool::arrow);
        QVERIFY(bar.cutGroup()->isHidden());
        m->setTool(Tool::cutout);
        QCOMPARE(bar.cutDirection()->current(), 1);
        QCOMPARE(bar.cutEdge()->currentText(), QStringLiteral("Line"));
        QCOMPARE(m->undo().count(), 0);
        QCOMPARE(bar.cutDirection()->segment(0)->toolTip(), QStringLiteral("Horizontal strip"));
    }

    void resetCrop() {
        CaptureDoc doc = docFor(solid(200, 120));
        // The crop is in the document before the model and the bar exist, so the button has to be
        // right from construction on.
        doc.crop = QRectF(10, 10, 100, 50);
        auto m = fx.model(doc, solid(200, 120));
        StyleBar bar(*m);
        QVERIFY(!bar.resetCropButton()->isHidden());
        bar.resetCropButton()->click();
        QVERIFY(!m->doc().crop);
        QVERIFY(bar.resetCropButton()->isHidden());
        QCOMPARE(stepNames(*m), QStringList{QStringLiteral("Reset Crop")});
        // Undo restores the exact rectangle, and the button has to reappear although nobody
        // touched the bar.
        m->undo().undo();
        QCOMPARE(m->doc().crop, std::optional(QRectF(10, 10, 100, 50)));
        QVERIFY(!bar.resetCropButton()->isHidden());
    }
};

// The macro supplies main() and the application object that widgets need. The test class has
// Q_OBJECT inside a .cpp file, so the moc output must be included after it.
QTEST_MAIN(StyleBarTest)
#include "StyleBarTest.moc"
