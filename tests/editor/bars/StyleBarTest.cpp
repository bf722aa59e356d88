// The style bar: which controls the row holds for each tool and selection,
// the swatches' ring, one undo step per delivered value, arrangement,
// rotation, the cut-out settings and Reset Crop.

#include "support/BarsFixture.h"
#include "common/ChildProcess.h"

#include "editor/controls/BarControls.h"
#include "editor/controls/ColorWell.h"
#include "editor/popovers/EffectsPopover.h"
#include "editor/bars/OverflowButton.h"
#include "editor/controls/FineSlider.h"
#include "editor/bars/QuickStyleChips.h"
#include "editor/controls/Segmented.h"
#include "editor/popovers/StampPicker.h"
#include "editor/bars/StyleBar.h"
#include "editor/EditorPanels.h"

#include <QAccessible>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

using namespace pictova;
using namespace pictova::testing;
using Kind = Annotation::Kind;

namespace {

Annotation markOf(Kind kind, bool filled = false) {
    Annotation a = mark(kind, QPointF(10, 10), QPointF(60, 40));
    a.filled = filled;
    if (kind == Kind::stamp) a.text = QStringLiteral("sf:star.fill");
    if (kind == Kind::text) a.text = QStringLiteral("Label");
    return a;
}

QAction* menuItem(QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions())
        if (a->text() == title) return a;
    return nullptr;
}

}  // namespace

class StyleBarTest : public QObject {
    Q_OBJECT

    BarsFixture fx;

private Q_SLOTS:
    void init() { fx.reset(); }

    // A bar made without the maker of one of its panels' buttons stops the
    // program, in every build, rather than at the first click.
    void aMissingPanelButtonIsRefused_data() {
        QTest::addColumn<QString>("member");
        for (const char* member : {"panels.stamps", "panels.effects"}) QTest::newRow(member) << QString::fromLatin1(member);
    }
    void aMissingPanelButtonIsRefused() {
        QFETCH(QString, member);
        if (!inChild()) return expectRefused(QStringLiteral("StyleBar"), member);
        StyleBar::Panels panels = EditorPanels::styleBar();
        if (member == QLatin1String("panels.stamps")) panels.stamps = {};
        if (member == QLatin1String("panels.effects")) panels.effects = {};
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        StyleBar bar(*m, panels);
    }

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
        QTest::newRow("text") << int(Tool::text) << none << false << QStringLiteral("fq");
        QTest::newRow("callout") << int(Tool::callout) << none << false << QStringLiteral("fq");
        QTest::newRow("text mark selected") << int(Tool::text) << int(Kind::text) << false << QStringLiteral("fFaq");
        QTest::newRow("filled text mark") << int(Tool::select) << int(Kind::text) << true << QStringLiteral("fFaq");
        QTest::newRow("step") << int(Tool::step) << none << false << QStringLiteral("fq");
        QTest::newRow("rect") << int(Tool::rect) << none << false << QStringLiteral("wFq");
        QTest::newRow("rect tool, arrow selected") << int(Tool::rect) << int(Kind::arrow) << false << QStringLiteral("waq");
        QTest::newRow("stamp tool") << int(Tool::stamp) << none << false << QStringLiteral("sq");
        QTest::newRow("stamp tool, arrow selected") << int(Tool::stamp) << int(Kind::arrow) << false << QStringLiteral("waq");
        QTest::newRow("select, stamp selected") << int(Tool::select) << int(Kind::stamp) << false << QStringLiteral("saq");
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
        if (selectedKind >= 0) marks.append(markOf(Kind(selectedKind), filled));
        auto m = fx.model(docFor(picture, marks), picture);
        StyleBar bar(*m, EditorPanels::styleBar());
        m->setTool(Tool(tool));
        if (selectedKind >= 0) m->select(marks.first().id);

        QString holds;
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
        StyleBar bar(*m, EditorPanels::styleBar());
        const RGBA blue = RGBA::palette()[4];
        m->setStyle([&](Style& s) { s.color = blue; });
        for (Swatch* s : bar.swatches()) QCOMPARE(s->ringed(), s->color() == blue);
        m->setStyle([&](Style& s) { s.color = RGBA(blue.r, blue.g, blue.b + 1e-6, blue.a); });
        for (Swatch* s : bar.swatches()) QVERIFY(!s->ringed());
        bar.swatches()[0]->click();
        QCOMPARE(m->style().color, RGBA::palette()[0]);
        QVERIFY(bar.swatches()[0]->ringed());
    }

    // Every swatch is named for a screen reader, each by its own colour.
    void swatchesHaveNames() {
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        StyleBar bar(*m, EditorPanels::styleBar());
        QStringList names;
        for (Swatch* s : bar.swatches()) names << s->accessibleName();
        QCOMPARE(names, (QStringList{"Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Navy", "White"}));
        QCOMPARE(QAccessible::queryAccessibleInterface(bar.swatches()[4])->text(QAccessible::Name), QStringLiteral("Blue"));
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
        StyleBar bar(*m, EditorPanels::styleBar());
        if (selected) m->selectMany({a.id, b.id}, false);
        FineSlider* slider = bar.widthSlider();
        for (int position : {0, 1234, 3900}) {
            slider->setValue(position);
            endEvent();
        }
        QCOMPARE(m->style().lineWidth, 40.0);
        // A visit to the colour panel is one step, however many colours it reports.
        bar.colorWell()->openPanel();
        QVERIFY(bar.colorWell()->panel());
        for (const QColor& c : {QColor(200, 20, 30), QColor(10, 20, 30, 128)}) {
            bar.colorWell()->panel()->setCurrentColor(c);
            endEvent();
            QCOMPARE(m->style().color.toQColor(), c);
        }
        bar.colorWell()->panel()->accept();
        QCOMPARE(m->style().color.toQColor(), QColor(10, 20, 30, 128));
        if (!selected) {
            QCOMPARE(m->undo().count(), 0);
            return;
        }
        QCOMPARE(stepNames(*m), QStringList(4, QStringLiteral("Style")));
        for (const Annotation& x : m->doc().annotations) {
            QCOMPARE(x.lineWidth, 40.0);
            QCOMPARE(x.color, m->style().color);
            QCOMPARE(x.fontSize, m->style().fontSize);
        }
        // The slider delivered 1 exactly and a value between whole numbers.
        m->undo().undo();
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
        StyleBar bar(*m, EditorPanels::styleBar());
        if (selected) m->select(a.id);
        const RGBA before = m->style().color;
        const CaptureDoc doc = m->doc();
        bar.colorWell()->openPanel();
        bar.colorWell()->panel()->setCurrentColor(QColor(10, 20, 30));
        endEvent();
        QCOMPARE(m->style().color.toQColor(), QColor(10, 20, 30));
        bar.colorWell()->panel()->reject();
        QCOMPARE(m->style().color, before);
        QCOMPARE(m->rememberedStyle(Tool::arrow).color, before);
        QCOMPARE(m->doc(), doc);
        QCOMPARE(m->undo().count(), 0);
        QCOMPARE(bar.colorWell()->color(), before.toQColor());
    }

    void valuesShowTheirWholePart() {
        QCOMPARE(StyleBar::wholeText(2.9), QStringLiteral("2"));
        QCOMPARE(StyleBar::wholeText(40), QStringLiteral("40"));
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        m->setTool(Tool::text);
        StyleBar bar(*m, EditorPanels::styleBar());
        bar.fontSlider()->setValue(bar.fontSlider()->maximum());
        QCOMPARE(m->style().fontSize, 160.0);
        QCOMPARE(bar.fontValue()->text(), QStringLiteral("160"));
    }

    void arrangeCommands() {
        const QImage picture = solid(200, 120);
        const Annotation a = markOf(Kind::arrow), b = markOf(Kind::rect), c = markOf(Kind::line);
        auto m = fx.model(docFor(picture, {a, b, c}), picture);
        StyleBar bar(*m, EditorPanels::styleBar());
        m->select(a.id);
        QCOMPARE(bar.duplicateButton()->toolTip(), QStringLiteral("Duplicate (Ctrl+D)"));
        bar.frontButton()->click();
        QCOMPARE(m->doc().annotations.last().id, a.id);
        endEvent();
        bar.backButton()->click();
        QCOMPARE(m->doc().annotations.first().id, a.id);
        endEvent();
        bar.duplicateButton()->click();
        QCOMPARE(m->doc().annotations.size(), 4);
        endEvent();
        bar.deleteButton()->click();
        QCOMPARE(m->doc().annotations.size(), 3);
        QVERIFY(bar.arrangeGroup()->isHidden());
        QCOMPARE(stepNames(*m), (QStringList{QStringLiteral("Bring to Front"), QStringLiteral("Send to Back"),
                                             QStringLiteral("Duplicate"), QStringLiteral("Delete")}));
    }

    void rotateRightFourTimesComesBack() {
        auto m = fx.model(docFor(solid(200, 120)), solid(200, 120));
        StyleBar bar(*m, EditorPanels::styleBar());
        QAction* right = menuItem(bar.rotateMenu(), QStringLiteral("Rotate Right"));
        QVERIFY(right);
        for (int i = 0; i < 4; ++i) {
            right->trigger();
            endEvent();
        }
        QVERIFY(m->doc().orientationOrIdentity().isIdentity());
        QCOMPARE(stepNames(*m), QStringList(4, QStringLiteral("Rotate Right")));
        menuItem(bar.rotateMenu(), QStringLiteral("Flip Vertically"))->trigger();
        QCOMPARE(m->doc().orientationOrIdentity().quarterTurns(), 2);
        QVERIFY(m->doc().orientationOrIdentity().flipped);
        const QStringList titles{QStringLiteral("Rotate Right"), QStringLiteral("Rotate Left"), QString(),
                                 QStringLiteral("Flip Horizontally"), QStringLiteral("Flip Vertically")};
        QStringList seen;
        for (QAction* a : bar.rotateMenu()->actions()) seen.append(a->isSeparator() ? QString() : a->text());
        QCOMPARE(seen, titles);
    }

    // The cut-out settings belong to the model and touch no document.
    void cutSettingsStayAndMakeNoStep() {
        auto m = fx.model(docFor(solid(200, 120)), solid(200, 120));
        StyleBar bar(*m, EditorPanels::styleBar());
        m->setTool(Tool::cutout);
        bar.cutDirection()->segment(1)->click();
        bar.cutEdge()->activated(1);
        QVERIFY(m->view().cutVertical());
        QCOMPARE(m->view().cutEdge(), Cut::Edge::line);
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
        doc.crop = QRectF(10, 10, 100, 50);
        auto m = fx.model(doc, solid(200, 120));
        StyleBar bar(*m, EditorPanels::styleBar());
        QVERIFY(!bar.resetCropButton()->isHidden());
        bar.resetCropButton()->click();
        QVERIFY(!m->doc().crop);
        QVERIFY(bar.resetCropButton()->isHidden());
        QCOMPARE(stepNames(*m), QStringList{QStringLiteral("Reset Crop")});
        m->undo().undo();
        QCOMPARE(m->doc().crop, std::optional(QRectF(10, 10, 100, 50)));
        QVERIFY(!bar.resetCropButton()->isHidden());
    }

    // A bar too narrow for its row keeps every control: the groups that
    // don't fit go to the More panel, from the end of the row backwards,
    // and what stays in the row shows at its full size inside the bar.
    void narrowBarSendsGroupsToMore_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 2400;
        QTest::newRow("laptop") << 1200;
        QTest::newRow("narrow") << 900;
        QTest::newRow("very narrow") << 640;
        QTest::newRow("narrower than the colours") << 300;
    }
    void narrowBarSendsGroupsToMore() {
        QFETCH(int, width);
        // As full as the row gets: a selected rectangle (width, Fill, arrange,
        // quick styles), the cut-out tool's pickers and Reset Crop.
        const Annotation rect = markOf(Kind::rect);
        CaptureDoc doc = docFor(solid(300, 200), {rect});
        doc.crop = QRectF(0, 0, 200, 150);
        auto m = fx.model(doc, solid(300, 200));
        m->setTool(Tool::rect);
        m->saveQuickStyle();
        m->setTool(Tool::cutout);
        m->select(rect.id);
        // In a window, as in the editor.
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* barOwned = new StyleBar(*m, EditorPanels::styleBar());
        StyleBar& bar = *barOwned;
        column->addWidget(barOwned);
        column->addStretch(1);
        window.resize(width, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, pictova::testing::kStateWaitMs));
        QApplication::processEvents();
        QCOMPARE(bar.width(), std::max(width, bar.minimumSizeHint().width()));

        // Leaving order: Reset Crop, Rotate, cut-out, arrange, Fill, font, width, quick styles.
        const QList<QWidget*> leaving{bar.resetCropButton(), bar.rotateButton(), bar.cutGroup(),   bar.arrangeGroup(),
                                      bar.fillBox(),         bar.fontGroup(),    bar.widthGroup(), bar.chips()};
        QList<QWidget*> wanted;
        for (QWidget* g : leaving)
            if (!g->isHidden()) wanted.append(g);
        QCOMPARE(wanted.size(), 7);  // all but the font size
        const QList<QWidget*> shelved = bar.shelved();
        // The first ones to leave, and only they, wait in the panel.
        for (qsizetype i = 0; i < wanted.size(); ++i)
            QCOMPARE(shelved.contains(wanted[i]), i < shelved.size());
        QCOMPARE(!bar.moreButton()->isHidden(), !shelved.isEmpty());
        if (width >= 2400) QVERIFY(shelved.isEmpty());
        if (width <= 900) QVERIFY(!shelved.isEmpty());
        if (width <= 640) QCOMPARE(shelved.size(), wanted.size());

        // What stays in the row is whole and inside the bar, unless even the
        // colours and Effects can't fit.
        const bool roomy = bar.minimumSizeHint().width() <= width;
        QCOMPARE(roomy, width > 300);
        QLayout* row = bar.layout();
        for (int i = 0; i < row->count(); ++i) {
            QLayoutItem* item = row->itemAt(i);
            if (item->isEmpty() || item->spacerItem() || !roomy) continue;
            QVERIFY2(item->geometry().width() >= item->sizeHint().width(), qPrintable(QString::number(i)));
            QVERIFY2(bar.rect().contains(item->geometry()), qPrintable(QString::number(i)));
            if (QWidget* w = item->widget()) QVERIFY(!shelved.contains(w));
        }
        // Every control with its condition is in the row or in the panel.
        for (QWidget* g : wanted) QVERIFY(g->parentWidget() == &bar || shelved.contains(g));

        // Wider again, they come back in the row's order.
        window.resize(2400, 60);
        QApplication::processEvents();
        QVERIFY(bar.shelved().isEmpty());
        QVERIFY(bar.moreButton()->isHidden());
        int last = -1;
        const QList<QWidget*> order{bar.chips(),    bar.widthGroup(),   bar.fillBox(),         bar.arrangeGroup(),
                                    bar.cutGroup(), bar.rotateButton(), bar.resetCropButton(), bar.effectsButton()};
        for (QWidget* g : order) {
            const int at = row->indexOf(g);
            QVERIFY(at > last);
            last = at;
        }
    }

    // The More panel shows the groups that wait there and they work in it;
    // as their conditions change the panel follows, and it closes when
    // nothing is left in it.
    void controlsWorkInTheMorePanel() {
        const Annotation rect = markOf(Kind::rect);
        CaptureDoc doc = docFor(solid(300, 200), {rect});
        doc.crop = QRectF(0, 0, 200, 150);
        auto m = fx.model(doc, solid(300, 200));
        m->setTool(Tool::select);
        m->select(rect.id);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* barOwned = new StyleBar(*m, EditorPanels::styleBar());
        StyleBar& bar = *barOwned;
        column->addWidget(barOwned);
        window.resize(1200, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, pictova::testing::kStateWaitMs));
        // Narrow enough that Reset Crop, Rotate and arrange wait in the panel.
        int width = 1200;
        while (!bar.shelved().contains(bar.arrangeGroup()) && width > 400) {
            width -= 20;
            window.resize(width, 60);
            QApplication::processEvents();
        }
        QVERIFY(bar.shelved().contains(bar.arrangeGroup()));
        QVERIFY(bar.shelved().contains(bar.resetCropButton()));
        QVERIFY(!bar.shelved().contains(bar.colorWell()));
        OverflowButton* more = bar.moreButton();
        QVERIFY(!more->isHidden());
        more->click();
        QVERIFY(more->shown());
        Popover* panel = more->popover();
        QVERIFY(panel && panel->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(panel, pictova::testing::kStateWaitMs));
        for (QWidget* g : {bar.arrangeGroup(), static_cast<QWidget*>(bar.resetCropButton())}) {
            QVERIFY(g->isVisible());
            QCOMPARE(Popover::of(g), panel);
            QVERIFY(panel->rect().contains(QRect(g->mapTo(panel, QPoint(0, 0)), g->size())));
        }

        // Reset Crop works from the panel, and leaves it.
        QTest::mouseClick(bar.resetCropButton(), Qt::LeftButton);
        QVERIFY(!m->doc().crop);
        QVERIFY(bar.resetCropButton()->isHidden());
        QVERIFY(panel->isVisible());
        // Bring to front works too.
        const Annotation other = mark(Kind::arrow, QPointF(1, 1), QPointF(30, 30));
        m->addMark(other);
        m->select(rect.id);
        QCOMPARE(m->doc().annotations.last().id, other.id);
        QTest::mouseClick(bar.frontButton(), Qt::LeftButton);
        QCOMPARE(m->doc().annotations.last().id, rect.id);
        // Deleting the selection takes the arrange group away.
        QTest::mouseClick(bar.deleteButton(), Qt::LeftButton);
        QVERIFY(!m->selection());
        QVERIFY(bar.arrangeGroup()->isHidden());
        settle();
        // Whatever is left in the panel shows in it; an empty panel closes.
        bool anyLeft = false;
        for (QWidget* g : bar.shelved()) anyLeft = anyLeft || !g->isHidden();
        QCOMPARE(more->shown(), anyLeft);
        QCOMPARE(more->isHidden(), !anyLeft);
        if (more->shown()) more->closePopover();
        settle();
        // Closed, the panel's groups are kept for the next opening.
        QVERIFY(!more->shown());
        QVERIFY(bar.widthGroup() != nullptr && bar.rotateButton() != nullptr);
        QCOMPARE(bar.rotateButton()->window(), &window);
    }
};

QTEST_MAIN(StyleBarTest)
#include "StyleBarTest.moc"
