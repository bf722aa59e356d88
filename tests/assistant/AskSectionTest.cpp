// The Ask section: chips, request trimming, result texts, the Mark It
// button, Return, and requests that finish after the section has gone.

#include "assistant/AIPanel.h"
#include "assistant/AskSection.h"
#include "assistant/RequestField.h"
#include "support/PanelFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

using namespace pictova;
using test::HeldAssistant;
using test::PanelFixture;

namespace {

// Services with an unavailable model, documentation mode off and a null second service.
AIPanel::Services noModel() { return {AIEngine(AIEngine::unavailableBackend(), false), nullptr}; }

}  // namespace

class AskSectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so the counts in held_ start
    // anew and nothing held carries over.
    void init() { held_ = HeldAssistant{}; }

    void chipsShowTheExamplesInOrder() {
        PanelFixture f;
        AskSection section(*f.model, QString());
        QStringList titles;
        // The chips are read in the order the section lists them, since the order is part of what
        // is compared.
        for (QPushButton* chip : section.chips()) titles << chip->text();
        const QStringList expected{QStringLiteral("Blur the emails"), QString::fromUtf8("Point to \u201CExport\u201D"),
                                   QStringLiteral("Highlight the total"), QStringLiteral("Box the search field")};
        QCOMPARE(titles, expected);
        QCOMPARE(AskSection::examples(), expected);
    }

    void chipAddsToTheRequest_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("chip");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty: the example as it is") << "" << 0 << "Blur the emails";
        // The whole example is put in lower case, the quoted word included: "Export" is added as
        // "export".
        QTest::newRow("after a request: comma and lower case")
            << "Blur the emails" << 1 << QString::fromUtf8("Blur the emails, point to \u201Cexport\u201D");
        // The test is for an empty request, not a blank one. Two spaces are kept and the comma
        // follows them.
        QTest::newRow("spaces only are not empty") << "  " << 2 << "  , highlight the total";
    }
    void chipAddsToTheRequest() {
        QFETCH(QString, request);
        QFETCH(int, chip);
        QFETCH(QString, expected);
        PanelFixture f;
        held_.install(*f.model);
        AskSection section(*f.model, request);
        section.chips().at(chip)->click();
        QCOMPARE(section.request(), expected);
        // Pressing a chip runs nothing.
        QCOMPARE(held_.plans, 0);
        QVERIFY(!section.working());
    }

    // Covers one mark against several, and rule against model. With no marks the text says how to
    // ask better and offers no undo, as there is nothing to take back.
    void resultText_data() {
        QTest::addColumn<int>("added");
        QTest::addColumn<bool>("usedAI");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one by rule") << 1 << false << "Added 1 mark. Ctrl+Z to undo.";
        QTest::newRow("two by rule") << 2 << false << "Added 2 marks. Ctrl+Z to undo.";
        QTest::newRow("one by the model") << 1 << true << "Added 1 mark with the on-device model. Ctrl+Z to undo.";
        QTest::newRow("three by the model")
            << 3 << true << "Added 3 marks with the on-device model. Ctrl+Z to undo.";
        QTest::newRow("none") << 0 << false
                              << "Nothing in the picture matched. Try the words as they appear, in quotes.";
    }
    void resultText() {
        QFETCH(int, added);
        QFETCH(bool, usedAI);
        QFETCH(QString, expected);
        QCOMPARE(AskSection::resultText({added, usedAI}), expected);
    }

    // The button goes by the trimmed request, so a request of blanks alone leaves it disabled.
    void markItFollowsTheRequest_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("trimmed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty") << "" << "" << false;
        QTest::newRow("spaces and tabs") << " \t  " << "" << false;
        QTest::newRow("words between spaces and tabs") << "\t blur it  " << "blur it" << true;
        // Only spaces and tabs are trimmed, and a line break stops the trimming at either end: "
        // \nbox it\n\t" loses its first space and last tab and nothing more.
        QTest::newRow("line breaks stay") << " \nbox it\n\t" << "\nbox it\n" << true;
    }
    void markItFollowsTheRequest() {
        QFETCH(QString, request);
        QFETCH(QString, trimmed);
        QFETCH(bool, enabled);
        PanelFixture f;
        AskSection section(*f.model, request);
        QCOMPARE(AskSection::trimmedRequest(request), trimmed);
        QCOMPARE(section.markItButton()->isEnabled(), enabled);
    }

    // The steps column counts undo steps, not marks.
    void runReportsTheMarksAdded_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("marks");
        QTest::addColumn<int>("steps");
        QTest::newRow("one mark") << "\t box Export  " << "Added 1 mark. Ctrl+Z to undo." << 1 << 1;
        // Two clauses add two marks but a single undo step, so one undo takes the whole request
        // back.
        QTest::newRow("two marks") << "blur the emails and highlight the total" << "Added 2 marks. Ctrl+Z to undo."
                                   << 2 << 1;
        // A request without a match must leave the undo stack untouched, with no empty step on it.
        QTest::newRow("nothing matches")
            << "box the purple giraffe"
            << "Nothing in the picture matched. Try the words as they appear, in quotes." << 0 << 0;
    }
    void runReportsTheMarksAdded() {
        QFETCH(QString, request);
        QFETCH(QString, result);
        QFETCH(int, marks);
        QFETCH(int, steps);
        PanelFixture f;
        // The held assistant keeps the answer back until release, which gives the test time to
        // look at the busy state.
        held_.install(*f.model);
        AskSection section(*f.model, request);
        // isVisible is true only when the parents are shown too, so the section has to be on the
        // screen for the checks below.
        section.show();
        section.markItButton()->click();
        QVERIFY(section.working());
        QVERIFY(!section.markItButton()->isEnabled());
        QVERIFY(section.busyIndicator()->isVisible());
        QVERIFY(section.resultLabel()->isHidden());
        held_.release();
        // The answer may arrive through the event loop, so the test waits for it before reading
        // the result.
        QTRY_VERIFY(!section.working());
        QCOMPARE(section.result(), std::optional<QString>(result));
        QCOMPARE(section.resultLabel()->text(), result);
        QVERIFY(section.resultLabel()->isVisible());
        QVERIFY(section.busyIndicator()->isHidden());
        QCOMPARE(f.model->doc().annotations.size(), marks);
        QCOMPARE(f.model->undo().count(), steps);
        // The step is named after the trimmed request: "\t box Export  " gives "Ask: box Export".
        if (steps) QCOMPARE(f.model->undo().undoText(), QStringLiteral("Ask: ") + AskSection::trimmedRequest(request));
        // The request stays for another run.
        QCOMPARE(section.request(), request);
    }

    // Return in the field, Return on the panel and the button each run the
    // request once; none of them runs a second one while the first is going.
    void returnRunsTheRequestOnce() {
        PanelFixture f;
        held_.install(*f.model);
        AIPanel panel(*f.model, AIPanel::Tab::ask, QStringLiteral("box Export"), noModel());
        panel.show();
        AskSection* ask = panel.askSection();
        QVERIFY(ask);

        // The event goes to the field itself, so this covers Return while the user is typing.
        QTest::keyClick(ask->requestField(), Qt::Key_Return);
        QCOMPARE(held_.plans, 1);
        QCOMPARE(ask->request(), QStringLiteral("box Export"));  // Return put no line break in
        // Four more tries while the first request is held: Return in the field, Return on a chip,
        // the disabled button and a direct call of run. The plan count must stay at 1.
        QTest::keyClick(ask->requestField(), Qt::Key_Return);
        QTest::keyClick(ask->chips().first(), Qt::Key_Return);
        ask->markItButton()->click();
        ask->run();
        QCOMPARE(held_.plans, 1);

        held_.release();
        QTRY_VERIFY(!ask->working());
        QCOMPARE(f.model->doc().annotations.size(), 1);

        // Return on another control of the panel presses Mark It, once.
        QTest::keyClick(ask->chips().first(), Qt::Key_Return);
        // A second plan shows that Return reached Mark It. Had it pressed the chip instead, the
        // request would have changed and nothing would have run.
        QCOMPARE(held_.plans, 2);
        held_.release();
        QTRY_VERIFY(!ask->working());
        // The same request run again adds a step of its own; it is not merged with the first.
        QCOMPARE(f.model->undo().count(), 2);

        // Shift+Return starts a new line instead.
        QTest::keyClick(ask->requestField(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(held_.plans, 2);
        // The line break lands after the text, and the request is not run.
        QCOMPARE(ask->request(), QStringLiteral("box Export\n"));
    }

    // The field grows with its text from two lines to four.
    void requestFieldGrows_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("empty") << "" << 2;
        QTest::newRow("one line") << "box Export" << 2;
        QTest::newRow("three lines") << "a\nb\nc" << 3;
        // Six lines are capped at four; beyond that the field no longer grows.
        QTest::newRow("many lines") << "a\nb\nc\nd\ne\nf" << 4;
        // The 192 characters hold no line break, so the count must go by wrapped lines and not by
        // paragraphs.
        QTest::newRow("one long line wraps") << QStringLiteral("blur the emails ").repeated(12) << 4;
    }
    void requestFieldGrows() {
        QFETCH(QString, text);
        QFETCH(int, lines);
        PanelFixture f;
        AIPanel panel(*f.model, AIPanel::Tab::ask, text, noModel());
        panel.show();
        RequestField* field = panel.askSection()->requestField();
        QCOMPARE(field->shownLines(), lines);
        // A second panel with an empty request gives the height of two lines, so no pixel value is
        // written into the test. The temporary panel lives until the end of this statement, long
        // enough for its height to be read.
        const int twoLines = AIPanel(*f.model, AIPanel::Tab::ask, QString(), noModel()).askSection()->requestField()->height();
        // Two lines must match the reference exactly. For more, each extra line adds at least one
        // line spacing: four lines need twoLines + 2 spacings, less one pixel for rounding.
        if (lines == 2)
            QCOMPARE(field->height(), twoLines);
        else
            QVERIFY(field->height() >= twoLines + (lines - 2) * field->fontMetrics().lineSpacing() - 1);
    }

    void blankRequestDoesNothingOnReturn() {
        PanelFixture f;
        held_.install(*f.model);
        AIPanel panel(*f.model, AIPanel::Tab::ask, QStringLiteral(" \t "), noModel());
        panel.show();
        // Return is tried in the field and on the panel, as the two take different ways to the
        // request.
        QTest::keyClick(panel.askSection()->requestField(), Qt::Key_Return);
        QTest::keyClick(&panel, Qt::Key_Return);
        QCOMPARE(held_.plans, 0);
        QVERIFY(!panel.askSection()->working());
        QVERIFY(!panel.askSection()->result());
    }

    // The request goes on when its section goes: the marks land as one undo
    // step and nothing touches the vanished section. A new section may start
    // another request meanwhile.
    void requestAnsweredAfterItsSectionClosed() {
        PanelFixture f;
        held_.install(*f.model);
        // Held by a unique_ptr so that the panel can be destroyed in the middle of the test.
        auto panel = std::make_unique<AIPanel>(*f.model, AIPanel::Tab::ask, QStringLiteral("box Export"), noModel());
        panel->show();
        // Becomes null when the section is destroyed, which the test checks right after the tab
        // switch.
        QPointer<AskSection> first = panel->askSection();
        first->run();
        QCOMPARE(held_.plans, 1);

        panel->setTab(AIPanel::Tab::describe);
        QVERIFY(first.isNull());
        panel->setTab(AIPanel::Tab::ask);
        AskSection* second = panel->askSection();
        // The first request is still held, yet the new section is not busy: working belongs to the
        // section, not to the model.
        QVERIFY(!second->working());
        QCOMPARE(second->request(), QStringLiteral("box Export"));
        second->setRequest(QStringLiteral("highlight the total"));
        second->run();
        QCOMPARE(held_.plans, 2);

        // Both sections are gone before either answer is let through, so the answers can reach
        // only the model.
        panel.reset();
        held_.release();
        // One undo step for each request, although both are released together.
        QTRY_COMPARE(f.model->undo().count(), 2);
        QCOMPARE(f.model->doc().annotations.size(), 2);
        // The marks keep the order of asking: the rectangle from "box Export", then the highlight.
        QCOMPARE(f.model->doc().annotations[0].kind, Annotation::Kind::rect);
        QCOMPARE(f.model->doc().annotations[1].kind, Annotation::Kind::highlight);
    }

private:
    // Shared by the tests and replaced in init. A test that needs to hold answers installs it in
    // its own model first.
    HeldAssistant held_;
};

QTEST_MAIN(AskSectionTest)
#include "AskSectionTest.moc"
