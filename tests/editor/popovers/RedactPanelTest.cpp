// The smart redact panel: its states, the findings grouped in category
// order, the toggles, the Redact button's title, hiding with blur or black
// boxes, and the review ending whenever the popover closes, also before a
// scan has answered.

#include "support/BarsFixture.h"
#include "editing/support/TextPicture.h"

#include "editor/popovers/RedactPanel.h"
#include "editor/controls/Segmented.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QThreadPool>
#include <QToolButton>

using namespace pictova;
using namespace pictova::testing;
using Redactor::Category;
using Redactor::Finding;

namespace {

// The id is left as Finding creates it, and copies keep it, which is how the tests look up a
// toggle later. Findings built without a rect all share the same place, so a test that counts
// marks passes separate ones.
Finding finding(Category c, const QString& text, bool include = true, QRectF rect = QRectF(10, 10, 60, 14)) {
    Finding f;
    f.category = c;
    f.text = text;
    f.rect = rect;
    f.include = include;
    return f;
}

QImage emailPicture() {
    // The address exists only as drawn pixels, so a scan has to read it from the picture.
    return textPicture(760, 160, {{QPointF(30, 95), QStringLiteral("Mail jane.doe@example.com now")}});
}

void drain() {
    // Handling one result may put further work into the pool, which a single pass would leave
    // unfinished. Three rounds cover a chain of up to three such stages.
    for (int i = 0; i < 3; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

}  // namespace

// Most tests hand their findings to the review directly, so they check the panel without depending
// on text recognition. Only the last three run a real scan on emailPicture(), and those wait for
// it with a long timeout.
class RedactPanelTest : public QObject {
    Q_OBJECT

    BarsFixture fx;

private Q_SLOTS:
    void init() { fx.reset(); }

    // Tells apart three states that could look alike: not scanned yet, scanning, and scanned with
    // nothing found. Only the last may show the "nothing found" row.
    void states() {
        auto m = fx.model(docFor(solid(200, 100)), solid(200, 100));
        RedactPanel p(m->review(), [] {});
        QVERIFY(p.scanningRow()->isHidden() && p.nothingFound()->isHidden() && p.list()->isHidden());
        QVERIFY(!p.redactButton()->isEnabled());
        m->review().setScanning(true);
        QVERIFY(!p.scanningRow()->isHidden());
        // An empty list is an answer, unlike having no findings at all, which is how the review
        // starts and how it ends.
        m->review().setFindings(QList<Finding>{});
        m->review().setScanning(false);
        QVERIFY(p.scanningRow()->isHidden());
        QVERIFY(!p.nothingFound()->isHidden());
        // The panel itself is never shown, so isVisible() would be false for any child.
        // isVisibleTo() asks whether the child would appear if the panel did.
        QVERIFY(!p.hideWith()->isVisibleTo(&p));
        QCOMPARE(p.redactButton()->text(), QStringLiteral("Redact"));
        QVERIFY(!p.redactButton()->isEnabled());
    }

    // Five findings, two unticked: Redact 3; untick the rest: Redact, disabled.
    void groupsTogglesAndTitle() {
        auto m = fx.model(docFor(solid(300, 200)), solid(300, 200));
        // The categories are mixed on purpose, with a link first, so that the order of the groups
        // below cannot come from the order of the findings.
        const QList<Finding> found{finding(Category::link, QStringLiteral("https://a.example"), false),
                                   finding(Category::email, QStringLiteral("a@b.example")),
                                   finding(Category::link, QStringLiteral("https://b.example"), false),
                                   finding(Category::phone, QStringLiteral("+1 415 555 0100")),
                                   finding(Category::email, QStringLiteral("c&d@e.example"))};
        m->review().setFindings(found);
        RedactPanel p(m->review(), [] {});
        QCOMPARE(p.groups(), (QList<Category>{Category::email, Category::phone, Category::link}));
        QCOMPARE(p.redactButton()->text(), QStringLiteral("Redact 3"));
        QVERIFY(p.redactButton()->isEnabled());
        // The number in a header counts the findings in the group whether ticked or not: both
        // links are unticked and it still says 2.
        QCOMPARE(p.header(Category::link)->text(), QStringLiteral("%1 (2)").arg(Redactor::name(Category::link)));
        QVERIFY(p.header(Category::email)->isChecked());
        QVERIFY(!p.header(Category::link)->isChecked());
        // A category without findings has no header at all, so header() returns null.
        QVERIFY(!p.header(Category::card));
        // Text from the picture shows as it stands.
        QCOMPARE(p.toggle(found[4].id)->text(), QStringLiteral("c&&d@e.example"));

        // One link ticked: the header stays off until both are.
        p.toggle(found[0].id)->click();
        QVERIFY(!p.header(Category::link)->isChecked());
        QCOMPARE(p.redactButton()->text(), QStringLiteral("Redact 4"));
        // Clicking the header of a partly ticked group ticks what is left instead of clearing it,
        // so the count goes from 4 to 5.
        p.header(Category::link)->click();
        QVERIFY(p.header(Category::link)->isChecked());
        QCOMPARE(p.redactButton()->text(), QStringLiteral("Redact 5"));
        // All three headers are checked by now, so each click clears a whole group: 5 less 2
        // links, 2 emails and 1 phone number leaves 0.
        for (Category c : {Category::link, Category::email, Category::phone}) p.header(c)->click();
        QCOMPARE(p.redactButton()->text(), QStringLiteral("Redact"));
        QVERIFY(!p.redactButton()->isEnabled());
        // The single toggles must follow their header, not just the count in the title.
        QVERIFY(!p.toggle(found[1].id)->isChecked());
    }

    // Text read from the picture shows in the tool tip as it stands.
    void findingToolTipsArePlainText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("ampersand") << QStringLiteral("c&d@e.example");
        QTest::newRow("angle brackets") << QStringLiteral("Jane <jane@example.com>");
        QTest::newRow("markup") << QStringLiteral("<b>pass</b>word=hunter2 & more");
        // The text already contains an entity. It has to come out as the same five characters, not
        // turned into a bare ampersand.
        QTest::newRow("entity") << QStringLiteral("token&amp;x");
        QTest::newRow("plain") << QStringLiteral("10.20.30.40");
    }

    // Qt shows a tool tip as rich text when it looks like markup, which would swallow tags found
    // in the picture. The comparison is therefore made on the text as shown, not on the raw tool
    // tip string.
    void findingToolTipsArePlainText() {
        QFETCH(QString, text);
        auto m = fx.model(docFor(solid(300, 200)), solid(300, 200));
        const Finding f = finding(Category::secret, text);
        m->review().setFindings(QList<Finding>{f});
        RedactPanel p(m->review(), [] {});
        QCOMPARE(shownToolTip(p.toggle(f.id)->toolTip()), text);
    }

    void longTextIsShortenedInTheMiddle() {
        auto m = fx.model(docFor(solid(300, 200)), solid(300, 200));
        // 8 + 80 + 4 gives 92 characters. The two ends differ from the filler, so the test can
        // tell that both survive and only the middle is cut.
        const QString text = QStringLiteral("sk_live_") + QString(80, QLatin1Char('x')) + QStringLiteral("_END");
        const Finding f = finding(Category::secret, text);
        m->review().setFindings(QList<Finding>{f});
        RedactPanel p(m->review(), [] {});
        const QString shown = p.toggle(f.id)->text();
        QVERIFY(shown.startsWith(QStringLiteral("sk_live_")));
        QVERIFY(shown.endsWith(QStringLiteral("_END")));
        // U+2026 is the single ellipsis character, not three dots.
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(shown.size() < text.size());
    }

    void redactHidesWithTheChosenMarks_data() {
        QTest::addColumn<bool>("solid");
        QTest::newRow("blur") << false;
        QTest::newRow("black box") << true;
    }
    void redactHidesWithTheChosenMarks() {
        QFETCH(bool, solid);
        // The fetched bool named solid hides the picture helper of the same name, so the helper
        // needs its full name here.
        auto m = fx.model(docFor(::pictova::testing::solid(300, 200)), ::pictova::testing::solid(300, 200));
        // The first rect ends at y 24 and the second starts at y 40. They do not overlap, so two
        // separate marks are expected.
        m->review().setFindings(QList<Finding>{finding(Category::email, QStringLiteral("a@b.example")),
                                            finding(Category::ip, QStringLiteral("10.0.0.1"), true, QRectF(10, 40, 50, 14))});
        RedactButton button(m->review());
        button.openPopover();
        RedactPanel* p = button.panel();
        // Blur is the choice without any click; the second segment selects black boxes.
        if (solid) p->hideWith()->segment(1)->click();
        QCOMPARE(m->review().solid(), solid);
        QTest::keyClick(button.popover(), Qt::Key_Return);
        QVERIFY(!button.shown());
        // Both marks belong to one step, so a single undo takes back the whole redaction.
        QCOMPARE(stepNames(*m), QStringList{QStringLiteral("Smart Redact")});
        QCOMPARE(m->doc().annotations.size(), 2);
        for (const Annotation& a : m->doc().annotations) {
            QCOMPARE(a.kind, solid ? Annotation::Kind::rect : Annotation::Kind::blur);
            // An unfilled rectangle would only outline the text and leave it readable.
            if (solid) QVERIFY(a.filled);
        }
        // Redacting ends the review too, so no findings are left over for the next opening.
        QVERIFY(!m->review().findings());
    }

    // Escape, Cancel and a click elsewhere each end the review: the findings
    // go and the document stays as it was.
    void closingEndsTheReview_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("escape") << 0;
        QTest::newRow("cancel") << 1;
        QTest::newRow("click outside") << 2;
    }
    void closingEndsTheReview() {
        QFETCH(int, how);
        auto m = fx.model(docFor(solid(300, 200)), solid(300, 200));
        m->review().setFindings(QList<Finding>{finding(Category::email, QStringLiteral("a@b.example"))});
        RedactButton button(m->review());
        button.openPopover();
        // Exactly one of the three ways runs per row, and all share the checks below: closed, no
        // findings, no annotations.
        if (how == 0) QTest::keyClick(button.popover(), Qt::Key_Escape);
        if (how == 1) button.panel()->cancelButton()->click();
        if (how == 2) clickOutside(button.popover());
        QVERIFY(!button.shown());
        QVERIFY(!m->review().findings());
        QCOMPARE(m->doc().annotations.size(), 0);
    }

    // A second press on the button while the scan runs keeps the popover
    // and its scan; the answer arrives in the panel.
    void secondPressKeepsTheScan() {
        const QImage picture = emailPicture();
        auto m = fx.model(docFor(picture), picture);
        RedactButton button(m->review());
        button.show();
        // The second press is aimed at the button on screen, so the button must really be exposed
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&button, pictova::testing::kStateWaitMs));
        button.click();
        QVERIFY(m->review().scanning());
        // A popup normally closes on a press outside itself, and its own button is outside.
        // Without special handling this press would end the review and lose the scan.
        clickAnchor(button.popover());
        settle();
        QVERIFY(button.shown());
        QTRY_VERIFY_WITH_TIMEOUT(!m->review().scanning(), 30000);
        QVERIFY(m->review().findings());
        // Having findings is not enough, since an empty list would also count as an answer; the
        // address in the picture must have been found.
        QVERIFY(!m->review().findings()->isEmpty());
        QVERIFY(button.shown());
    }

    // The popover closes before the scan answers: the answer is dropped and
    // never outlines anything; pressing again scans afresh.
    void lateScanAfterClosingIsDropped() {
        const QImage picture = emailPicture();
        auto m = fx.model(docFor(picture), picture);
        RedactButton button(m->review());
        QCOMPARE(button.toolTip(), QStringLiteral("Find and hide emails, numbers, keys and passwords"));
        button.click();
        QVERIFY(m->review().scanning());
        QVERIFY(!button.panel()->scanningRow()->isHidden());
        QTest::keyClick(button.popover(), Qt::Key_Escape);
        // scanning() turns false as soon as the popover closes, even if the worker is still busy.
        // The review does not wait for the old scan.
        QVERIFY(!m->review().scanning());
        settle();
        // Gives the abandoned scan the time to deliver its answer, so that the next check proves
        // it was dropped and not merely late.
        drain();
        QVERIFY(!m->review().findings());

        button.click();
        QVERIFY(m->review().scanning());
        QTRY_VERIFY_WITH_TIMEOUT(!m->review().scanning(), 30000);
        QVERIFY(m->review().findings());
        RedactPanel* p = button.panel();
        // Email comes first in category order, so it leads whatever else the scan may have read in
        // the picture.
        QCOMPARE(p->groups().first(), Category::email);
        QVERIFY(p->redactButton()->isEnabled());
    }

    // Pressing the button while a scan runs keeps one popover and one scan.
    void pressingAgainStartsNoSecondScan() {
        const QImage picture = emailPicture();
        auto m = fx.model(docFor(picture), picture);
        RedactButton button(m->review());
        button.click();
        Popover* first = button.popover();
        // Tries both ways to start again during a scan: opening the popover once more and calling
        // scan() on the review itself.
        button.openPopover();
        m->review().scan();
        QCOMPARE(button.popover(), first);
        QTRY_VERIFY_WITH_TIMEOUT(!m->review().scanning(), 30000);
        // Ties the test to ten categories, so adding or removing one fails here. The cast is
        // needed because QCOMPARE wants the same type on both sides.
        QCOMPARE(Redactor::allCases().size(), size_t(10));
        QVERIFY(m->review().findings());
        // The picture holds one address. If a second scan had run and added its results, it would
        // be counted twice.
        QCOMPARE(std::count_if(m->review().findings()->begin(), m->review().findings()->end(),
                               [](const Finding& f) { return f.category == Category::email; }),
                 1);
    }
};

QTEST_MAIN(RedactPanelTest)
#include "RedactPanelTest.moc"
