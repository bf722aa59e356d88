// The background removal popover: colour detection and the well, subject
// mode, the tolerance's reading, Remove and Restore, and results that arrive
// after the user moved on.

#include "support/BarsFixture.h"

#include "editor/popovers/BackgroundPanel.h"
#include "editor/controls/ColorWell.h"
#include "editor/controls/FineSlider.h"
#include "editor/controls/Segmented.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QThreadPool>
#include <QToolButton>

using namespace pictova;
using namespace pictova::testing;

namespace {
// A grey panel on a white page.
QImage panelPicture() {
    // The fill covers x 40 to 119 and y 30 to 89, so a white margin of 40 pixels at the sides and
    // 30 above and below surrounds the grey. The whole edge of the picture is one colour.
    QImage picture = solid(160, 120, Qt::white);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // picture is returned.
    QPainter(&picture).fillRect(QRect(40, 30, 80, 60), QColor(90, 90, 90));
    return picture;
}
// Waiting comes first: a worker's result reaches this thread as a queued event, so processing
// events before the pool is idle could miss it.
void drain() {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}
}  // namespace

// Detection and removal run in the background and answer through the event loop. A test therefore
// checks the running state right after the call that starts the work, and only then waits, either
// with QTRY for a condition or with drain() for everything still in the pool.
class BackgroundPanelTest : public QObject {
    Q_OBJECT

    BarsFixture fx;

private Q_SLOTS:
    // Qt Test calls init() before each test function and again before each data row, so no row
    // sees the model of the one before.
    void init() { fx.reset(); }

    // Takes one document through detection, Remove, Restore and undo. The checks between the click
    // and the first QTRY rely on the detection's answer not having been delivered yet.
    void detectionThenRemoveAndRestore() {
        const QImage picture = panelPicture();
        auto m = fx.model(docFor(picture), picture);
        BackgroundButton button(m->backgroundRemoval());
        button.click();
        BackgroundPanel* p = button.panel();
        QVERIFY(p);
        QVERIFY(m->backgroundRemoval().detecting());
        QVERIFY(!p->colorSpinner()->isHidden());
        // White here is what the well shows while no colour is known, not the result of the
        // detection: color() is still empty until the wait below ends.
        QCOMPARE(p->colorWell()->color(), QColor(Qt::white));
        QVERIFY(!p->removeButton()->isEnabled());
        QVERIFY(p->restoreButton()->isHidden());
        // The default tolerance of 0.08 is read against the maximum of 0.4, and 0.08 / 0.4 gives
        // 20%.
        QCOMPARE(p->toleranceValue()->text(), QStringLiteral("20%"));
        QTRY_VERIFY_WITH_TIMEOUT(m->backgroundRemoval().color().has_value(), 20000);
        QVERIFY(p->colorSpinner()->isHidden());
        QVERIFY(p->removeButton()->isEnabled());

        // Return goes to the popover rather than to the button inside it, so this also covers
        // Remove being the popover's default action.
        QTest::keyClick(button.popover(), Qt::Key_Return);
        QVERIFY(m->backgroundRemoval().busy());
        QVERIFY(!p->removeButton()->isEnabled());
        QVERIFY(!p->busySpinner()->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(!m->backgroundRemoval().busy(), 20000);
        QVERIFY(m->doc().maskID);
        QVERIFY(!button.shown());  // an applied mask closes the popover
        endEvent();

        settle();
        button.click();
        // The panel is asked for again because the popover was closed in between; the pointer from
        // the first opening must not be relied on.
        p = button.panel();
        QVERIFY(!p->restoreButton()->isHidden());
        p->restoreButton()->click();
        QVERIFY(!m->doc().maskID);
        QVERIFY(!button.shown());
        QCOMPARE(stepNames(*m), (QStringList{QStringLiteral("Remove Background"), QStringLiteral("Restore Background")}));
        // Restore is a step of its own, so one undo brings the mask back without undoing the
        // removal.
        m->undo().undo();
        QVERIFY(m->doc().maskID);
    }

    // The panel is built without the button whose click starts a detection, so the model has no
    // colour. The same Remove button must be disabled in colour mode and enabled once subject mode
    // is chosen.
    void subjectModeNeedsNoColour() {
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        BackgroundPanel p(m->backgroundRemoval(), [] {});
        QVERIFY(!p.removeButton()->isEnabled());  // colour mode without a colour
        p.mode()->segment(1)->click();
        QVERIFY(m->backgroundRemoval().subject());
        QVERIFY(p.colorRow()->isHidden());
        QVERIFY(p.toleranceRow()->isHidden());
        QVERIFY(p.connectedSwitch()->isHidden());
        QVERIFY(p.removeButton()->isEnabled());
        QVERIFY(p.description()->text().startsWith(QStringLiteral("Finds the main subject")));
    }

    void toleranceText_data() {
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<QString>("text");
        QTest::newRow("default") << 0.08 << QStringLiteral("20%");
        QTest::newRow("maximum") << 0.4 << QStringLiteral("100%");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0%");
        // 0.1999 / 0.4 is 49.975%. Rounding would show 50%, so this row pins down that the
        // fraction is cut off.
        QTest::newRow("a fraction drops") << 0.1999 << QStringLiteral("49%");
    }
    void toleranceText() {
        QFETCH(double, tolerance);
        QFETCH(QString, text);
        QCOMPARE(BackgroundPanel::toleranceText(tolerance), text);
    }

    void sliderEndsAndSwitch() {
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        BackgroundPanel p(m->backgroundRemoval(), [] {});
        // Using the slider's own maximum keeps the test independent of the slider's units; it must
        // land on a tolerance of exactly 0.4.
        p.tolerance()->setValue(p.tolerance()->maximum());
        QCOMPARE(m->backgroundRemoval().tolerance(), 0.4);
        QCOMPARE(p.toleranceValue()->text(), QStringLiteral("100%"));
        // A single click has to turn the option off, which also shows that it starts switched on.
        p.connectedSwitch()->click();
        QVERIFY(!m->backgroundRemoval().connected());
    }

    // The colour well of the open popover: the popover stays open while the
    // panel is up and is a popup again afterwards; each colour reaches the
    // model at once, without opacity and without an undo step. Cancel puts
    // back the colour from before, or "none yet", which is then looked for again.
    void colourPanelVisit_data() {
        QTest::addColumn<bool>("kept");
        // Whether the model had a colour before the panel opened. This decides what Cancel has to
        // put back.
        QTest::addColumn<bool>("known");
        QTest::newRow("OK") << true << true;
        QTest::newRow("OK, none found") << true << false;
        QTest::newRow("Cancel") << false << true;
        QTest::newRow("Cancel, none found") << false << false;
    }
    void colourPanelVisit() {
        QFETCH(bool, kept);
        QFETCH(bool, known);
        CaptureDoc doc;
        doc.width = 80;
        doc.height = 60;
        auto m = fx.model(doc, QImage());  // a detection that finds nothing
        QWidget window;
        // The window owns the button and deletes it. It is declared after the model, so both are
        // gone before the model is destroyed.
        auto* button = new BackgroundButton(m->backgroundRemoval(), &window);
        window.show();
        button->click();
        // The detection started by the click must be over before the starting colour is set.
        // Otherwise the detecting() check after Cancel could see this first run instead of a new
        // one.
        drain();
        QVERIFY(!m->backgroundRemoval().detecting() && !m->backgroundRemoval().color());
        const std::optional<RGBA> before = known ? std::optional(RGBA(QColor(250, 250, 0))) : std::nullopt;
        m->backgroundRemoval().setColor(before);
        // A QPointer turns null if the panel is deleted, so the later comparison with
        // button->panel() fails cleanly when the popover has rebuilt its content.
        QPointer<BackgroundPanel> p = button->panel();
        QVERIFY(p);

        QTest::mouseClick(p->colorWell(), Qt::LeftButton);
        QColorDialog* panel = p->colorWell()->panel();
        QVERIFY(panel);
        QCOMPARE(panel->parentWidget(), &window);
        QVERIFY(button->popover()->held() && button->popover()->isVisible());
        // The alpha of 40 must be lost on the way: the model is compared with the opaque (0, 200,
        // 0).
        panel->setCurrentColor(QColor(0, 200, 0, 40));
        endEvent();
        QCOMPARE(m->backgroundRemoval().color(), std::optional(RGBA(QColor(0, 200, 0))));
        panel->setCurrentColor(QColor(0, 0, 255));
        endEvent();
        QCOMPARE(m->backgroundRemoval().color(), std::optional(RGBA(QColor(0, 0, 255))));
        if (kept) panel->accept();
        else panel->reject();
        // True only for Cancel without an earlier colour, the one case where the search starts
        // again. It is read before settle() because a search of the empty picture can end quickly.
        QCOMPARE(m->backgroundRemoval().detecting(), !kept && !known);
        settle();

        QVERIFY(button->shown());
        QCOMPARE(button->panel(), p.data());
        QCOMPARE(button->popover()->windowType(), Qt::Popup);
        QCOMPARE(m->backgroundRemoval().color(), kept ? std::optional(RGBA(QColor(0, 0, 255))) : before);
        // Three outcomes: the last colour chosen after OK, the earlier yellow after Cancel, and
        // white when Cancel went back to no colour.
        QCOMPARE(p->colorWell()->color(), kept ? QColor(0, 0, 255) : known ? QColor(250, 250, 0) : QColor(Qt::white));
        QCOMPARE(m->undo().count(), 0);
        // Lets a detection restarted by Cancel finish while the model and the window still exist.
        drain();
    }

    // A colour chosen while the detection ran stays; a detection that finds
    // nothing stops the spinner.
    void lateDetection_data() {
        QTest::addColumn<bool>("empty");
        QTest::newRow("colour chosen meanwhile") << false;
        QTest::newRow("nothing found") << true;
    }
    void lateDetection() {
        QFETCH(bool, empty);
        CaptureDoc doc;
        doc.width = 80;
        doc.height = 60;
        // The picture is plain yellow and the user picks blue, so a late result that overwrote the
        // choice would show up as yellow.
        auto m = fx.model(doc, empty ? QImage() : solid(80, 60, Qt::yellow));
        BackgroundButton button(m->backgroundRemoval());
        button.click();
        QPointer<BackgroundPanel> p = button.panel();
        QVERIFY(p);
        // The choice is made and accepted before drain() delivers the detection's answer; the
        // other order would not test a late result.
        if (!empty) {
            p->colorWell()->openPanel();
            p->colorWell()->panel()->setCurrentColor(QColor(0, 0, 255));
            p->colorWell()->panel()->accept();
        }
        drain();
        settle();
        // The popover is still open, with the same panel.
        QVERIFY(button.shown());
        QCOMPARE(button.panel(), p.data());
        QVERIFY(!m->backgroundRemoval().detecting());
        QVERIFY(p->colorSpinner()->isHidden());
        if (empty) {
            QVERIFY(!m->backgroundRemoval().color());
            QVERIFY(!p->removeButton()->isEnabled());
        } else {
            QCOMPARE(m->backgroundRemoval().color(), std::optional(RGBA(QColor(0, 0, 255))));
            QCOMPARE(p->colorWell()->color(), QColor(0, 0, 255));
        }
    }

    // Escape closes without changes; a detection ending after the popover
    // is gone touches nothing that has gone.
    void escapeAndResultsAfterClosing() {
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        BackgroundButton button(m->backgroundRemoval());
        button.click();
        // Escape follows the click directly, so the detection has not yet delivered its answer
        // when the popover closes.
        QTest::keyClick(button.popover(), Qt::Key_Escape);
        QVERIFY(!button.shown());
        settle();
        drain();
        // The result belongs to the model, not to the popover, so the colour still arrives after
        // closing. It is not an edit, hence no undo step.
        QVERIFY(m->backgroundRemoval().color());
        QCOMPARE(m->undo().count(), 0);
        button.click();  // reopens with the detected colour, no new detection
        QVERIFY(!m->backgroundRemoval().detecting());
        QCOMPARE(button.panel()->colorWell()->color(), m->backgroundRemoval().color()->toQColor());
    }
};

// Supplies main() with the application object that widgets need. The moc file is included after it
// because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(BackgroundPanelTest)
#include "BackgroundPanelTest.moc"
