// The marks a recipe draws over page elements, the colour texts of recipes,
// and the browser bar above an uncropped picture.

#include "automation/RecipeRenderer.h"

#include "editing/AssistantRequests.h"
#include "editing/EditorModel.h"
#include "editing/TextLines.h"
#include "model/Marks.h"
#include "model/Painting.h"
#include "model/Renderer.h"
#include "platform/Fonts.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pictova {

// Stands in for marks that name no colour, or one that hex() cannot read; stamps have a fallback
// of their own.
const RGBA RecipeRenderer::defaultColor = RGBA::bytes(229, 72, 77);
const QString RecipeRenderer::sampleHost = QStringLiteral("app.orbitask.example");

namespace {

// Accepts lo above hi, which std::clamp does not allow, and then gives hi: v 5, lo 8, hi 3 yields
// 3. This happens when a label is larger than the room it has to fit in.
double clampUpperWins(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

// Reads six hexadecimal digits after trimming "#" and spaces from both ends: " #E5484D " gives
// 229, 72, 77. Three-digit forms and forms with alpha give nothing, and the caller picks the
// fallback colour.
std::optional<RGBA> RecipeRenderer::hex(const QString& text) {
    qsizetype from = 0, to = text.size();
    auto edge = [](QChar c) { return c == QLatin1Char('#') || c == QLatin1Char(' '); };
    while (from < to && edge(text.at(from))) ++from;
    while (to > from && edge(text.at(to - 1))) --to;
    const QString digits = text.mid(from, to - from);
    if (digits.size() != 6) return std::nullopt;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const QChar c = digits.at(i);
        const bool hexDigit = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                              (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                              (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        // A plus in first place is left for toUInt to judge through its ok flag; any other
        // character that is not a hexadecimal digit ends the reading here.
        if (!hexDigit && !(i == 0 && c == QLatin1Char('+'))) return std::nullopt;
    }
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return RGBA::bytes(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff));
}

// Points a slanted arrow at the element and sets the label beyond its tail. The rectangles are in
// picture pixels and `px` is the number of picture pixels per CSS pixel, so at px 2 the tail lies
// 152 pixels from the edge and the tip stops 12 short of it.
QList<Annotation> RecipeRenderer::arrow(const QRectF& r, const std::optional<QString>& from,
                                        const std::optional<QString>& label, const EditorModel& model, double px,
                                        const QRectF& bounds) {
    const double L = 76 * px, g = 6 * px;
    const QRectF& B = bounds;
    QString side;
    // A given side is used even without room for it, and an unknown name counts as "below".
    // Otherwise the first side with room wins, in the order below, above, left, with right as the
    // untested last resort. Below and above also reserve 40 px for the label: at px 2, an element
    // ending at 600 needs bounds that end after 600 + 152 + 80 = 832.
    if (from) {
        side = *from;
        if (side != QLatin1String("above") && side != QLatin1String("left") && side != QLatin1String("right"))
            side = QStringLiteral("below");
    } else if (B.bottom() > r.bottom() + L + 40 * px) {
        side = QStringLiteral("below");
    } else if (r.top() - L - 40 * px > B.top()) {
        side = QStringLiteral("above");
    } else if (r.left() - L > B.left()) {
        side = QStringLiteral("left");
    } else {
        side = QStringLiteral("right");
    }
    const double midX = r.center().x(), midY = r.center().y();
    QPointF tip, tail;
    if (side == QLatin1String("above")) {
        tip = {midX, r.top() - g};
        tail = {midX - 0.45 * L, r.top() - L};
    } else if (side == QLatin1String("below")) {
        tip = {midX, r.bottom() + g};
        tail = {midX - 0.45 * L, r.bottom() + L};
    } else if (side == QLatin1String("left")) {
        tip = {r.left() - g, midY};
        tail = {r.left() - L, midY + 0.4 * L};
    } else {
        tip = {r.right() + g, midY};
        tail = {r.right() + L, midY + 0.4 * L};
    }
    // The mark's own colour is not read here; the caller must have put it into the model's style
    // beforehand.
    const RGBA c = model.style().color;
    QList<Annotation> out{Marks::stroke(Annotation::Kind::arrow, tail, tip, c, 3 * px)};
    if (!label || label->isEmpty()) return out;

    // The text is made at the origin first, because its place depends on its measured size; the
    // start is filled in below.
    Annotation t = Marks::text(QPointF(0, 0), QPointF(0, 0), *label, 15 * px, c, true);
    const QRectF box = Renderer::textBounds(t);
    const double bw = box.width(), bh = box.height();
    double x = 0, y = 0;
    if (side == QLatin1String("above")) {
        x = tail.x() - bw / 2;
        y = tail.y() - bh - 4 * px;
    } else if (side == QLatin1String("below")) {
        x = tail.x() - bw / 2;
        y = tail.y() + 4 * px;
    } else if (side == QLatin1String("left")) {
        x = tail.x() - bw - 4 * px;
        y = tail.y() - bh / 2;
    } else {
        x = tail.x() + 4 * px;
        y = tail.y() - bh / 2;
    }
    // Keeps the label 8 px inside the bounds, even if that moves it away from the tail. A label
    // too wide for them is held at the right or bottom limit and runs over on the opposite side.
    x = clampUpperWins(x, B.left() + 8 * px, B.right() - bw - 8 * px);
    y = clampUpperWins(y, B.top() + 8 * px, B.bottom() - bh - 8 * px);
    t.start = {x, y};
    out << t;
    return out;
}

// Makes the annotations for one element; a mark that matches several elements comes here once for
// each. `step` carries the next badge number between calls. An unknown type gives an empty list,
// so it draws nothing and raises no error.
QList<Annotation> RecipeRenderer::annotations(const Recipe::Mark& mark, const QRectF& r, const EditorModel& model,
                                              double px, int& step, const QRectF& bounds) {
    const QString& type = mark.type;
    const QString T = mark.label.value_or(QString());
    const RGBA c = model.style().color;
    if (type == QLatin1String("arrow")) return arrow(r, mark.from, mark.label, model, px, bounds);

    static const QList<std::pair<QString, PlannedMark::Action>> planned = {
        {QStringLiteral("box"), PlannedMark::Action::box},
        {QStringLiteral("circle"), PlannedMark::Action::circle},
        {QStringLiteral("highlight"), PlannedMark::Action::highlight},
        {QStringLiteral("blur"), PlannedMark::Action::blur},
    };
    for (const auto& [name, action] : planned) {
        if (type != name) continue;
        PlannedMark plan;
        plan.action = action;
        plan.line = 0;
        plan.note = T;
        // These four types are made by the model's own request code, which works on text lines, so
        // the element's rectangle and label are packed into one.
        const TextLine line{r, T, c, RGBA(1, 1, 1, 1)};
        return model.requests().annotations(plan, line);
    }

    if (type == QLatin1String("callout") || type == QLatin1String("label")) {
        const double fs = 15 * px;
        const QRectF& B = bounds;
        QPointF start(r.right() + 12 * px, r.center().y() - 0.9 * fs);
        Annotation t = Marks::text(start, QPointF(0, 0), T, fs, c, type == QLatin1String("callout"));
        const QRectF box = Renderer::textBounds(t);
        const double bw = box.width(), bh = box.height();
        // The text moves to the left of the element when it would pass the right margin: at px 1,
        // an element ending at 900 with a text 100 wide reaches 1012, over the limit of 992 in
        // bounds ending at 1000. The left margin is applied afterwards and so has the last word.
        if (start.x() + bw > B.right() - 8 * px) start.setX(r.left() - bw - 12 * px);
        start.setX(std::max(start.x(), B.left() + 8 * px));
        start.setY(clampUpperWins(start.y(), B.top() + 8 * px, B.bottom() - bh - 8 * px));
        t.start = start;
        return {t};
    }

    if (type == QLatin1String("step")) {
        // An explicit number also restarts the count: marks without, with 5 and again without a
        // number show 1, 5 and 6. geometryProblem has limited the number so that both the cast and
        // n + 1 fit an int.
        const int n = mark.number ? int(*mark.number) : step;
        step = n + 1;
        const double radius = 13 * px;
        const double left = r.left() - radius - 6 * px;
        // The badge sits left of the element unless it would cross the picture's left edge. At px
        // 1 the radius is 13, so an element at 30 puts the centre at 11, which is too close, and
        // the badge goes to the right.
        const QPointF centre(left >= radius ? left : r.right() + radius + 6 * px, r.center().y());
        return {Marks::badge(centre, n, radius / 0.75, RGBA::bytes(255, 194, 75))};
    }

    if (type == QLatin1String("spotlight")) {
        const QRectF g = r.adjusted(-10 * px, -10 * px, 10 * px, 10 * px);
        return {Marks::stroke(Annotation::Kind::spotlight, g.topLeft(), g.bottomRight(), c)};
    }

    if (type == QLatin1String("magnify")) {
        // The lens is a square around the element's centre, sized by the longer side: at px 1, an
        // element of 200 × 50 gives 0.9 * 200 + 40 = 220.
        const double side = 0.9 * std::max(r.width(), r.height()) + 40 * px;
        const QPointF m = r.center();
        return {Marks::stroke(Annotation::Kind::magnify, QPointF(m.x() - side / 2, m.y() - side / 2),
                              QPointF(m.x() + side / 2, m.y() + side / 2), RGBA(1, 1, 1, 1), 4 * px)};
    }

    if (type == QLatin1String("stamp")) {
        const double size = 34 * px;
        const RGBA colour = (mark.color ? hex(*mark.color) : std::nullopt).value_or(RGBA::bytes(22, 163, 74));
        // A square of 34 px hung on the top right corner, with 40 percent of its width and height
        // over the element and the rest outside.
        Annotation s = Marks::stroke(Annotation::Kind::stamp, QPointF(r.right() - 0.4 * size, r.top() - 0.6 * size),
                                     QPointF(r.right() + 0.6 * size, r.top() + 0.4 * size), colour);
        s.text = mark.stamp.value_or(QStringLiteral("sf:checkmark.circle.fill"));
        return {s};
    }
    return {};
}

QImage RecipeRenderer::browserFrame(const QImage& page, const QString& url, double s) {
    const int W = page.width(), H = page.height();
    const double bar = 44 * s;
    // Tested on doubles before anything becomes an int, since converting a huge or non-finite
    // value would be undefined. A page that cannot be framed comes back unchanged.
    if (!std::isfinite(s) || s <= 0 || page.isNull() || bar > 1e6 || double(H) + bar > 1e6) return page;
    const int b = int(std::floor(bar));
    QImage canvas = Painting::blank(std::max(1, W), std::max(1, H + b));
    if (canvas.isNull()) return page;

    QPainter p(&canvas);
    Painting::prepare(p);
    p.fillRect(QRectF(0, 0, W, bar), QColor(236, 238, 241));
    p.fillRect(QRectF(0, bar - s, W, s), QColor(213, 217, 223));
    const QColor dots[] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(dots[i]);
        p.drawEllipse(QRectF((16 + 20 * i) * s, 16 * s, 12 * s, 12 * s));
    }
    // The address field takes 42 percent of the width but at most 560 CSS pixels: a page 2880 wide
    // at s 2 would give 1209.6 and gets 1120.
    const double fw = std::min(0.42 * W, 560 * s);
    const QRectF field((W - fw) / 2, 9 * s, fw, 26 * s);
    QPainterPath rounded;
    rounded.setFillRule(Qt::WindingFill);
    rounded.addRoundedRect(field, 7 * s, 7 * s);
    p.fillPath(rounded, Qt::white);

    QString shown = url;
    // Hides the hash of the route so that the address reads as a plain path: "host/#/tasks/7" is
    // shown as "host/tasks/7".
    shown.replace(QStringLiteral("/#/"), QStringLiteral("/"));
    shown.remove(QStringLiteral("#/"));
    const QFont font = Fonts::ui(12 * s, QFont::Medium);
    p.save();
    p.setFont(font);
    p.setPen(QColor::fromRgbF(0.35f, 0.35f, 0.35f));
    const QFontMetricsF metrics(font);
    const double tw = metrics.horizontalAdvance(shown), th = metrics.height();
    const QPointF topLeft(field.center().x() - tw / 2, field.center().y() - th / 2);
    // drawText places the baseline, not the top edge, so the ascent is added to keep the text
    // centred in the field.
    p.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), shown);
    p.restore();

    p.drawImage(QPointF(0, bar), Painting::standard(page));
    // Painting must end before the image is handed out, or the painter would still be active on
    // it.
    p.end();
    return canvas;
}

}  // namespace pictova
