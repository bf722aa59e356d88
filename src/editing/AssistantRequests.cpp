/*
 * Turns a typed request into marks on the picture's text lines, and the picture's facts into an
 * alt text. Both paths first have the text lines read, then ask the assistant, and fall back to
 * its rules when the answer is absent or empty. The answer arrives later, so each path remembers
 * the picture's applied key and starts over when the key has changed by then. Results reach the
 * document only through the model's operations, while the mark geometry is computed here from a
 * line's rectangle, the current style and the canvas.
 */
#include "editing/AssistantRequests.h"

#include "core/AssistantServices.h"
#include "editing/EditorModel.h"
#include "editing/TextLines.h"
#include "model/Marks.h"
#include "model/Redactor.h"
#include "model/Renderer.h"

#include <algorithm>

namespace pictova {

namespace {

// Keeps the order, so entry i is the text of line i; ask() relies on this when it uses a planned
// mark's line number as an index into the lines.
QStringList textsOf(const QList<TextLine>& lines) {
    QStringList texts;
    texts.reserve(lines.size());
    for (const TextLine& line : lines) texts.append(line.text);
    return texts;
}

// A mark with the fields every placed mark shares.
Annotation placed(Annotation::Kind kind, const QRectF& box, const RGBA& color, double lineWidth) {
    // Callers that pass an empty rectangle set start and end themselves afterwards.
    return Marks::stroke(kind, box.topLeft(), box.bottomRight(), color, lineWidth);
}

// Only spaces and tabs count as blank here.
bool blankOfSpacesAndTabs(const QString& text) {
    // An empty text is blank as well, since all_of holds for no characters; a line break is not
    // blank.
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
}

}  // namespace

// As a child of the model, this object is destroyed with it, which keeps the model_ reference
// valid for queued work.
AssistantRequests::AssistantRequests(EditorModel& model) : QObject(&model), model_(model) {}

void AssistantRequests::setAssistant(AssistantServices services) {
    assistant_ = AssistantServices::completed(std::move(services));
}

void AssistantRequests::ask(const QString& request, std::function<void(AskResult)> done) {
    model_.textLines().ensure([this, request, done](const QList<TextLine>& lines) {
        // Identifies the picture these lines were read from; it is compared again when the plan
        // arrives.
        const QString key = model_.picture().appliedKey();
        const QStringList texts = textsOf(lines);
        assistant_.planMarks(
            request, texts, this,
            [this, request, done, lines, texts, key](std::optional<QList<PlannedMark>> planned) {
                if (model_.picture().appliedKey() != key) {
                    // The lines lie on a picture that has been rebuilt since:
                    // plan again on the present one.
                    ask(request, done);
                    return;
                }
                AskResult result;
                result.usedAI = planned.has_value();
                QList<PlannedMark> plan = planned.value_or(QList<PlannedMark>{});
                if (plan.isEmpty()) plan = assistant_.plan(request, texts);

                QList<Annotation> made;
                int steps = 0;
                for (const PlannedMark& mark : plan) {
                    // A plan may name a line that does not exist; such a mark is skipped and not
                    // counted as added.
                    if (mark.line < 0 || mark.line >= lines.size()) continue;
                    for (Annotation a : annotations(mark, lines[mark.line])) {
                        // Nothing is in the document yet, so nextStep() gives each step of this
                        // plan the same number. The offset spreads them: with nextStep() at 4,
                        // three steps become 4, 5 and 6.
                        if (a.kind == Annotation::Kind::step) a.number += steps++;
                        made.append(a);
                    }
                    ++result.added;
                }
                // When no mark was made the document stays untouched, but done still hears about
                // it, with added at 0.
                if (!made.isEmpty()) {
                    model_.placePlan(request, made);
                }
                if (done) done(result);
            });
    });
}

void AssistantRequests::describe(std::function<void(Description)> done) {
    model_.textLines().ensure([this, done](const QList<TextLine>& lines) {
        const QString key = model_.picture().appliedKey();
        PictureFacts facts;
        facts.app = model_.doc().app;
        facts.window = model_.doc().title;
        facts.lines = textsOf(lines);
        int steps = 0;
        // Untagged text marks are passed on by their words, in drawing order. Step marks are only
        // counted, and the count follows as the last label: three of them give "3 numbered steps".
        for (const Annotation& a : model_.doc().annotations) {
            if (a.kind == Annotation::Kind::step) ++steps;
            if (a.kind == Annotation::Kind::text && !a.text.isEmpty() && !a.tag) facts.labels.append(a.text);
        }
        if (steps > 0) facts.labels.append(QString::number(steps) + QStringLiteral(" numbered steps"));

        // Worked out before asking, while the facts are at hand, and used when the answer is
        // missing or empty.
        const QString fallback = assistant_.describeByRule(facts);
        assistant_.describe(
            facts, this, [this, done, fallback, key](std::optional<QString> answer) {
                if (model_.picture().appliedKey() != key) {
                    describe(done);
                    return;
                }
                Description result;
                if (answer && !answer->isEmpty()) {
                    // Private details the model repeated are masked.
                    result.text = Redactor::mask(*answer);
                    result.usedAI = true;
                } else {
                    result.text = fallback;
                }
                model_.setAltText(result.text);
                if (done) done(result);
            });
    });
}

QList<AssistantRequests::TranslatableMark> AssistantRequests::translatableMarks() const {
    QList<TranslatableMark> marks;
    for (const Annotation& a : model_.doc().annotations)
        if (a.kind == Annotation::Kind::text && !blankOfSpacesAndTabs(a.text)) marks.append({a.id, a.text});
    return marks;
}

// All sizes scale with the line's height h, with lower limits that keep marks on small text
// legible. Only the style's colour and line width are read, and the highlight and step marks use
// fixed colours instead.
QList<Annotation> AssistantRequests::annotations(const PlannedMark& mark, const TextLine& line) const {
    const QRectF r = line.rect;
    const double h = r.height();
    const RGBA c = model_.style().color;
    const double w = std::max(3.0, model_.style().lineWidth);
    const QRectF K = model_.canvasRect();
    // Moves each side outwards, by dx left and right and by dy above and below.
    auto grown = [&r](double dx, double dy) { return r.adjusted(-dx, -dy, dx, dy); };

    switch (mark.action) {
    case PlannedMark::Action::box:
        return {placed(Annotation::Kind::rect, grown(8, 6), c, w)};
    case PlannedMark::Action::highlight:
        return {placed(Annotation::Kind::highlight, grown(3, 3), RGBA(1, 0.8, 0, 1), 6)};
    case PlannedMark::Action::blur:
        return {placed(Annotation::Kind::blur, grown(4, 4), c, 6)};
    case PlannedMark::Action::circle:
        return {placed(Annotation::Kind::ellipse, grown(0.6 * h, 0.45 * h), c, w)};
    case PlannedMark::Action::step: {
        const double s = std::max(14.0, 0.7 * h);
        Annotation a = placed(Annotation::Kind::step, QRectF(), RGBA(1, 194 / 255.0, 75 / 255.0, 1), 6);
        // Sits s + 8 to the left of the line, but at least s inside the canvas: with s = 21, a
        // line starting at 40 and the canvas at 0, x is 21 rather than 11.
        a.start = QPointF(std::max(K.left() + s, r.left() - s - 8), r.center().y());
        a.end = QPointF(0, 0);
        a.fontSize = s / 0.75;
        a.number = model_.nextStep();
        return {a};
    }
    case PlannedMark::Action::callout: {
        const double fs = std::max(16.0, 0.8 * h);
        Annotation a = placed(Annotation::Kind::text, QRectF(), c, 6);
        // Starts 16 to the right of the line and a little above its top: a height of 30 gives fs =
        // 24 and a rise of 7.2.
        a.start = QPointF(r.right() + 16, r.top() - 0.3 * fs);
        a.end = QPointF(0, 0);
        a.filled = true;
        a.text = mark.note.isEmpty() ? line.text : mark.note;
        a.fontSize = fs;
        return {a};
    }
    case PlannedMark::Action::arrow: break;
    }

    // The arrow comes from the side with room for it, its tail above the line
    // when there is room there, and points at the line's near end.
    const double L = std::max(90.0, 3 * h);
    // With h = 20, L is 90. A line starting at x = 100 on a canvas starting at 0 has room on the
    // left, so the tip lies at 94 and the tail at 4. With its top at 200 the tail goes above, to
    // 210 - 54 = 156.
    const bool fromLeft = r.left() - K.left() > L;
    const bool tailAbove = r.top() - K.top() > 0.6 * L;
    const QPointF tip = fromLeft ? QPointF(r.left() - 6, r.center().y()) : QPointF(r.right() + 6, r.center().y());
    const QPointF tail(fromLeft ? tip.x() - L : tip.x() + L,
                       tailAbove ? r.center().y() - 0.6 * L : r.center().y() + 0.6 * L);
    Annotation arrow = placed(Annotation::Kind::arrow, QRectF(), c, w);
    arrow.start = tail;
    arrow.end = tip;
    if (mark.note.isEmpty()) return {arrow};

    Annotation label = placed(Annotation::Kind::text, QRectF(), c, 6);
    label.filled = true;
    label.text = mark.note;
    label.fontSize = std::max(16.0, 0.75 * h);
    label.start = QPointF(0, 0);
    label.end = QPointF(0, 0);
    // Only the size is taken, so the label can be measured at the origin and moved to its place
    // afterwards.
    const QSizeF box = Renderer::textBounds(label).size();
    // The label extends away from the line, overlapping the tail by 10 sideways and keeping 4 from
    // it vertically. Its own width is needed only when the arrow comes from the left.
    label.start = QPointF(fromLeft ? tail.x() - box.width() + 10 : tail.x() - 10,
                          tailAbove ? tail.y() - box.height() - 4 : tail.y() + 4);
    return {arrow, label};
}

}  // namespace pictova
