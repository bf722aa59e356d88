// Requests and descriptions on the document: where planned marks go, asking
// and describing through the assistant services, and the translatable texts.

#include "editing/AssistantRequests.h"
#include "support/ModelFixture.h"

#include "core/AssistantServices.h"
#include "model/Renderer.h"

#include <QTest>
#include <QUndoStack>

using namespace pictova;
using namespace pictova::testing;

namespace {

using Action = PlannedMark::Action;

const RGBA kStyleColor = RGBA::palette()[2];

// Assistant services whose answers the test sets, counting the calls.
struct FakeAssistant {
    // Unset means the model gives no answer; the callback still runs, with no value.
    std::optional<QList<PlannedMark>> modelPlan;
    QList<PlannedMark> rulePlan;
    std::optional<QString> modelDescription;
    QString ruleDescription = QStringLiteral("Screenshot by rule.");

    int planMarksCalls = 0;
    int planCalls = 0;
    QList<QStringList> linesAsked;
    std::optional<PictureFacts> facts;

    // The returned functions hold a pointer to this object and read its fields when called. So a
    // test may set the answers after the services were handed out, but the object must stay at its
    // address for as long as a model can call them.
    AssistantServices services() {
        AssistantServices s;
        s.planMarks = [this](const QString&, const QStringList& lines, QObject* context,
                             AssistantServices::Done<QList<PlannedMark>> done) {
            ++planMarksCalls;
            linesAsked.append(lines);
            // The call is counted at once, while the answer set at this moment is queued on the
            // context and reaches done through the event loop. That leaves a test room to change
            // the document between asking and answering.
            AssistantReply<QList<PlannedMark>>(context, std::move(done))(modelPlan);
        };
        s.plan = [this](const QString&, const QStringList& lines) {
            ++planCalls;
            linesAsked.append(lines);
            return rulePlan;
        };
        s.describe = [this](const PictureFacts& f, QObject* context, AssistantServices::Done<QString> done) {
            facts = f;
            AssistantReply<QString>(context, std::move(done))(modelDescription);
        };
        s.describeByRule = [this](const PictureFacts&) { return ruleDescription; };
        return s;
    }
};

TextLine textLine(const QRectF& rect, const QString& text = QStringLiteral("Invite people")) {
    return TextLine{rect, text, RGBA(0, 0, 0, 1), RGBA(1, 1, 1, 1)};
}

// An empty note matters: an arrow then gets no label, and a callout repeats the words of its line.
PlannedMark planned(Action action, int line, const QString& note = QString()) {
    PlannedMark p;
    p.action = action;
    p.line = line;
    p.note = note;
    return p;
}

QList<Annotation::Kind> kindsOf(const QList<Annotation>& marks) {
    QList<Annotation::Kind> kinds;
    for (const Annotation& a : marks) kinds.append(a.kind);
    return kinds;
}

}  // namespace

class EditorModelAssistantTest : public QObject {
    Q_OBJECT

    ModelFixture fx;
    FakeAssistant fake;

    // A 1000 x 800 picture with steps 2 and 5, the style colour set and the
    // style line width 2 (marks use at least 3).
    std::unique_ptr<EditorModel> placementModel(const std::optional<QRectF>& crop = std::nullopt,
                                                double styleWidth = 2) {
        const QImage picture = solid(1000, 800);
        // The next step number is therefore 6, one above the highest number, and not 3, as
        // counting the steps would give.
        CaptureDoc doc = docFor(picture, {mark(Annotation::Kind::step, QPointF(5, 5), QPointF(), 2),
                                          mark(Annotation::Kind::step, QPointF(50, 5), QPointF(), 5)});
        doc.crop = crop;
        auto m = fx.model(doc, picture);
        m->setStyle([styleWidth](Style& s) {
            s.color = kStyleColor;
            s.lineWidth = styleWidth;
        });
        return m;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so call counts start from
    // zero. Assigning to fake keeps its address, which the functions from services() rely on.
    void init() {
        fx.reset();
        fake = FakeAssistant();
        fx.assistant = fake.services();
    }

    // ---- placing one planned mark -------------------------------------------------

    void placesOneMarkPerAction_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QRectF>("line");
        QTest::addColumn<QRectF>("crop");  // null: none
        QTest::addColumn<double>("styleWidth");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<QString>("color");  // "style", "yellow" or "amber"
        QTest::addColumn<double>("lineWidth");
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");

        const QRectF line(300, 200, 200, 20);
        // Appends the values in the order in which the columns were added above; the two must be
        // changed together.
        auto row = [](const char* name, Action action, const QString& note, QRectF lineRect, QRectF crop,
                      double styleWidth, Annotation::Kind kind, QPointF start, QPointF end, const char* color,
                      double width, double fontSize, bool filled, const QString& text, int number) {
            QTest::newRow(name) << int(action) << note << lineRect << crop << styleWidth << int(kind) << start << end
                                << QString::fromLatin1(color) << width << fontSize << filled << text << number;
        };
        using K = Annotation::Kind;
        // The box stands 8 pixels off the line at the sides and 6 above and below: 300 - 8 = 292,
        // 200 - 6 = 194, 500 + 8 = 508 and 220 + 6 = 226. The style width 2 is raised to 3; the 8
        // of the next row is kept.
        row("box", Action::box, {}, line, {}, 2, K::rect, {292, 194}, {508, 226}, "style", 3, 32, false, {}, 1);
        row("box, wide style", Action::box, {}, line, {}, 8, K::rect, {292, 194}, {508, 226}, "style", 8, 32, false,
            {}, 1);
        // 3 pixels of margin on each side, and a colour and width that don't follow the style:
        // yellow and 6, although the style width is 8.
        row("highlight", Action::highlight, {}, line, {}, 8, K::highlight, {297, 197}, {503, 223}, "yellow", 6, 32,
            false, {}, 1);
        row("blur", Action::blur, {}, line, {}, 8, K::blur, {296, 196}, {504, 224}, "style", 6, 32, false, {}, 1);
        // The margin is wider than the box's, 12 pixels at the sides and 9 above and below, as an
        // ellipse curves in towards the corners of the line.
        row("circle", Action::circle, {}, line, {}, 2, K::ellipse, {288, 191}, {512, 229}, "style", 3, 32, false, {},
            1);
        // A 20 pixel line gives a badge measure of 14, 0.7 of its height. Left of the line its
        // centre would be at 10 - 8 - 14 = -12, so it is pushed in to 14, level with the middle of
        // the line at 210.
        row("step at the left edge", Action::step, {}, QRectF(10, 200, 100, 20), {}, 2, K::step, {14, 210}, {0, 0},
            "amber", 6, 14 / 0.75, false, {}, 6);
        // With room on the left the centre lies 8 + 28 pixels before the line: 300 - 36 = 264. The
        // 28 is again 0.7 of the height, 40.
        row("step before a tall line", Action::step, {}, QRectF(300, 200, 200, 40), {}, 2, K::step, {264, 220},
            {0, 0}, "amber", 6, 28 / 0.75, false, {}, 6);
        // The crop's left edge takes the place of the picture's: 110 - 22 = 88 lies outside the
        // crop, so the centre moves to 100 + 14 = 114.
        row("step inside the crop", Action::step, {}, QRectF(110, 200, 100, 20), QRectF(100, 0, 800, 800), 2, K::step,
            {114, 210}, {0, 0}, "amber", 6, 14 / 0.75, false, {}, 6);
        // The text starts 16 pixels right of the line, at 500 + 16, in 0.8 of its height: 20 * 0.8
        // = 16. Its y is the middle of the line less 0.925 of the font size: 210 - 14.8 = 195.2.
        // In the next row 30 pixels give size 24 and 215 - 22.2 = 192.8.
        row("callout without a note", Action::callout, {}, line, {}, 2, K::text, {516, 195.2}, {0, 0}, "style", 6, 16,
            true, QStringLiteral("Invite people"), 1);
        row("callout with a note", Action::callout, QStringLiteral("Click here"), QRectF(300, 200, 200, 30), {}, 2,
            K::text, {516, 192.8}, {0, 0}, "style", 6, 24, true, QStringLiteral("Click here"), 1);
    }
    void placesOneMarkPerAction() {
        QFETCH(int, action);
        QFETCH(QString, note);
        QFETCH(QRectF, line);
        QFETCH(QRectF, crop);
        QFETCH(double, styleWidth);
        QFETCH(int, kind);
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        QFETCH(QString, color);
        QFETCH(double, lineWidth);
        QFETCH(double, fontSize);
        QFETCH(bool, filled);
        QFETCH(QString, text);
        QFETCH(int, number);

        auto m = placementModel(crop.isNull() ? std::nullopt : std::optional(crop), styleWidth);
        const QList<Annotation> marks = m->requests().annotations(planned(Action(action), 0, note), textLine(line));
        QCOMPARE(marks.size(), 1);
        const Annotation& a = marks.first();
        QCOMPARE(int(a.kind), kind);
        QCOMPARE(a.start, start);
        QCOMPARE(a.end, end);
        const RGBA expectedColor = color == QLatin1String("yellow")  ? RGBA(1, 0.8, 0, 1)
                                   : color == QLatin1String("amber") ? RGBA(1, 194 / 255.0, 75 / 255.0, 1)
                                                                     : kStyleColor;
        QCOMPARE(a.color, expectedColor);
        QCOMPARE(a.lineWidth, lineWidth);
        // QCOMPARE compares doubles with a tolerance, so a size such as 14 / 0.75 needn't match to
        // the last bit.
        QCOMPARE(a.fontSize, fontSize);
        QCOMPARE(a.filled, filled);
        QCOMPARE(a.text, text);
        QCOMPARE(a.number, number);
        QVERIFY(a.points.isEmpty());
        QVERIFY(!a.radius);
        QVERIFY(!a.tag);
        QVERIFY(m->doc().annotations.size() == 2);  // nothing added
    }

    // Arrows come from the side with room, their tail above when there is room
    // there; a note becomes a label beyond the tail.
    void placesArrowsWhereThereIsRoom_data() {
        QTest::addColumn<QRectF>("line");
        QTest::addColumn<QRectF>("crop");
        QTest::addColumn<QPointF>("tail");
        QTest::addColumn<QPointF>("tip");
        QTest::addColumn<double>("labelSize");

        // The tip stops 6 pixels before the line at half its height: (294, 210). The tail lies L =
        // 90 pixels further left and 0.6 L = 54 higher: (204, 156).
        QTest::newRow("from the left, tail above") << QRectF(300, 200, 200, 20) << QRectF() << QPointF(204, 156)
                                                   << QPointF(294, 210) << 16.0;
        // Only 50 pixels are free on the left, less than L, so the arrow is mirrored: the tip is
        // at 250 + 6 = 256 and the tail at 256 + 90 = 346.
        QTest::newRow("no room on the left") << QRectF(50, 200, 200, 20) << QRectF() << QPointF(346, 156)
                                             << QPointF(256, 210) << 16.0;
        // The top of the line at 30 leaves less than 54 pixels, so the tail goes below: 40 + 54 =
        // 94.
        QTest::newRow("no room above") << QRectF(300, 30, 200, 20) << QRectF() << QPointF(204, 94) << QPointF(294, 40)
                                       << 16.0;
        // Room is measured from the crop: 250 - 200 = 50 pixels, though the picture itself has
        // 250.
        QTest::newRow("crop leaves no room on the left")
            << QRectF(250, 200, 200, 20) << QRectF(200, 0, 800, 800) << QPointF(546, 156) << QPointF(456, 210) << 16.0;
        // A gap equal to L isn't enough; the left side needs more than 90 pixels. The next row
        // holds the same limit for the 54 pixels above the line.
        QTest::newRow("exactly L on the left") << QRectF(90, 200, 200, 20) << QRectF() << QPointF(386, 156)
                                               << QPointF(296, 210) << 16.0;
        QTest::newRow("exactly 0.6 L above") << QRectF(300, 54, 200, 20) << QRectF() << QPointF(204, 118)
                                             << QPointF(294, 64) << 16.0;
        // L grows with the line, here to 120, three times its height: 294 - 120 = 174 and 320 - 72
        // = 248. The label size stays at 30, below the 0.8 * 40 = 32 that the ratio of the other
        // rows would give.
        QTest::newRow("tall line") << QRectF(300, 300, 200, 40) << QRectF() << QPointF(174, 248) << QPointF(294, 320)
                                   << 30.0;
    }
    void placesArrowsWhereThereIsRoom() {
        QFETCH(QRectF, line);
        QFETCH(QRectF, crop);
        QFETCH(QPointF, tail);
        QFETCH(QPointF, tip);
        QFETCH(double, labelSize);

        auto m = placementModel(crop.isNull() ? std::nullopt : std::optional(crop));
        const QList<Annotation> bare = m->requests().annotations(planned(Action::arrow, 0), textLine(line));
        QCOMPARE(kindsOf(bare), QList<Annotation::Kind>{Annotation::Kind::arrow});
        QCOMPARE(bare.first().start, tail);
        QCOMPARE(bare.first().end, tip);
        QCOMPARE(bare.first().color, kStyleColor);
        QCOMPARE(bare.first().lineWidth, 3.0);

        const QList<Annotation> marks = m->requests().annotations(planned(Action::arrow, 0, QStringLiteral("Start here")),
                                                       textLine(line));
        QCOMPARE(kindsOf(marks), (QList<Annotation::Kind>{Annotation::Kind::arrow, Annotation::Kind::text}));
        QCOMPARE(marks[0].start, tail);
        QCOMPARE(marks[0].end, tip);
        // Each call makes marks with new ids, so placing the same plan twice gives no duplicate
        // ids.
        QVERIFY(marks[0].id != marks[1].id && marks[0].id != bare.first().id);

        const Annotation& label = marks[1];
        QCOMPARE(label.text, QStringLiteral("Start here"));
        QCOMPARE(label.fontSize, labelSize);
        QVERIFY(label.filled);
        QCOMPARE(label.color, kStyleColor);
        QCOMPARE(label.lineWidth, 6.0);
        QCOMPARE(label.end, QPointF(0, 0));
        // The label's box lies beyond the tail, away from the line, 10 pixels
        // over it sideways and 4 pixels off it up or down.
        const QRectF box = Renderer::textBounds(label);
        // In the first row the tail is at (204, 156), so the label's box must end at x = 214 and y
        // = 152.
        const bool fromLeft = tip.x() < line.left();
        const bool above = tail.y() < line.top();
        QCOMPARE(fromLeft ? box.right() : box.left(), fromLeft ? tail.x() + 10 : tail.x() - 10);
        QCOMPARE(above ? box.bottom() : box.top(), above ? tail.y() - 4 : tail.y() + 4);
        QVERIFY(box.width() > 40 && box.height() > 10);
    }

    // ---- asking -----------------------------------------------------------------------

    void askPlacesTheModelsMarksAsOneStep() {
        const QImage picture = solid(1000, 800);
        auto m = fx.model(docFor(picture, {mark(Annotation::Kind::rect, QPointF(1, 1), QPointF(9, 9))}), picture);
        m->textLines().setLines(QList<TextLine>{textLine(QRectF(300, 200, 200, 20), QStringLiteral("Export")),
                                                     textLine(QRectF(300, 400, 200, 20), QStringLiteral("a@b.co"))});
        // Selected so that the empty selection checked below shows that placing marks clears it.
        m->select(m->doc().annotations.first().id);
        // The arrow's note adds a label, so the two plans that name a line become three marks.
        fake.modelPlan = QList<PlannedMark>{planned(Action::arrow, 0, QStringLiteral("Here")),
                                            planned(Action::box, 7),  // names no line: skipped
                                            planned(Action::blur, 1)};

        std::optional<AssistantRequests::AskResult> result;
        m->requests().ask(QStringLiteral("point to Export"), [&result](AssistantRequests::AskResult r) { result = r; });
        QTRY_VERIFY(result.has_value());
        // Counts the planned marks that found a line, not the marks they became.
        QCOMPARE(result->added, 2);
        QVERIFY(result->usedAI);
        QCOMPARE(fake.planCalls, 0);
        QCOMPARE(fake.linesAsked.first(), (QStringList{QStringLiteral("Export"), QStringLiteral("a@b.co")}));

        QCOMPARE(kindsOf(m->doc().annotations), (QList<Annotation::Kind>{Annotation::Kind::rect,
                                                                         Annotation::Kind::arrow,
                                                                         Annotation::Kind::text,
                                                                         Annotation::Kind::blur}));
        QCOMPARE(m->doc().annotations[3].start, QPointF(296, 396));
        QVERIFY(m->selectedIDs().isEmpty());
        QCOMPARE(m->undo().count(), 1);
        QCOMPARE(m->undo().undoText(), QStringLiteral("Ask: point to Export"));
        // One undo takes back arrow, label and blur together and leaves the earlier rectangle.
        m->undo().undo();
        QCOMPARE(m->doc().annotations.size(), 1);
    }

    void askFallsBackToTheRulesWhenTheModelGivesNothing() {
        const QImage picture = solid(1000, 800);
        auto m = fx.model(docFor(picture, {mark(Annotation::Kind::step, QPointF(5, 5), QPointF(), 3)}), picture);
        m->textLines().setLines(QList<TextLine>{textLine(QRectF(300, 200, 200, 20), QStringLiteral("One")),
                                                     textLine(QRectF(300, 300, 200, 20), QStringLiteral("Two"))});
        // The model is asked and has no value to give, so the request turns to the rules; both
        // counts below end at 1.
        fake.modelPlan = std::nullopt;
        fake.rulePlan = {planned(Action::step, 0), planned(Action::step, 1), planned(Action::highlight, 1)};

        std::optional<AssistantRequests::AskResult> result;
        m->requests().ask(QStringLiteral("number the lines"), [&result](AssistantRequests::AskResult r) { result = r; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->usedAI);
        QCOMPARE(result->added, 3);
        QCOMPARE(fake.planMarksCalls, 1);
        QCOMPARE(fake.planCalls, 1);
        // The steps of one request count up from the document's next number.
        const QList<Annotation>& marks = m->doc().annotations;
        QCOMPARE(kindsOf(marks), (QList<Annotation::Kind>{Annotation::Kind::step, Annotation::Kind::step,
                                                          Annotation::Kind::step, Annotation::Kind::highlight}));
        // The document holds step 3, so the request's own steps get 4 and 5 rather than 4 twice.
        QCOMPARE(marks[1].number, 4);
        QCOMPARE(marks[2].number, 5);
    }

    void askThatPlacesNothingLeavesTheDocumentAlone() {
        const QImage picture = solid(400, 300);
        auto m = fx.model(docFor(picture), picture);
        // An empty list says the text was read and none was found, unlike no list at all.
        m->textLines().setLines(QList<TextLine>{});
        fake.modelPlan = std::nullopt;
        fake.rulePlan = {planned(Action::box, 0)};  // no line 0 to put it on

        std::optional<AssistantRequests::AskResult> result;
        m->requests().ask(QStringLiteral("box the title"), [&result](AssistantRequests::AskResult r) { result = r; });
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->added, 0);
        QVERIFY(!result->usedAI);
        QCOMPARE(m->undo().count(), 0);
        QVERIFY(m->doc().annotations.isEmpty());
    }

    // Lines read before a turn lie elsewhere on the turned picture: the plan
    // made for them is not placed; the request runs again on the new picture.
    void askAfterTheWorkingPictureWasRebuiltPlansAgain() {
        const QImage picture = solid(400, 300);  // no text to read
        auto m = fx.model(docFor(picture), picture);
        m->textLines().setLines(QList<TextLine>{textLine(QRectF(100, 100, 150, 20), QStringLiteral("Export"))});
        fake.modelPlan = QList<PlannedMark>{planned(Action::box, 0)};

        std::optional<AssistantRequests::AskResult> result;
        m->requests().ask(QStringLiteral("box Export"), [&result](AssistantRequests::AskResult r) { result = r; });
        Orientation turn;
        turn.turns = 1;
        // The event loop hasn't run since ask(), so the first answer is still on its way when the
        // picture turns.
        m->orient(turn, QStringLiteral("Rotate Right"));  // before the answer arrives

        // The new picture has its text read for real, which can take longer than the default
        // timeout of QTRY_VERIFY.
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
        QCOMPARE(fake.planMarksCalls, 2);
        QCOMPARE(fake.linesAsked.last(), QStringList{});  // the turned picture has no text
        QCOMPARE(result->added, 0);
        QVERIFY(m->doc().annotations.isEmpty());
        QCOMPARE(m->textLines().lines(), std::optional(QList<TextLine>{}));
    }

    // ---- describing -----------------------------------------------------------------

    void describeHandsTheModelTheLinesAndTheAuthorsLabels() {
        const QImage picture = solid(400, 300);
        CaptureDoc doc = docFor(picture);
        doc.app = QStringLiteral("Mail");
        doc.title = QStringLiteral("Inbox");
        Annotation typed = mark(Annotation::Kind::text, QPointF(10, 10));
        typed.text = QStringLiteral("New!");
        Annotation callout = typed;
        // A copy carries the id of its source, so each gets a new one to stay a mark of its own.
        callout.id = QUuid::createUuid();
        callout.filled = true;
        callout.text = QStringLiteral("Click here");
        Annotation retyped = typed;
        retyped.id = QUuid::createUuid();
        // This tag keeps the text out of the labels, as does having no words in the mark below.
        retyped.tag = QStringLiteral("edit-text");
        Annotation empty = typed;
        empty.id = QUuid::createUuid();
        empty.text.clear();
        // The steps are spread among the texts to show that they are gathered into one label,
        // placed after the texts: three of them become "3 numbered steps".
        doc.annotations = {mark(Annotation::Kind::step, QPointF(5, 5), QPointF(), 1), typed, retyped, empty,
                           mark(Annotation::Kind::step, QPointF(9, 5), QPointF(), 2), callout,
                           mark(Annotation::Kind::step, QPointF(13, 5), QPointF(), 3)};
        auto m = fx.model(doc, picture);
        m->textLines().setLines(QList<TextLine>{textLine(QRectF(10, 40, 100, 20), QStringLiteral("Inbox")),
                                                     textLine(QRectF(10, 80, 100, 20), QStringLiteral("Jane"))});
        fake.modelDescription = QStringLiteral("Mail inbox with a message from jane@example.com.");

        std::optional<AssistantRequests::Description> result;
        m->requests().describe([&result](AssistantRequests::Description d) { result = d; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(fake.facts);
        QCOMPARE(fake.facts->app, QStringLiteral("Mail"));
        QCOMPARE(fake.facts->window, QStringLiteral("Inbox"));
        QCOMPARE(fake.facts->lines, (QStringList{QStringLiteral("Inbox"), QStringLiteral("Jane")}));
        QCOMPARE(fake.facts->labels, (QStringList{QStringLiteral("New!"), QStringLiteral("Click here"),
                                                  QStringLiteral("3 numbered steps")}));
        // The address the model repeated is masked.
        QVERIFY(result->usedAI);
        QCOMPARE(result->text, QStringLiteral("Mail inbox with a message from •••."));
        QCOMPARE(m->doc().altText, std::optional(result->text));
        QCOMPARE(m->undo().undoText(), QStringLiteral("Describe"));
    }

    // An empty text is treated like no answer: both rows end with the rule's description.
    void describeFallsBackToTheRuleWhenTheModelGivesNothingUsable_data() {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("answer");
        QTest::newRow("no answer") << false << QString();
        QTest::newRow("empty answer") << true << QString();
    }
    void describeFallsBackToTheRuleWhenTheModelGivesNothingUsable() {
        QFETCH(bool, answers);
        QFETCH(QString, answer);
        const QImage picture = solid(400, 300);
        CaptureDoc doc = docFor(picture);
        doc.altText = fake.ruleDescription;  // the same text is written again as a step
        auto m = fx.model(doc, picture);
        m->textLines().setLines(QList<TextLine>{});
        fake.modelDescription = answers ? std::optional(answer) : std::nullopt;

        std::optional<AssistantRequests::Description> result;
        m->requests().describe([&result](AssistantRequests::Description d) { result = d; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->usedAI);
        QCOMPARE(result->text, fake.ruleDescription);
        QCOMPARE(fake.facts->labels, QStringList{});
        // Written even though the alternative text is unchanged, so the request leaves a step to
        // undo.
        QCOMPARE(m->undo().count(), 1);
        QCOMPARE(m->undo().undoText(), QStringLiteral("Describe"));
    }

    // ---- translatable marks -----------------------------------------------------------

    void translatableMarksAreTextMarksWithWords() {
        const QImage picture = solid(400, 300);
        auto text = [](const QString& words, bool filled = false, std::optional<QString> tag = std::nullopt) {
            Annotation a = mark(Annotation::Kind::text, QPointF(10, 10));
            a.text = words;
            a.filled = filled;
            a.tag = tag;
            return a;
        };
        // Has words, so it is listed, and its spaces and tab are returned untouched.
        const Annotation padded = text(QStringLiteral("  Save \t"));
        const Annotation blank = text(QStringLiteral(" \t  "));
        const Annotation callout = text(QStringLiteral("Open"), true);
        // The tag that keeps a text out of the description labels doesn't keep it out here.
        const Annotation retyped = text(QStringLiteral("Total"), false, QStringLiteral("edit-text"));
        Annotation arrow = mark(Annotation::Kind::arrow, QPointF(1, 1), QPointF(50, 50));
        arrow.text = QStringLiteral("not a text mark");
        auto m = fx.model(docFor(picture, {padded, blank, arrow, callout, text(QString()), retyped}), picture);

        // In the order of the document. The blank and the empty text are left out for want of
        // words, the arrow for its kind, although it has a text.
        const QList<AssistantRequests::TranslatableMark> expected{
            {padded.id, QStringLiteral("  Save \t")}, {callout.id, QStringLiteral("Open")},
            {retyped.id, QStringLiteral("Total")}};
        QCOMPARE(m->requests().translatableMarks(), expected);
    }
};

QTEST_MAIN(EditorModelAssistantTest)
#include "EditorModelAssistantTest.moc"
