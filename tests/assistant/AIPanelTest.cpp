// The assistant panel: its tabs and sections, the status line, its width,
// and opening and closing it under its button.

#include "assistant/AIPanel.h"
#include "assistant/AIPopover.h"
#include "assistant/AskSection.h"
#include "assistant/DescribeSection.h"
#include "assistant/SegmentedControl.h"
#include "assistant/TranslateSection.h"
#include "support/PanelFixture.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace pictova;
using test::PanelFixture;

namespace {

// Backend with a fixed availability that gives each request an empty answer before respond
// returns. A test can thus pick what the engine hears about the model without running one.
class ModelReady : public AIEngine::Backend {
public:
    explicit ModelReady(AIEngine::Availability a) : availability_(a) {}
    AIEngine::Availability availability() const override { return availability_; }
    // Calls done straight away with nullopt, so nothing is left pending when a test ends.
    void respond(const AIEngine::Request&, std::function<void(std::optional<QJsonValue>)> done) override {
        done(std::nullopt);
    }

private:
    AIEngine::Availability availability_;
};

// Wraps the fake backend in an engine. The second service stays null, and docs goes to the engine
// as its second argument, which the status rows use to turn documentation mode on.
AIPanel::Services services(AIEngine::Availability a, bool docs = false) {
    return {AIEngine(std::make_shared<ModelReady>(a), docs), nullptr};
}

}  // namespace

class AIPanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The tab column is an int so that -1 can stand for "no such tab"; a found tab is cast to int
    // to compare with it.
    void tabNamed_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("tab");  // -1: none
        QTest::newRow("Ask") << "Ask" << int(AIPanel::Tab::ask);
        QTest::newRow("Describe") << "Describe" << int(AIPanel::Tab::describe);
        QTest::newRow("Translate") << "Translate" << int(AIPanel::Tab::translate);
        // Titles must match exactly. Neither a different case nor a leading space is forgiven, and
        // the empty title finds nothing.
        QTest::newRow("lower case") << "ask" << -1;
        QTest::newRow("padded") << " Ask" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void tabNamed() {
        QFETCH(QString, title);
        QFETCH(int, tab);
        const std::optional<AIPanel::Tab> found = AIPanel::tabNamed(title);
        QCOMPARE(found ? int(*found) : -1, tab);
        // Checks the way back as well: the title of the tab found must be the string that was
        // looked up.
        if (found) QCOMPARE(AIPanel::tabTitle(*found), title);
    }

    // Drives the segmented control first by mouse and then by keyboard, and checks after each step
    // that the panel's tab and section have followed.
    void segmentsChooseTheSection() {
        PanelFixture f;
        AIPanel panel(*f.model, AIPanel::Tab::describe, QString(), services(AIEngine::Availability::unavailable));
        panel.show();
        QCOMPARE(panel.segments()->titles(), (QStringList{"Ask", "Describe", "Translate"}));
        // Segments are counted from 0 in the order of the titles above, so Describe is 1.
        QCOMPARE(panel.segments()->current(), 1);
        QVERIFY(panel.describeSection());

        // The click goes to the middle of segment 0, in the control's own coordinates, as
        // mouseClick expects.
        QTest::mouseClick(panel.segments(), Qt::LeftButton, {}, panel.segments()->segmentRect(0).center());
        QCOMPARE(panel.tab(), AIPanel::Tab::ask);
        QVERIFY(panel.askSection());
        // Only the current tab's section can be reached; the accessor of the tab just left gives
        // null.
        QVERIFY(!panel.describeSection());
        // The default button belongs to the current section, so it has to change along with the
        // tab.
        QCOMPARE(panel.defaultButton(), panel.askSection()->markItButton());

        // Two presses of Right go from Ask (0) over Describe (1) to Translate (2).
        panel.segments()->setFocus();
        QTest::keyClick(panel.segments(), Qt::Key_Right);
        QTest::keyClick(panel.segments(), Qt::Key_Right);
        QCOMPARE(panel.tab(), AIPanel::Tab::translate);
        // The section is itself a QLabel here, so its text can be read without looking for a
        // child.
        QCOMPARE(qobject_cast<QLabel*>(panel.section())->text(),
                 QStringLiteral("Translation isn't available on this system."));
        // Right on the last segment stays there and does not wrap round to Ask.
        QTest::keyClick(panel.segments(), Qt::Key_Right);
        QCOMPARE(panel.tab(), AIPanel::Tab::translate);
    }

    // Another tab discards what was typed or shown; coming back starts afresh.
    void switchingTabsStartsSectionsAfresh() {
        PanelFixture f;
        AIPanel panel(*f.model, AIPanel::Tab::ask, QStringLiteral("box Export"),
                      services(AIEngine::Availability::unavailable));
        // Replaces the text the panel was opened with, so the check below can tell a rebuilt
        // section from one that was kept.
        panel.askSection()->setRequest(QStringLiteral("blur everything"));
        panel.setTab(AIPanel::Tab::describe);
        panel.setTab(AIPanel::Tab::ask);
        // The rebuilt section starts from the request given to the panel's constructor, not from
        // the text set later.
        QCOMPARE(panel.askSection()->request(), QStringLiteral("box Export"));
        QVERIFY(!panel.askSection()->result());
        // No event loop runs between the switches, so an old section still parented to the panel
        // and waiting for deleteLater would be counted here too.
        QCOMPARE(panel.findChildren<AskSection*>().size(), 1);
        QVERIFY(panel.findChildren<DescribeSection*>().isEmpty());
    }

    void statusLine_data() {
        // Availability travels as an int and is cast back to the enum when the services are built.
        QTest::addColumn<int>("availability");
        QTest::addColumn<bool>("docs");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("text");
        using A = AIEngine::Availability;
        QTest::newRow("no model") << int(A::unavailable) << false << "info.circle"
                                  << "The on-device model isn't available";
        QTest::newRow("switched off") << int(A::notEnabled) << false << "info.circle"
                                      << "Turn on the on-device model in system settings to use it here";
        QTest::newRow("getting ready") << int(A::notReady) << false << "info.circle"
                                       << "The on-device model is still getting ready";
        QTest::newRow("available") << int(A::available) << false << "apple.intelligence"
                                   << "The on-device model is on";
        // Documentation mode outranks the backend: with an unavailable model the line still reads
        // as if the model were on.
        QTest::newRow("documentation mode") << int(A::unavailable) << true << "apple.intelligence"
                                            << "The on-device model is on";
    }
    void statusLine() {
        QFETCH(int, availability);
        QFETCH(bool, docs);
        QFETCH(QString, symbol);
        QFETCH(QString, text);
        PanelFixture f;
        AIPanel panel(*f.model, AIPanel::Tab::ask, QString(),
                      services(AIEngine::Availability(availability), docs));
        QCOMPARE(panel.statusSymbol(), symbol);
        QCOMPARE(panel.statusLabel()->text(), text);
    }

    // 380 points on every tab; a long description wraps inside.
    void keepsItsWidth() {
        PanelFixture f;
        // 24 characters repeated 12 times give 288, far more than one line of the panel can hold.
        f.model->setAltText(QStringLiteral("A very long description ").repeated(12));
        AIPanel panel(*f.model, AIPanel::Tab::ask, QString(), services(AIEngine::Availability::unavailable));
        panel.show();
        // Each tab is laid out by hand before measuring. adjustSize and activate apply the layout
        // at once, so the widths read belong to this tab and not to the one before.
        for (AIPanel::Tab tab : AIPanel::tabs()) {
            panel.setTab(tab);
            panel.adjustSize();
            panel.layout()->activate();
            QCOMPARE(panel.width(), 380);
            // The section fills the panel but for a margin of 16 on each side: 380 - 32 = 348. The
            // message names the tab and the width found.
            QVERIFY2(panel.section()->width() == 380 - 2 * 16, qPrintable(AIPanel::tabTitle(tab) + QString::number(panel.section()->width())));
        }
        panel.setTab(AIPanel::Tab::describe);
        panel.adjustSize();
        panel.layout()->activate();
        QLabel* box = panel.describeSection()->descriptionLabel();
        QVERIFY(box->width() <= 380 - 2 * 16);
        // A label that did not wrap would be about one line high. More than four line heights
        // shows that the text wrapped and that the label grew with it.
        QVERIFY(box->height() > 4 * box->fontMetrics().height());
    }

    // Opening gives a fresh panel under the button; opening again closes it.
    void openAndCloseUnderTheButton() {
        PanelFixture f;
        QWidget window;
        window.resize(900, 500);
        // The window owns the button and deletes it, so it needs no cleanup here.
        auto* button = new QPushButton(QStringLiteral("Ask Pictova"), &window);
        button->setGeometry(400, 10, 100, 28);
        window.show();
        // Screen positions are compared below, so the window has to be on the screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&window, pictova::testing::kStateWaitMs));

        AIPanel* panel = AIPanel::open(*f.model, button);
        QVERIFY(panel);
        AIPopover* popover = AIPopover::shownAt(button);
        QVERIFY(popover);
        QCOMPARE(popover->content(), panel);
        QCOMPARE(panel->tab(), AIPanel::Tab::ask);
        QCOMPARE(panel->askSection()->request(), QString());
        const QRect buttonOnScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        // QRect::bottom() is the last row inside the rectangle, so the strict comparison means no
        // shared row. A button at 10 with height 28 ends at 37, and the popover may start at 38.
        QVERIFY(popover->geometry().top() > buttonOnScreen.bottom());
        // One pixel of slack, since the centre of a rectangle with an even width is rounded.
        QVERIFY(qAbs(popover->geometry().center().x() - buttonOnScreen.center().x()) <= 1);

        // Leaves Ask before closing, so that the next opening shows whether the tab is remembered.
        // It must not be.
        panel->setTab(AIPanel::Tab::describe);
        // The QPointer turns null once the popover is destroyed, which may happen only when the
        // event loop runs; hence the wait below.
        QPointer<AIPopover> closing = popover;
        // With a popover already at this button, open closes it and returns null instead of a
        // panel.
        QCOMPARE(AIPanel::open(*f.model, button), nullptr);
        QTRY_VERIFY(closing.isNull());
        QVERIFY(!AIPopover::shownAt(button));

        AIPanel* again = AIPanel::open(*f.model, button);
        QVERIFY(again);
        QCOMPARE(again->tab(), AIPanel::Tab::ask);
        // The popover follows the panel's height.
        const int askHeight = AIPopover::shownAt(button)->height();
        again->setTab(AIPanel::Tab::translate);
        // The Translate section is lower than the Ask section. The popover may take on the new
        // height only after events are handled, so the check is repeated until it holds.
        QTRY_VERIFY(AIPopover::shownAt(button)->height() < askHeight);
        AIPopover::shownAt(button)->close();
    }

    // With no room below the button the popover opens above it; it stays on the screen.
    void popoverStaysOnTheScreen() {
        PanelFixture f;
        QWidget window;
        const QRect room = window.screen()->availableGeometry();
        window.setGeometry(room);
        auto* button = new QPushButton(QStringLiteral("Ask Pictova"), &window);
        // The button starts 40 pixels from the right and bottom edges. With its size of 30 by 28
        // that leaves 10 pixels beside it and 12 below, too little for a panel 380 wide centred
        // under it.
        button->setGeometry(room.width() - 40, room.height() - 40, 30, 28);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, pictova::testing::kStateWaitMs));
        QVERIFY(AIPanel::open(*f.model, button));
        const QRect popover = AIPopover::shownAt(button)->geometry();
        const QRect buttonOnScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        QVERIFY(popover.bottom() < buttonOnScreen.top());
        // The whole rectangle must lie in the available area, so the popover also has to move left
        // from the button's centre.
        QVERIFY(room.contains(popover));
        AIPopover::shownAt(button)->close();
    }
};

QTEST_MAIN(AIPanelTest)
#include "AIPanelTest.moc"
