// The Simplify popover: its first state, the variant's description, a run
// from Return to the popover closing by itself, Escape during a run, and
// removing the shapes of a run.

#include "support/BarsFixture.h"
#include "editing/support/TextPicture.h"

#include "editor/controls/Segmented.h"
#include "editor/popovers/SimplifyPopover.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace pictova;
using namespace pictova::testing;

namespace {
// The run tests require hasMarks() afterwards, and one of them a document that is not empty, so
// they use this picture with two lines of words instead of the plain 80 by 60 one.
QImage wordsPicture() {
    return textPicture(420, 140, {{QPointF(20, 60), QStringLiteral("Export settings")},
                                  {QPointF(20, 115), QStringLiteral("Share with team")}});
}
}  // namespace

// Each test builds a model from the fixture and a button on that model's simplifyRun(), then
// drives the button or its popover and reads the outcome back from the model. The model is
// declared before the button, so the button is destroyed first; keep that order.
class SimplifyPopoverTest : public QObject {
    Q_OBJECT

    BarsFixture fx;

private Q_SLOTS:
    void init() { fx.reset(); }

    void firstStateAndDescription() {
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        SimplifyButton button(m->simplifyRun());
        QCOMPARE(button.toolTip(), QStringLiteral("Turn the picture into simple shapes"));
        button.click();
        SimplifyPopover* p = button.panel();
        QVERIFY(p);
        QCOMPARE(p->variant()->current(), 0);
        QVERIFY(p->matchText()->isChecked());
        QVERIFY(p->removeButton()->isHidden());
        QVERIFY(p->spinner()->isHidden());
        QVERIFY(p->description()->text().startsWith(QStringLiteral("Redraws the picture as flat blocks")));
        // Segment 0 is the starting variant. Clicking segment 1 has to reach both sides: the run,
        // read through whole(), and the label in the panel.
        p->variant()->segment(1)->click();
        QVERIFY(!m->simplifyRun().whole());
        QCOMPARE(p->description()->text(),
                 QStringLiteral("Turns each word into a rounded bar and keeps the rest of the picture."));
        p->matchText()->click();
        QVERIFY(!m->simplifyRun().matchText());
        // A press while open keeps it open.
        button.openPopover();
        // The same pointer means that the second call built no new panel, so the choices made
        // above are not thrown away.
        QCOMPARE(button.panel(), p);
    }

    void returnRunsAndTheEndCloses() {
        const QImage picture = wordsPicture();
        auto m = fx.model(docFor(picture), picture);
        SimplifyButton button(m->simplifyRun());
        button.click();
        Popover* popover = button.popover();
        SimplifyPopover* p = button.panel();
        // The key goes to the popover, not to the Simplify button, and busy() must already be true
        // when the key click returns.
        QTest::keyClick(popover, Qt::Key_Return);
        QVERIFY(m->simplifyRun().busy());
        QVERIFY(!p->spinner()->isHidden());
        QVERIFY(!p->simplifyButton()->isEnabled());
        QTest::keyClick(popover, Qt::Key_Return);  // ignored while running
        // The end of the run arrives through the event loop, which this macro keeps turning for up
        // to 60 seconds. The next check does not retry, so the popover must be closed by the time
        // busy() is seen to be false.
        QTRY_VERIFY_WITH_TIMEOUT(!m->simplifyRun().busy(), 60000);
        QVERIFY(!button.shown());
        QVERIFY(m->simplifyRun().hasMarks());
        QCOMPARE(stepNames(*m), QStringList{QStringLiteral("Simplify")});

        // Reopened: Remove is there, removes the shapes, closes, and undoes.
        endEvent();
        const qsizetype before = m->doc().annotations.size();
        QVERIFY(before > 0);
        button.click();
        QVERIFY(!button.panel()->removeButton()->isHidden());
        button.panel()->removeButton()->click();
        QVERIFY(!m->simplifyRun().hasMarks());
        QVERIFY(!button.shown());
        // The run and the removal are separate steps. One undo takes back the removal alone, so
        // the count returns to the value read while the shapes were there.
        m->undo().undo();
        QCOMPARE(m->doc().annotations.size(), before);
    }

    void escapeDuringARunClosesAndTheRunFinishes() {
        const QImage picture = wordsPicture();
        auto m = fx.model(docFor(picture), picture);
        SimplifyButton button(m->simplifyRun());
        button.click();
        button.panel()->simplifyButton()->click();
        QVERIFY(m->simplifyRun().busy());
        // Here the popover is gone before the run ends, so the run must leave its marks without
        // it, and its end must not open the popover again.
        QTest::keyClick(button.popover(), Qt::Key_Escape);
        QVERIFY(!button.shown());
        settle();
        QTRY_VERIFY_WITH_TIMEOUT(!m->simplifyRun().busy(), 60000);
        QVERIFY(m->simplifyRun().hasMarks());
        QVERIFY(!button.shown());
    }

    void clickOutsideCloses() {
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        SimplifyButton button(m->simplifyRun());
        button.click();
        clickOutside(button.popover());
        QVERIFY(!button.shown());
        // Opening and dismissing the popover without a run leaves the undo stack empty.
        QCOMPARE(m->undo().count(), 0);
    }
};

QTEST_MAIN(SimplifyPopoverTest)
#include "SimplifyPopoverTest.moc"
