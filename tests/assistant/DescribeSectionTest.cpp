// The Describe section: what it shows with and without a description, the
// note, copying, and a description that lands after the section has gone.

#include "assistant/AIPanel.h"
#include "assistant/DescribeSection.h"
#include "support/PanelFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

using namespace pictova;
using test::HeldAssistant;
using test::PanelFixture;

namespace {

// The assistant is off: no model and no documentation mode. Descriptions made with it come with
// the note.
AIEngine engineOff() { return AIEngine(AIEngine::unavailableBackend(), false); }
// The same unavailable backend, but in documentation mode, where the engine counts as on.
AIEngine engineInDocs() { return AIEngine(AIEngine::unavailableBackend(), true); }

}  // namespace

class DescribeSectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fresh counts and nothing held before each test.
    void init() { held_ = HeldAssistant{}; }

    void withoutADescription() {
        PanelFixture f;
        DescribeSection section(*f.model, engineOff());
        section.show();
        // isHidden asks whether the widget itself was hidden, whatever its parents do, so it is
        // the stricter check for things the section must put away.
        QVERIFY(section.descriptionLabel()->isHidden());
        QVERIFY(section.copyButton()->isHidden());
        QVERIFY(section.noteLabel()->isHidden());
        QCOMPARE(section.describeButton()->text(), QStringLiteral("Describe"));
        QVERIFY(section.describeButton()->isEnabled());
    }

    // Writing a description: busy while it is written, then the box, Copy,
    // "Describe Again" and (with the assistant off) the note.
    void describingShowsTheDescription() {
        PanelFixture f;
        // Installed before the section is used, so that the description waits for release and the
        // busy state can be seen.
        held_.install(*f.model);
        DescribeSection section(*f.model, engineOff());
        section.show();
        section.describeButton()->click();
        QVERIFY(section.working());
        QVERIFY(!section.describeButton()->isEnabled());
        QVERIFY(section.busyIndicator()->isVisible());
        section.describe();  // refused while one is written
        QCOMPARE(held_.descriptions, 1);

        held_.release();
        QTRY_VERIFY(!section.working());
        // A copy is taken from the document, and the label must show the same text: the document
        // is where the description is kept.
        const std::optional<QString> text = f.model->doc().altText;
        QVERIFY(text && text->startsWith(QString::fromUtf8("Screenshot of \u201CInbox\u201D in Mail.")));
        QCOMPARE(section.descriptionLabel()->text(), *text);
        QVERIFY(section.descriptionLabel()->isVisible());
        QVERIFY(section.copyButton()->isVisible());
        QCOMPARE(section.describeButton()->text(), QStringLiteral("Describe Again"));
        // The note goes with usedAI being false: the text came from the lines in the picture.
        QVERIFY(!section.usedAI());
        QVERIFY(section.noteLabel()->isVisible());
        QCOMPARE(section.noteLabel()->text(),
                 QStringLiteral("Written from the text in the picture. With the on-device model, descriptions read "
                                "more naturally."));
        QCOMPARE(f.model->undo().undoText(), QStringLiteral("Describe"));

        // Rewriting: the note goes while the new description is written.
        section.describeButton()->click();
        // Checked before release, while the second description is still being written.
        QVERIFY(section.noteLabel()->isHidden());
        held_.release();
        QTRY_VERIFY(!section.working());
        QVERIFY(section.noteLabel()->isVisible());
        // Each description written is an undo step of its own, the rewritten one too.
        QCOMPARE(f.model->undo().count(), 2);
    }

    // The description follows the document, undo included.
    void followsTheDocument() {
        PanelFixture f;
        DescribeSection section(*f.model, engineOff());
        section.show();
        // Changes the document directly, without the section's button, so the section can learn of
        // it only from the model.
        f.model->setAltText(QStringLiteral("A mail window."));
        QCOMPARE(section.descriptionLabel()->text(), QStringLiteral("A mail window."));
        QVERIFY(section.copyButton()->isVisible());
        // setAltText made an undo step. Undoing it leaves no description, and the section returns
        // to its first state, button text included.
        f.model->undo().undo();
        QVERIFY(section.descriptionLabel()->isHidden());
        QCOMPARE(section.describeButton()->text(), QStringLiteral("Describe"));
    }

    void noteNeverShowsWithTheAssistantOn() {
        PanelFixture f;
        held_.install(*f.model);
        // The backend is unavailable here as well, so the missing note shows that the section goes
        // by the engine's state and not by the model behind it.
        DescribeSection section(*f.model, engineInDocs());
        section.show();
        section.describe();
        held_.release();
        QTRY_VERIFY(!section.working());
        // Makes sure a description was written; without one the note would be hidden anyway and
        // the next check would prove nothing.
        QVERIFY(f.model->doc().altText.has_value());
        QVERIFY(section.noteLabel()->isHidden());
    }

    void copyPutsTheDescriptionOnTheClipboard() {
        PanelFixture f;
        f.model->setAltText(QStringLiteral("Settings of the mail account."));
        DescribeSection section(*f.model, engineOff());
        // The spy has to be connected before the click, or the message would be missed.
        QSignalSpy told(f.model.get(), &EditorModel::messageShown);
        section.copyButton()->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Settings of the mail account."));
        QCOMPARE(told.size(), 1);
        // The signal carries the message first and the symbol's name second.
        QCOMPARE(told.at(0).at(0).toString(), QStringLiteral("Description copied"));
        QCOMPARE(told.at(0).at(1).toString(), QStringLiteral("text.quote"));
    }

    void descriptionAnsweredAfterItsSectionClosed() {
        PanelFixture f;
        held_.install(*f.model);
        auto panel = std::make_unique<AIPanel>(*f.model, AIPanel::Tab::describe, QString(),
                                               AIPanel::Services{engineOff(), nullptr});
        panel->show();
        // Return is sent to the panel, not to a button, so this also checks that Describe is the
        // default button on this tab.
        QTest::keyClick(panel.get(), Qt::Key_Return);
        QCOMPARE(held_.descriptions, 1);
        // The section goes while its description is held. The answer then has only the model to
        // write to, and it still lands as one undo step.
        panel.reset();
        held_.release();
        QTRY_VERIFY(f.model->doc().altText.has_value());
        QCOMPARE(f.model->undo().count(), 1);
    }

private:
    // Replaced in init, and used only by tests that install it in their model.
    HeldAssistant held_;
};

QTEST_MAIN(DescribeSectionTest)
#include "DescribeSectionTest.moc"
