// The effects popover: what a new document shows, one undo step per
// delivered value, the filter's own steps, and following undo.

#include "support/BarsFixture.h"

#include "editor/ColorWell.h"
#include "editor/EffectsPopover.h"
#include "editor/FineSlider.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>

using namespace pictova;
using namespace pictova::testing;

// Drives the popover's own widgets (checkboxes, sliders, colour well, filter picker) and then
// reads the result back from the model: the document's effects and filter, and the names on the
// undo stack. Data also travels the other way, because undo and redo change the document and the
// open widgets have to follow. The tests call endEvent() between delivered values and expect a
// separate step for each of them.
class EffectsPopoverTest : public QObject {
    Q_OBJECT

    BarsFixture fx;

private Q_SLOTS:
    // Qt Test calls this before each test function, so every test starts from a reset fixture.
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
        // Ticking the box is what reveals the width and colour rows; they come up filled with a
        // width of 8 and an opaque navy.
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
        // Slider positions are not the values themselves: position 0 stands for a width of 1, as
        // the undo further down confirms, and the maximum for 60.
        p.widthSlider()->setValue(0);
        endEvent();
        p.widthSlider()->setValue(p.widthSlider()->maximum());
        endEvent();
        p.colorWell()->openPanel();
        p.colorWell()->panel()->setCurrentColor(QColor(200, 10, 10, 100));
        endEvent();
        p.colorWell()->panel()->close();
        p.shadowBox()->click();
        endEvent();
        p.cornerSlider()->setValue(p.cornerSlider()->maximum());
        endEvent();
        // The corner slider counts in tenths, so position 123 is stored as 12.3.
        p.cornerSlider()->setValue(123);
        endEvent();
        // Emitting the signal stands in for the user's pick. Index 2 is Sepia in the label order
        // checked by the last test, so reordering the labels breaks this line.
        p.filterPicker()->activated(2);
        endEvent();
        const Effects& e = m->doc().effects;
        QVERIFY(e.border && e.shadow);
        QCOMPARE(e.borderWidth, 60.0);
        QCOMPARE(e.borderColor.toQColor(), QColor(200, 10, 10, 100));
        QCOMPARE(e.cornerRadius, 12.3);
        QCOMPARE(m->doc().filter, std::optional(QStringLiteral("sepia")));
        // The seven are border on, two widths, the colour, shadow on and two corner values.
        QStringList expected(7, QStringLiteral("Effects"));
        expected.append(QStringLiteral("Filter"));
        QCOMPARE(stepNames(*m), expected);

        // Undo shows in the popover at once; the width went down to 1 exactly.
        m->undo().undo();
        QCOMPARE(p.filterPicker()->currentText(), QStringLiteral("None"));
        // With the filter already undone, these five take back both corner values, the shadow, the
        // colour and the width of 60, which leaves the border with the width from position 0.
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

    // A filter name the picker has no entry for is shown as None instead of as an extra or blank
    // entry.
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
