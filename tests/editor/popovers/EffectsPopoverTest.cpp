// The effects popover: what a new document shows, one undo step per
// delivered value, the filter's own steps, and following undo.

#include "support/BarsFixture.h"

#include "editor/controls/ColorWell.h"
#include "editor/popovers/EffectsPopover.h"
#include "editor/controls/FineSlider.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>

using namespace pictova;
using namespace pictova::testing;

class EffectsPopoverTest : public QObject {
    Q_OBJECT

    BarsFixture fx;

private Q_SLOTS:
    void init() { fx.reset(); }

    void newDocumentAndTheBorderRows() {
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        EffectsMenu button(*m);
        button.click();
        QVERIFY(button.shown());
        EffectsPopover* p = button.panel();
        QVERIFY(p);
        QVERIFY(!p->borderBox()->isChecked());
        QVERIFY(!p->borderRowsShown());
        QVERIFY(!p->shadowBox()->isChecked());
        QCOMPARE(p->filterPicker()->currentText(), QStringLiteral("None"));
        QCOMPARE(p->cornerSlider()->doubleValue(), 0.0);
        p->borderBox()->click();
        QVERIFY(p->borderRowsShown());
        QCOMPARE(p->widthSlider()->doubleValue(), 8.0);
        QCOMPARE(p->colorWell()->color(), QColor(30, 42, 68));
        // A second click on the button closes the popover.
        button.closePopover();
        QVERIFY(!button.shown());
    }

    // Each value is its own "Effects" step; the filter's are "Filter".
    void everyValueIsOneStep() {
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        EffectsPopover p(*m);
        p.borderBox()->click();
        endEvent();
        p.widthSlider()->setValue(0);
        endEvent();
        p.widthSlider()->setValue(p.widthSlider()->maximum());
        endEvent();
        p.colorWell()->openPanel();
        p.colorWell()->panel()->setCurrentColor(QColor(200, 10, 10, 100));
        endEvent();
        p.colorWell()->panel()->accept();
        p.shadowBox()->click();
        endEvent();
        p.cornerSlider()->setValue(p.cornerSlider()->maximum());
        endEvent();
        p.cornerSlider()->setValue(123);
        endEvent();
        p.filterPicker()->activated(2);
        endEvent();
        const Effects& e = m->doc().effects;
        QVERIFY(e.border && e.shadow);
        QCOMPARE(e.borderWidth, 60.0);
        QCOMPARE(e.borderColor.toQColor(), QColor(200, 10, 10, 100));
        QCOMPARE(e.cornerRadius, 12.3);
        QCOMPARE(m->doc().filter, std::optional(QStringLiteral("sepia")));
        QStringList expected(7, QStringLiteral("Effects"));
        expected.append(QStringLiteral("Filter"));
        QCOMPARE(stepNames(*m), expected);

        // Undo shows in the popover at once; the width went down to 1 exactly.
        m->undo().undo();
        QCOMPARE(p.filterPicker()->currentText(), QStringLiteral("None"));
        for (int i = 0; i < 5; ++i) m->undo().undo();
        QCOMPARE(m->doc().effects.borderWidth, 1.0);
        QCOMPARE(p.widthSlider()->doubleValue(), 1.0);
        QVERIFY(!p.shadowBox()->isChecked());

        // None after Sepia stores no filter at all.
        for (int i = 0; i < 6; ++i) m->undo().redo();
        p.filterPicker()->activated(0);
        QVERIFY(!m->doc().filter);
        QCOMPARE(m->undo().undoText(), QStringLiteral("Filter"));
    }

    // The colour well of the open popover: the panel belongs to the window
    // under the popover, which stays open meanwhile (not a popup, so the
    // panel can take clicks) and is a popup again afterwards, with the same
    // content. Every colour shows at once; the visit is one "Effects" step,
    // or none when cancelled.
    void colourPanelVisit_data() {
        QTest::addColumn<bool>("kept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void colourPanelVisit() {
        QFETCH(bool, kept);
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        QWidget window;
        auto* button = new EffectsMenu(*m, &window);
        window.show();
        button->click();
        QPointer<EffectsPopover> p = button->panel();
        QVERIFY(p);
        p->borderBox()->click();
        endEvent();
        const CaptureDoc before = m->doc();

        QTest::mouseClick(p->colorWell(), Qt::LeftButton);
        QColorDialog* panel = p->colorWell()->panel();
        QVERIFY(panel);
        QCOMPARE(panel->parentWidget(), &window);
        QVERIFY(panel->isVisible());
        Popover* popover = button->popover();
        QVERIFY(button->shown() && popover->isVisible());
        QVERIFY(popover->held());
        QVERIFY(popover->windowType() != Qt::Popup);

        const QList<QColor> colours{QColor(200, 10, 10), QColor(10, 200, 10, 128), QColor(10, 10, 200, 60)};
        for (const QColor& c : colours) {
            panel->setCurrentColor(c);
            endEvent();
            QCOMPARE(m->doc().effects.borderColor.toQColor(), c);
        }
        if (kept) panel->accept();
        else panel->reject();
        settle();

        QVERIFY(!p->colorWell()->panel());
        QVERIFY(button->shown() && popover->isVisible());
        QCOMPARE(button->popover(), popover);
        QCOMPARE(button->panel(), p.data());
        QVERIFY(!popover->held());
        QCOMPARE(popover->windowType(), Qt::Popup);
        if (kept) {
            QCOMPARE(m->doc().effects.borderColor.toQColor(), colours.last());
            QCOMPARE(stepNames(*m), QStringList(2, QStringLiteral("Effects")));
            m->undo().undo();
            QCOMPARE(m->doc(), before);
        } else {
            QCOMPARE(m->doc(), before);
            QCOMPARE(stepNames(*m), QStringList{QStringLiteral("Effects")});
            QVERIFY(!m->undo().canRedo());
        }
        QCOMPARE(p->colorWell()->color(), m->doc().effects.borderColor.toQColor());

        // Still a popup that answers its keys.
        QTest::keyClick(popover, Qt::Key_Escape);
        QVERIFY(!button->shown());
    }

    // The popover closing under an open panel takes the panel with it; the
    // colours it delivered stay one step, and later edits are steps of their own.
    void popoverClosedUnderAnOpenPanel() {
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        QWidget window;
        auto* button = new EffectsMenu(*m, &window);
        window.show();
        button->click();
        button->panel()->borderBox()->click();
        endEvent();
        button->panel()->colorWell()->openPanel();
        QPointer<QColorDialog> panel = button->panel()->colorWell()->panel();
        QVERIFY(panel);
        panel->setCurrentColor(QColor(200, 10, 10));
        endEvent();
        button->closePopover();
        QVERIFY(!button->shown());
        settle();
        QVERIFY(!panel);
        QCOMPARE(m->doc().effects.borderColor.toQColor(), QColor(200, 10, 10));
        m->setFilter(PictureFilter::sepia);
        endEvent();
        m->setFilter(PictureFilter::invert);
        endEvent();
        QCOMPARE(stepNames(*m), (QStringList{QStringLiteral("Effects"), QStringLiteral("Effects"),
                                             QStringLiteral("Filter"), QStringLiteral("Filter")}));
    }

    void filterLabelsAndAnUnknownStoredFilter() {
        CaptureDoc doc = docFor(solid(80, 60));
        doc.filter = QStringLiteral("vintage");
        auto m = fx.model(doc, solid(80, 60));
        EffectsPopover p(*m);
        QStringList labels;
        for (int i = 0; i < p.filterPicker()->count(); ++i) labels.append(p.filterPicker()->itemText(i));
        QCOMPARE(labels, (QStringList{QStringLiteral("None"), QStringLiteral("Grayscale"), QStringLiteral("Sepia"),
                                      QStringLiteral("Invert"), QStringLiteral("More contrast"), QStringLiteral("Faded")}));
        QCOMPARE(p.filterPicker()->currentText(), QStringLiteral("None"));
    }
};

QTEST_MAIN(EffectsPopoverTest)
#include "EffectsPopoverTest.moc"
