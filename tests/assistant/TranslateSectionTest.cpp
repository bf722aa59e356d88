// The Translate section with a translation service made in the test: the
// button's title, what is sent, how answers are matched and written back,
// failures, and the notice on a system without a service.

#include "assistant/AIPanel.h"
#include "assistant/TranslateSection.h"
#include "support/PanelFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

using namespace pictova;
using test::PanelFixture;
using test::textMark;

namespace {

// Holds each call until the test answers it.
class FakeTranslator : public Translator {
public:
    // The context is a QPointer, which turns null when the object is destroyed, so answer() can
    // tell that nobody is waiting any more.
    struct Call {
        QList<Request> requests;
        QString target;
        QPointer<QObject> context;
        std::function<void(Outcome)> done;
    };
    // Kept in the order asked and not removed when answered, so its size is the number of requests
    // sent so far.
    QList<Call> calls;

    // Returns without calling done, which leaves the section in its working state until the test
    // calls answer().
    void translate(const QList<Request>& requests, const QString& target, QObject* context,
                   std::function<void(Outcome)> done) override {
        calls.append({requests, target, context, std::move(done)});
    }
    // Answers the last call as the real service would: later, as an event
    // of its own on the main thread, unless its context has gone.
    void answer(const Outcome& outcome) {
        // At least one call must have been made, as last() needs a non-empty list. The call is
        // copied because done could start another translation, and appending to the list may move
        // its elements.
        const Call call = calls.last();
        // Events already waiting run first and may destroy the context, so the context is checked
        // only after this. The second round lets anything queued by done finish before the test
        // compares results.
        QCoreApplication::processEvents();
        if (call.context) call.done(outcome);
        QCoreApplication::processEvents();
    }
    // Upper-cases every text, keeping the identifiers.
    void answerUpperCase() {
        QList<Response> responses;
        for (const Request& r : calls.last().requests) responses.append({r.sourceText.toUpper(), r.clientIdentifier});
        // An Outcome is made either from a list of responses, as here, or from a QString holding
        // the failure message.
        answer(responses);
    }
};

// Gives one entry per mark in document order, blank texts included, so a comparison also shows
// that untouched marks stayed in place.
QStringList textsOf(const EditorModel& model) {
    QStringList texts;
    for (const Annotation& a : model.doc().annotations) texts << a.text;
    return texts;
}

}  // namespace

class TranslateSectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buttonTitle_data() {
        QTest::addColumn<int>("labels");
        QTest::addColumn<QString>("title");
        QTest::newRow("none") << 0 << "No labels to translate";
        QTest::newRow("one") << 1 << "Translate 1 Label";
        QTest::newRow("three") << 3 << "Translate 3 Labels";
    }
    void buttonTitle() {
        QFETCH(int, labels);
        QFETCH(QString, title);
        QCOMPARE(TranslateSection::buttonTitle(labels), title);
    }

    void statusText_data() {
        QTest::addColumn<int>("translated");
        QTest::addColumn<QString>("text");
        QTest::newRow("none: nothing to undo") << 0 << "Translated 0.";
        QTest::newRow("some") << 4 << "Translated 4. Ctrl+Z to undo.";
    }
    void statusText() {
        QFETCH(int, translated);
        QFETCH(QString, text);
        QCOMPARE(TranslateSection::statusText(translated), text);
    }

    void languagesInPickerOrder() {
        PanelFixture f;
        TranslateSection section(*f.model, std::make_shared<FakeTranslator>());
        QComboBox* picker = section.languagePicker();
        QCOMPARE(picker->count(), 12);
        QCOMPARE(picker->itemText(0), QStringLiteral("Spanish"));
        QCOMPARE(picker->itemText(3), QStringLiteral("Portuguese (Brazil)"));
        // The item text is the name shown and the item data is the language code. target() returns
        // such a code, here that of the first entry, since nothing has been picked.
        QCOMPARE(picker->itemData(8).toString(), QStringLiteral("zh-Hans"));
        QCOMPARE(picker->itemText(11), QStringLiteral("English"));
        QCOMPARE(section.target(), QStringLiteral("es"));
    }

    // The button counts the text marks with more than spaces and tabs, and follows the document.
    void buttonFollowsTheTextMarks() {
        // Three marks that must all be left out of the count: a text of blanks, a mark of another
        // kind, and an empty text.
        Annotation arrow;
        arrow.kind = Annotation::Kind::arrow;
        PanelFixture f({textMark(QStringLiteral(" \t ")), arrow, textMark(QString())});
        TranslateSection section(*f.model, std::make_shared<FakeTranslator>());
        QCOMPARE(section.translateButton()->text(), QStringLiteral("No labels to translate"));
        QVERIFY(!section.translateButton()->isEnabled());

        // The mark is added through the model and no events are processed before the checks, so
        // the section has to update its button during the change itself.
        f.model->addMarks({textMark(QStringLiteral("Save"))});
        QCOMPARE(section.translateButton()->text(), QStringLiteral("Translate 1 Label"));
        QVERIFY(section.translateButton()->isEnabled());
    }

    void translatesTheLabelsInOneStep() {
        // The blank mark in the middle makes the positions differ: the second request belongs to
        // the third mark. Writing answers back by position would therefore put "OPEN THE MENU" in
        // the wrong place.
        PanelFixture f({textMark(QStringLiteral("Save")), textMark(QStringLiteral(" ")),
                        textMark(QStringLiteral("Open the menu"))});
        auto translator = std::make_shared<FakeTranslator>();
        TranslateSection section(*f.model, translator);
        // isVisible() is true only when the parents are shown too, so the check on the busy
        // indicator below needs the section on screen.
        section.show();
        QCOMPARE(section.translateButton()->text(), QStringLiteral("Translate 2 Labels"));
        section.setTarget(QStringLiteral("fr"));
        section.translateButton()->click();

        QCOMPARE(translator->calls.size(), 1);
        // This reference is valid only until the next call is appended, so the second round below
        // indexes the list afresh.
        const FakeTranslator::Call& call = translator->calls.first();
        QCOMPARE(call.target, QStringLiteral("fr"));
        QCOMPARE(call.requests.size(), 2);
        QCOMPARE(call.requests[0].sourceText, QStringLiteral("Save"));
        QCOMPARE(call.requests[1].sourceText, QStringLiteral("Open the menu"));
        const QString id = call.requests[0].clientIdentifier;
        // A UUID without braces has 32 hexadecimal digits and 4 hyphens, 36 characters. The
        // service gets it in upper case, and it must parse back to the id of the mark.
        QCOMPARE(id.size(), 36);
        QCOMPARE(id, id.toUpper());
        QCOMPARE(QUuid::fromString(id), f.model->doc().annotations[0].id);
        QVERIFY(section.working());
        QVERIFY(section.busyIndicator()->isVisible());
        QVERIFY(!section.translateButton()->isEnabled());
        // Called directly, this bypasses the disabled button, so the refusal has to come from
        // translate() itself.
        section.translate();  // refused while one runs
        QCOMPARE(translator->calls.size(), 1);

        translator->answerUpperCase();
        QVERIFY(!section.working());
        QCOMPARE(textsOf(*f.model), (QStringList{"SAVE", " ", "OPEN THE MENU"}));
        QCOMPARE(section.statusLabel()->text(), QStringLiteral("Translated 2. Ctrl+Z to undo."));
        // Both changed texts share one undo step, so a single Ctrl+Z takes back the whole
        // translation.
        QCOMPARE(f.model->undo().count(), 1);
        QCOMPARE(f.model->undo().undoText(), QStringLiteral("Translate"));

        // Again with the same language: the present texts, a second step.
        section.translateButton()->click();
        QCOMPARE(translator->calls.size(), 2);
        QCOMPARE(translator->calls[1].requests[0].sourceText, QStringLiteral("SAVE"));
        // Two texts were sent but only one is answered. The other mark keeps what it had, and the
        // status counts just the one written.
        translator->answer(QList<Translator::Response>{{QStringLiteral("Enregistrer"),
                                                        translator->calls[1].requests[0].clientIdentifier}});
        QCOMPARE(textsOf(*f.model), (QStringList{"Enregistrer", " ", "OPEN THE MENU"}));
        QCOMPARE(section.statusLabel()->text(), QStringLiteral("Translated 1. Ctrl+Z to undo."));
        QCOMPARE(f.model->undo().count(), 2);

        // The first undo brings back the upper-case texts and the second the original ones, so
        // each translation must have stored the texts it replaced.
        f.model->undo().undo();
        f.model->undo().undo();
        QCOMPARE(textsOf(*f.model), (QStringList{"Save", " ", "Open the menu"}));
    }

    void matchesAnswersByIdentifier_data() {
        QTest::addColumn<QList<std::optional<QString>>>("identifiers");  // "0", "1": the marks' ids
        // Runs parallel to the identifiers: entry i of both lists forms one answer.
        QTest::addColumn<QStringList>("translations");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("order does not matter")
            << QList<std::optional<QString>>{QStringLiteral("1"), QStringLiteral("0")} << QStringList{"B", "A"}
            << QStringList{"A", "B"};
        // Both answers name the first mark, so "y" overwrites "x". The second mark gets no answer
        // and stays "two".
        QTest::newRow("a later answer for a mark wins")
            << QList<std::optional<QString>>{QStringLiteral("0"), QStringLiteral("0")} << QStringList{"x", "y"}
            << QStringList{"y", "two"};
        // The id was sent in upper case without braces and comes back in lower case with them, so
        // matching has to compare parsed ids and not strings.
        QTest::newRow("lower-case and braced ids are read")
            << QList<std::optional<QString>>{QStringLiteral("{0}")} << QStringList{"uno"} << QStringList{"uno", "two"};
        // The first two answers fit no mark and are passed over without failing the whole batch,
        // so "dos" still arrives.
        QTest::newRow("no id or no valid id: skipped")
            << QList<std::optional<QString>>{std::nullopt, QStringLiteral("not an id"), QStringLiteral("1")}
            << QStringList{"x", "y", "dos"} << QStringList{"one", "dos"};
    }
    void matchesAnswersByIdentifier() {
        QFETCH(QList<std::optional<QString>>, identifiers);
        QFETCH(QStringList, translations);
        QFETCH(QStringList, texts);
        PanelFixture f({textMark(QStringLiteral("one")), textMark(QStringLiteral("two"))});
        auto translator = std::make_shared<FakeTranslator>();
        TranslateSection section(*f.model, translator);
        section.translate();
        QList<Translator::Response> responses;
        for (qsizetype i = 0; i < identifiers.size(); ++i) {
            std::optional<QString> id = identifiers[i];
            // An empty optional equals no string, so a missing id skips both branches and stays
            // missing. It also means id is dereferenced only when it holds "0" or "1". Other
            // strings, such as "not an id", go through unchanged.
            if (id == QStringLiteral("0") || id == QStringLiteral("1"))
                id = translator->calls[0].requests[id->toInt()].clientIdentifier;
            else if (id == QStringLiteral("{0}"))
                id = f.model->doc().annotations[0].id.toString().toLower();
            responses.append({translations[i], id});
        }
        translator->answer(responses);
        QCOMPARE(textsOf(*f.model), texts);
        // Holds for every row, including the one with two answers for the same mark.
        QCOMPARE(f.model->undo().count(), 1);
    }

    // Nothing matched: no undo step, and the status invites none.
    void nothingMatchedMakesNoStep() {
        PanelFixture f({textMark(QStringLiteral("Save"))});
        auto translator = std::make_shared<FakeTranslator>();
        TranslateSection section(*f.model, translator);
        section.translate();
        // The first answer carries a well-formed id that belongs to no mark, the second none at
        // all. Neither may change a text.
        translator->answer(QList<Translator::Response>{{QStringLiteral("Guardar"), QUuid::createUuid().toString()},
                                                       {QStringLiteral("Guardar"), std::nullopt}});
        QCOMPARE(textsOf(*f.model), QStringList{"Save"});
        QCOMPARE(f.model->undo().count(), 0);
        QCOMPARE(section.statusLabel()->text(), QStringLiteral("Translated 0."));
        QVERIFY(!section.working());
    }

    // A mark deleted while its text was away is not counted.
    void markDeletedMeanwhile() {
        PanelFixture f({textMark(QStringLiteral("Save")), textMark(QStringLiteral("Open"))});
        auto translator = std::make_shared<FakeTranslator>();
        TranslateSection section(*f.model, translator);
        section.translate();
        // Deleting acts on the selection, so the mark is selected first. The request already sent
        // still names it.
        f.model->select(f.model->doc().annotations.first().id);
        f.model->deleteSelection();
        // Answers for both marks come back, and the one for the deleted mark finds nothing to
        // write to.
        translator->answerUpperCase();
        QCOMPARE(textsOf(*f.model), QStringList{"OPEN"});
        QCOMPARE(section.statusLabel()->text(), QStringLiteral("Translated 1. Ctrl+Z to undo."));
        // One step for the deletion and one for the translation.
        QCOMPARE(f.model->undo().count(), 2);
    }

    void failureLeavesTheDocumentAlone() {
        PanelFixture f({textMark(QStringLiteral("Save"))});
        auto translator = std::make_shared<FakeTranslator>();
        TranslateSection section(*f.model, translator);
        section.translate();
        // A plain string as the outcome means failure, and the section puts its own prefix before
        // the message.
        translator->answer(QStringLiteral("The language pack isn't installed."));
        QCOMPARE(section.statusLabel()->text(),
                 QStringLiteral("Couldn't translate: The language pack isn't installed."));
        QCOMPARE(textsOf(*f.model), QStringList{"Save"});
        QCOMPARE(f.model->undo().count(), 0);
        // A failure must end the working state as a success does, or the button would stay
        // disabled and the user could not try again.
        QVERIFY(!section.working());
        QVERIFY(section.translateButton()->isEnabled());
    }

    void returnTranslatesOnce() {
        PanelFixture f({textMark(QStringLiteral("Save"))});
        auto translator = std::make_shared<FakeTranslator>();
        AIPanel panel(*f.model, AIPanel::Tab::translate, QString(),
                      {AIEngine(AIEngine::unavailableBackend(), false), translator});
        panel.show();
        QVERIFY(panel.translateSection());
        // Return goes to the language picker and then to the panel itself. The fake holds its
        // answer, so a translation started by the first key would still be running at the second,
        // and the total must stay at one call.
        QTest::keyClick(panel.translateSection()->languagePicker(), Qt::Key_Return);
        QTest::keyClick(&panel, Qt::Key_Return);
        QCOMPARE(translator->calls.size(), 1);
    }

    // This system has no translation service: a notice, and nothing that
    // could translate or change the document.
    void noServiceShowsTheNotice() {
        PanelFixture f({textMark(QStringLiteral("Save"))});
        // No services are passed, so the panel falls back on its defaults, which hold no
        // translator. Its section is then a plain label, which the cast below confirms before the
        // text is read.
        AIPanel panel(*f.model, AIPanel::Tab::translate, QString());
        panel.show();
        QVERIFY(!panel.translateSection());
        auto* notice = qobject_cast<QLabel*>(panel.section());
        QVERIFY(notice);
        QCOMPARE(notice->text(), QStringLiteral("Translation isn't available on this system."));
        QVERIFY(!panel.defaultButton());
        // With no default button, Return has nothing to press and must leave the document and its
        // undo history as they were.
        QTest::keyClick(&panel, Qt::Key_Return);
        QCOMPARE(f.model->undo().count(), 0);
        QCOMPARE(textsOf(*f.model), QStringList{"Save"});
        // The search goes through children at any depth, so a button nested inside the section
        // would be found too.
        QVERIFY(panel.findChildren<QPushButton*>().isEmpty());
    }
};

// These tests create widgets, which need the application object that this macro sets up.
QTEST_MAIN(TranslateSectionTest)
#include "TranslateSectionTest.moc"
