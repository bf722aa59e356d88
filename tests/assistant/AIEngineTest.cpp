/*
 * Checks how the engine turns an annotation request, guide steps or picture facts into one request
 * to a model, and how it filters what comes back. A fake backend stores the requests and answers
 * with a preset JSON value, while a small recorder catches the callback. The engine asks the model
 * during the call but hands over the result through the event loop, so a test can read the prompt
 * at once and must drain events before it looks at the result. A result without a value means that
 * the engine has nothing to offer, whether a gate stopped the job, the model failed or its answer
 * was rejected. The last tests cover answers from another thread, a deleted context and the
 * services built on top of the engine.
 */
#include "assistant/AIEngine.h"
#include "assistant/Assistant.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QThread>

#include <thread>

using namespace pictova;
using Availability = AIEngine::Availability;
using Action = PlannedMark::Action;

namespace {

// A model that records what it is asked and answers with a fixed value,
// at once or from a thread of its own.
class FakeModel : public AIEngine::Backend {
public:
    Availability state = Availability::available;
    // Left empty, this stands for a model call that failed; respond() passes it on as it is.
    std::optional<QJsonValue> answer;
    // Allows one request per fake: assigning a new thread to worker while the earlier one is still
    // joinable would end the program.
    bool answerFromThread = false;
    // Filled on the calling thread before any answer goes out, so a test may read it as soon as
    // the engine's method returns.
    QList<AIEngine::Request> requests;
    std::thread worker;

    // Destroying a joinable std::thread ends the program, so the worker is joined here unless a
    // test has already done it.
    ~FakeModel() override {
        if (worker.joinable()) worker.join();
    }
    Availability availability() const override { return state; }
    void respond(const AIEngine::Request& request,
                 std::function<void(std::optional<QJsonValue>)> done) override {
        requests << request;
        // The thread gets its own copies of the callback and the answer, so it doesn't touch the
        // fake's members while the test goes on.
        if (answerFromThread)
            worker = std::thread([done, a = answer] { done(a); });
        else
            done(answer);
    }
};

// Text that doesn't parse gives an empty object, not a missing value, so a typing error in a test
// row looks like a wrong answer and not like a failed call.
QJsonValue json(const char* text) {
    const QJsonDocument d = QJsonDocument::fromJson(text);
    return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
}

// Runs posted events until everything queued before this call has run.
void drainEvents() {
    // The marker is posted behind the events already waiting for this thread, so once it has run,
    // a result the engine posted earlier has been delivered too.
    bool reached = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { reached = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(reached);
}

// Records one callback of the engine. Here called with an empty value means that the job ended
// with nothing, while called still false means that no answer has come yet. The callback keeps a
// pointer to this object, so the object has to stay in place until events are drained.
template <class T>
struct Outcome {
    bool called = false;
    std::optional<T> value;
    std::function<void(std::optional<T>)> done() {
        return [this](std::optional<T> v) {
            // A second call marks the test as failed and returns from this lambda only, so the
            // first value is kept.
            QVERIFY(!called);
            called = true;
            value = std::move(v);
        };
    }
};

// Only the role and the nearby texts vary; the other fields are fixed, and guidePrompt spells them
// out in the prompt it expects.
StepFacts step(const QString& role, QStringList nearby) {
    return {QStringLiteral("Mail"), QStringLiteral("Inbox"), role, QStringLiteral("Send"),
            std::move(nearby), QStringLiteral("Click \u201CSend\u201D.")};
}

// Gives one comparable string, such as "arrow:2:Export" or "box:0:,box:0:" when the notes are
// empty. An empty list gives an empty string, which differs from the "none" that the tests use for
// a missing plan.
QString describeMarks(const QList<PlannedMark>& marks) {
    QStringList parts;
    for (const PlannedMark& m : marks)
        parts << PlannedMark::actionName(m.action) + QLatin1Char(':') + QString::number(m.line) +
                     QLatin1Char(':') + m.note;
    return parts.join(QLatin1Char(','));
}

}  // namespace

class AIEngineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void status_data() {
        QTest::addColumn<bool>("docs");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("on");
        const QString on = QStringLiteral("The on-device model is on");
        // In documentation mode the status reads as on whatever the backend reports, so that state
        // is tried with and without a model.
        QTest::newRow("docs, no model") << true << int(Availability::unavailable) << on << true;
        QTest::newRow("docs, model") << true << int(Availability::available) << on << true;
        QTest::newRow("available") << false << int(Availability::available) << on << true;
        QTest::newRow("not eligible") << false << int(Availability::deviceNotEligible)
                                      << "This computer doesn't support the on-device model" << false;
        QTest::newRow("not enabled") << false << int(Availability::notEnabled)
                                     << "Turn on the on-device model in system settings to use it here"
                                     << false;
        QTest::newRow("not ready") << false << int(Availability::notReady)
                                   << "The on-device model is still getting ready" << false;
        QTest::newRow("other") << false << int(Availability::unavailable)
                               << "The on-device model isn't available" << false;
    }
    void status() {
        QFETCH(bool, docs);
        QFETCH(int, state);
        QFETCH(QString, text);
        QFETCH(bool, on);
        auto model = std::make_shared<FakeModel>();
        model->state = Availability(state);
        const AIEngine engine(model, docs);
        QCOMPARE(engine.status(), text);
        QCOMPARE(engine.isOn(), on);
        // Being on and having a usable model are separate: the row "docs, model" expects isOn()
        // true but modelReady() false, and "available" without docs expects both true.
        QCOMPARE(engine.modelReady(), !docs && on);
    }

    // The stock backend reports no model, yet the callback still has to come, with no value, so
    // that a caller waiting for it isn't left hanging.
    void shippedEngineHasNoModel() {
        const AIEngine engine(AIEngine::unavailableBackend(), false);
        QCOMPARE(engine.status(), QStringLiteral("The on-device model isn't available"));
        Outcome<QList<PlannedMark>> plan;
        engine.planMarks(QStringLiteral("blur it"), {QStringLiteral("a")}, nullptr, plan.done());
        drainEvents();
        QVERIFY(plan.called);
        QVERIFY(!plan.value);
    }

    // Every gate ends the job with nothing, later, without asking the model.
    void gatesNeverAskTheModel_data() {
        QTest::addColumn<bool>("docs");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("emptyInput");
        QTest::newRow("documentation mode") << true << int(Availability::available) << false;
        QTest::newRow("not ready") << false << int(Availability::notReady) << false;
        QTest::newRow("not enabled") << false << int(Availability::notEnabled) << false;
        // The model is available in this row, so only the empty input can stop the plan and the
        // guide.
        QTest::newRow("no lines, no steps") << false << int(Availability::available) << true;
    }
    void gatesNeverAskTheModel() {
        QFETCH(bool, docs);
        QFETCH(int, state);
        QFETCH(bool, emptyInput);
        auto model = std::make_shared<FakeModel>();
        model->state = Availability(state);
        // An answer is at hand, so a missing description in the gated rows comes from the gate and
        // not from a model that had nothing to say.
        model->answer = QJsonValue(QStringLiteral("unused"));
        const AIEngine engine(model, docs);

        Outcome<QList<PlannedMark>> plan;
        Outcome<GuideText> guide;
        const QStringList lines = emptyInput ? QStringList{} : QStringList{QStringLiteral("Save")};
        const QList<StepFacts> steps = emptyInput ? QList<StepFacts>{} : QList<StepFacts>{step("AXButton", {})};
        engine.planMarks(QStringLiteral("box Save"), lines, nullptr, plan.done());
        engine.writeGuide(steps, nullptr, guide.done());
        QVERIFY(!plan.called && !guide.called);  // never synchronously
        drainEvents();
        QVERIFY(plan.called && guide.called);
        QVERIFY(!plan.value && !guide.value);

        Outcome<QString> description;
        engine.describe(PictureFacts{}, nullptr, description.done());
        drainEvents();
        QVERIFY(description.called);
        if (emptyInput) {
            // describe has no input test: with a model it is asked even for empty facts.
            QCOMPARE(model->requests.size(), 1);
            QCOMPARE(description.value, QStringLiteral("unused"));
        } else {
            // The missing values alone don't prove the gate, since a rejected answer looks the
            // same; the empty request list does.
            QVERIFY(model->requests.isEmpty());
            QVERIFY(!description.value);
        }
    }

    void guidePrompt() {
        auto model = std::make_shared<FakeModel>();
        const AIEngine engine(model, false);
        // Nine nearby texts go in and the prompt below holds t1 to t6, which pins the limit of six
        // for each step.
        QStringList nine;
        for (int i = 1; i <= 9; ++i) nine << QStringLiteral("t%1").arg(i);
        StepFacts second = step(QStringLiteral("AXStaticText"), nine);
        // An empty app name stays as empty quotes in this prompt, whereas describe() writes
        // "unknown" for it.
        second.app = QString();
        Outcome<GuideText> guide;
        engine.writeGuide({step(QStringLiteral("AXButton"), {}), second}, nullptr, guide.done());
        // Checked before events are drained: the request reaches the model inside writeGuide(),
        // and only the result is delivered later.
        QCOMPARE(model->requests.size(), 1);
        const AIEngine::Request& r = model->requests.first();
        QCOMPARE(r.instructions, AIEngine::guideInstructions());
        // The role loses its "AX" prefix, so AXButton becomes Button. A step without nearby texts
        // keeps the sentence with nothing before its full stop.
        QCOMPARE(r.prompt,
                 QStringLiteral(
                     "Write the guide for these 2 steps:\n"
                     "Step 1: app \"Mail\", window \"Inbox\", clicked a Button labeled \"Send\". "
                     "Text near the click: . Draft: Click \u201CSend\u201D.\n"
                     "Step 2: app \"\", window \"Inbox\", clicked a StaticText labeled \"Send\". "
                     "Text near the click: \"t1\", \"t2\", \"t3\", \"t4\", \"t5\", \"t6\". "
                     "Draft: Click \u201CSend\u201D."));
        QCOMPARE(r.schema.value("title").toString(), QStringLiteral("Guide"));
        QCOMPARE(r.schema.value("required").toArray(), (QJsonArray{"title", "captions"}));
        const QJsonObject props = r.schema.value("properties").toObject();
        QCOMPARE(props.value("captions").toObject().value("items").toObject().value("type").toString(),
                 QStringLiteral("string"));
        QCOMPARE(props.value("title").toObject().value("description").toString(),
                 QStringLiteral("A short how-to title starting with 'How to', under 60 characters"));
        QVERIFY(AIEngine::guideInstructions().contains(
            QStringLiteral("(\"Click \u2026\", \"Choose \u2026\", \"Type \u2026\")")));
        drainEvents();
        QVERIFY(guide.called && !guide.value);  // the fake gave no answer
    }

    void guideAnswer_data() {
        QTest::addColumn<QString>("answer");  // JSON, or empty for a failed call
        QTest::addColumn<bool>("accepted");
        // The engine is given three steps, so exactly three captions are accepted. The raw string
        // leaves \n to the JSON parser, which turns it into a real line break at the end of the
        // third caption.
        QTest::newRow("one caption per step, kept untrimmed")
            << R"({"title":" How to send ","captions":[" Click A ","Click B","Click C\n"]})" << true;
        QTest::newRow("two captions for three steps")
            << R"({"title":"How to send","captions":["Click A","Click B"]})" << false;
        QTest::newRow("four captions") << R"({"title":"T","captions":["a","b","c","d"]})" << false;
        // One bad caption rejects the whole guide; dropping it alone would shift the later
        // captions to the wrong steps.
        QTest::newRow("caption not text") << R"({"title":"T","captions":["a",2,"c"]})" << false;
        QTest::newRow("no title") << R"({"captions":["a","b","c"]})" << false;
        QTest::newRow("captions not a list") << R"({"title":"T","captions":"a b c"})" << false;
        QTest::newRow("model failed") << QString() << false;
    }
    void guideAnswer() {
        QFETCH(QString, answer);
        QFETCH(bool, accepted);
        auto model = std::make_shared<FakeModel>();
        // An empty row leaves the fake's answer unset, which the engine sees as a failed call.
        if (!answer.isEmpty()) model->answer = json(answer.toUtf8().constData());
        const AIEngine engine(model, false);
        Outcome<GuideText> guide;
        engine.writeGuide({step("AXButton", {}), step("AXButton", {}), step("AXButton", {})}, nullptr,
                          guide.done());
        drainEvents();
        QVERIFY(guide.called);
        QCOMPARE(bool(guide.value), accepted);
        if (accepted) {
            // Title and captions keep their outer spaces, unlike the text from describe(), which
            // is trimmed.
            QCOMPARE(guide.value->title, QStringLiteral(" How to send "));
            QCOMPARE(guide.value->captions,
                     (QStringList{" Click A ", "Click B", "Click C\n"}));
        }
    }

    void describePrompt() {
        auto model = std::make_shared<FakeModel>();
        model->answer = QJsonValue(QStringLiteral("\n  A mail window with the Send button.  \n"));
        const AIEngine engine(model, false);
        PictureFacts facts{QString(), QStringLiteral("Inbox"), {}, {}};
        // Forty lines, L0 to L39, go in so that the cut after the thirtieth, L29, shows in the
        // prompt.
        for (int i = 0; i < 40; ++i) facts.lines << QStringLiteral("L%1").arg(i);
        Outcome<QString> description;
        engine.describe(facts, nullptr, description.done());
        drainEvents();
        QCOMPARE(description.value, QStringLiteral("A mail window with the Send button."));

        QStringList first30;
        for (int i = 0; i < 30; ++i) first30 << QStringLiteral("L%1").arg(i);
        // This reference points into the fake's list, so it is used only before the second
        // describe() adds a request and may move the items.
        const AIEngine::Request& r = model->requests.first();
        QCOMPARE(r.instructions, AIEngine::describeInstructions());
        // Without a schema the model is asked for plain text, where the plan and the guide ask for
        // structured data.
        QVERIFY(r.schema.isEmpty());
        QCOMPARE(r.prompt, QStringLiteral("App: unknown. Window: Inbox.\n"
                                          "Text in the screenshot (top to bottom): ") +
                               first30.join(" | ") +
                               QStringLiteral(".\nLabels the author added: none."));

        Outcome<QString> second;
        // The other way round: the app is known and the window isn't. Missing labels read "none"
        // in the first prompt, but missing text lines leave their place blank here.
        engine.describe(PictureFacts{QStringLiteral("Mail"), QString(), {}, {"Send", "Draft"}},
                        nullptr, second.done());
        QCOMPARE(model->requests.last().prompt,
                 QStringLiteral("App: Mail. Window: unknown.\n"
                                "Text in the screenshot (top to bottom): .\n"
                                "Labels the author added: Send | Draft."));
        // The second result is still queued and would be written into the local recorder, so it
        // has to arrive before the test returns.
        drainEvents();
    }

    void describeAnswer_data() {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("text");
        // Trimming leaves nothing of this answer, yet it counts as an answer: the result is
        // present and empty, not missing.
        QTest::newRow("blank answer is kept empty") << QJsonValue(QStringLiteral(" \n\t")) << true << QString();
        QTest::newRow("structured answer") << QJsonValue(QJsonObject{{"text", "x"}}) << false << QString();
        // Undefined is only this table's mark for a failed call; the test then leaves the fake's
        // answer unset.
        QTest::newRow("model failed") << QJsonValue(QJsonValue::Undefined) << false << QString();
    }
    void describeAnswer() {
        QFETCH(QJsonValue, answer);
        QFETCH(bool, present);
        QFETCH(QString, text);
        auto model = std::make_shared<FakeModel>();
        if (!answer.isUndefined()) model->answer = answer;
        const AIEngine engine(model, false);
        Outcome<QString> description;
        engine.describe(PictureFacts{}, nullptr, description.done());
        drainEvents();
        QVERIFY(description.called);
        QCOMPARE(bool(description.value), present);
        if (present) QCOMPARE(*description.value, text);
    }

    void planPrompt() {
        auto model = std::make_shared<FakeModel>();
        const AIEngine engine(model, false);
        Outcome<QList<PlannedMark>> plan;
        engine.planMarks(QStringLiteral("Blur the emails and point to \u201CExport\u201D"),
                         {QStringLiteral("Export"), QStringLiteral("a@b.co")}, nullptr, plan.done());
        drainEvents();
        const AIEngine::Request& r = model->requests.first();
        QCOMPARE(r.instructions, AIEngine::planInstructions());
        QCOMPARE(r.prompt, QStringLiteral("Lines:\n0: Export\n1: a@b.co\n\n"
                                          "Request: Blur the emails and point to \u201CExport\u201D"));
        QCOMPARE(r.schema.value("type").toString(), QStringLiteral("array"));
        const QJsonObject mark =
            r.schema.value("$defs").toObject().value("Mark").toObject();
        // The schema asks for a note in each mark, but the engine also accepts an answer without
        // one, as planAnswer shows.
        QCOMPARE(mark.value("required").toArray(), (QJsonArray{"action", "line", "note"}));
        const QJsonObject props = mark.value("properties").toObject();
        QCOMPARE(props.value("action").toObject().value("enum").toArray(),
                 (QJsonArray{"arrow", "box", "highlight", "blur", "circle", "step", "callout"}));
        QCOMPARE(props.value("line").toObject().value("type").toString(), QStringLiteral("integer"));
        QVERIFY(!plan.value);  // the fake gave no answer
    }

    void planAnswer_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("marks");  // action:line:note, or "none"
        QTest::newRow("only valid items survive")
            << R"([{"action":"arrow","line":2,"note":"Export"},{"action":"wave","line":1,"note":""},
                  {"action":"blur","line":7,"note":""}])"
            << "arrow:2:Export";
        // When no item is left the result is missing, not an empty list; an empty list would come
        // out as an empty string and fail against "none".
        QTest::newRow("every item dropped") << R"([{"action":"blur","line":5},{"action":3,"line":0}])"
                                            << "none";
        QTest::newRow("empty list") << "[]" << "none";
        QTest::newRow("not a list") << R"({"action":"box","line":0,"note":""})" << "none";
        QTest::newRow("missing or odd note becomes empty, duplicates stay")
            << R"([{"action":"box","line":0},{"action":"box","line":0,"note":7},
                  {"action":"callout","line":4,"note":"Total"}])"
            << "box:0:,box:0:,callout:4:Total";
        // JSON has a single number type, so 4.0 counts as the whole number 4 and is also the last
        // valid line. The fraction, the text "1", the negative number and 1e300, far beyond an
        // int, are dropped.
        QTest::newRow("line must be a whole number in range")
            << R"([{"action":"step","line":1.5},{"action":"step","line":"1"},
                  {"action":"step","line":-1},{"action":"step","line":4.0},{"action":"circle","line":1e300}])"
            << "step:4:";
        QTest::newRow("name compared with case") << R"([{"action":"Box","line":1}])" << "none";
    }
    void planAnswer() {
        QFETCH(QString, answer);
        QFETCH(QString, marks);
        auto model = std::make_shared<FakeModel>();
        model->answer = json(answer.toUtf8().constData());
        const AIEngine engine(model, false);
        Outcome<QList<PlannedMark>> plan;
        engine.planMarks(QStringLiteral("r"), {"a", "b", "c", "d", "e"}, nullptr, plan.done());
        drainEvents();
        QVERIFY(plan.called);
        QCOMPARE(plan.value ? describeMarks(*plan.value) : QStringLiteral("none"), marks);
    }

    // An answer that arrives on another thread is handed over on the main thread.
    void answerFromAnotherThread() {
        auto model = std::make_shared<FakeModel>();
        model->answerFromThread = true;
        model->answer = QJsonValue(QStringLiteral("Hello"));
        const AIEngine engine(model, false);
        // Lives on the test's thread, which is where the callback is expected to run.
        QObject context;
        QThread* ranOn = nullptr;
        std::optional<QString> value;
        engine.describe(PictureFacts{}, &context, [&](std::optional<QString> v) {
            ranOn = QThread::currentThread();
            value = v;
        });
        // Waiting this way turns the event loop, without which a result posted from the worker
        // couldn't be delivered. The callback runs on this same thread, so the plain locals need
        // no lock.
        QTRY_VERIFY(ranOn);
        QCOMPARE(ranOn, QThread::currentThread());
        QCOMPARE(value, QStringLiteral("Hello"));
    }

    // What the application installs: the engine's jobs, then the rules.
    void servicesRouteToEngineAndRules() {
        auto model = std::make_shared<FakeModel>();
        model->answer = json(R"([{"action":"box","line":0,"note":""}])");
        // The engine is a temporary that is gone after this line, so the services have to keep
        // what they need of it themselves.
        const AssistantServices s = Assistant::services(AIEngine(model, false));
        QVERIFY(s.modelReady());
        Outcome<QList<PlannedMark>> plan;
        s.planMarks(QStringLiteral("box Save"), {QStringLiteral("Save")}, nullptr, plan.done());
        drainEvents();
        QCOMPARE(model->requests.size(), 1);
        QCOMPARE(plan.value ? describeMarks(*plan.value) : QStringLiteral("none"), QStringLiteral("box:0:"));
        QCOMPARE(describeMarks(s.plan(QStringLiteral("blur the emails"), {"x", "a@b.co"})),
                 QStringLiteral("blur:1:"));
        QCOMPARE(s.describeByRule(PictureFacts{QStringLiteral("Mail"), {}, {}, {}}),
                 QStringLiteral("Screenshot of Mail."));
        // Documentation mode carries through to the services: the same available model no longer
        // counts as ready.
        QVERIFY(!Assistant::services(AIEngine(model, true)).modelReady());
    }

    void contextGoneDropsTheAnswer() {
        auto model = std::make_shared<FakeModel>();
        model->answerFromThread = true;
        // A valid guide for the single step, so if the callback stays away, the deleted context is
        // the reason and not a rejected answer.
        model->answer = json(R"({"title":"T","captions":["a"]})");
        const AIEngine engine(model, false);
        auto* context = new QObject;
        bool called = false;
        engine.writeGuide({step("AXButton", {})}, context, [&](std::optional<GuideText>) { called = true; });
        // No events are processed between the request and this deletion, so the callback can't
        // have run yet, even if the worker has already finished.
        delete context;
        // Joined before draining so that the worker has handed over its answer by then; otherwise
        // the check could pass just because the answer was late.
        model->worker.join();
        drainEvents();
        QVERIFY(!called);
    }
};

// Starts a QCoreApplication without a GUI, so no display is needed; drainEvents() posts its marker
// to that application object.
QTEST_GUILESS_MAIN(AIEngineTest)
#include "AIEngineTest.moc"
