// Background removal by colour and by subject, and the built-in stamp
// catalogue.

#include "automation/SelfTestKit.h"
#include "model/Masker.h"
#include "model/Renderer.h"
#include "model/Stamps.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace pictova::SelfTest {

namespace {

constexpr quint32 systemBlue = 0x007AFF;
const QColor systemOrange(255, 149, 0);

int byte(double component) { return int(component * 255); }

}  // namespace

QImage cardPicture() {
    QImage picture = canvas(1000, 700);
    QPainter p(&picture);
    box(p, QRectF(0, 0, 1000, 700), 0xFFFFFF, 0);
    box(p, QRectF(150, 120, 700, 460), systemBlue, 40);
    box(p, QRectF(300, 260, 400, 180), 0xFFFFFF, 0);
    return picture;
}

QImage ballPicture() {
    QImage picture = canvas(900, 700);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient floor(0, 0, 0, 700);
    floor.setColorAt(0, QColor::fromRgbF(0.85f, 0.85f, 0.85f));
    floor.setColorAt(1, QColor::fromRgbF(0.6f, 0.6f, 0.6f));
    p.fillRect(QRectF(0, 0, 900, 700), floor);

    const QRectF ball(280, 180, 340, 340);
    const double r = ball.width() / 2;
    // The light falls from the upper left: the gradient starts 0.4 of the
    // radius left of and above the centre.
    QRadialGradient shade(ball.center(), r, ball.center() + QPointF(-0.4 * r, -0.4 * r));
    shade.setColorAt(0, systemOrange);
    shade.setColorAt(1, QColor::fromRgbF(0.6f, 0.2f, 0.0f));
    QPainterPath path;
    path.addEllipse(ball);
    p.fillPath(path, shade);
    return picture;
}

void bgColor(Run& run) {
    const QImage card = cardPicture();
    const std::optional<RGBA> edge = Masker::edgeColor(card);
    const std::optional<QImage> mask = edge ? Masker::colorMask(card, *edge, 0.08, true) : std::nullopt;
    if (!mask) {
        log(QStringLiteral("SELFTEST bg color FAILED"));
        return;
    }
    const QImage cut = Masker::apply(card, *mask);
    write(cut, run.file(QStringLiteral("12-bg-color.png")));
    log(QStringLiteral("SELFTEST bg color: edge %1,%2,%3; alpha corner %4, card %5, white box inside card %6")
            .arg(byte(edge->r))
            .arg(byte(edge->g))
            .arg(byte(edge->b))
            .arg(alpha(cut, 20, 20))
            .arg(alpha(cut, 200, 300))
            .arg(alpha(cut, 500, 350)));
}

void bgSubject(Run& run) {
    const QImage ball = ballPicture();
    const std::optional<QImage> mask = Masker::subjectMask(ball);
    if (!mask) {
        log(QStringLiteral("SELFTEST bg subject: none found"));
        return;
    }
    write(Masker::apply(ball, *mask), run.file(QStringLiteral("13-bg-subject.png")));
    log(QStringLiteral("SELFTEST bg subject: found a subject (%1x%2 mask)").arg(mask->width()).arg(mask->height()));
}

void stamps(Run& run) {
    QStringList refs;
    for (const Stamps::Group& group : Stamps::builtIn()) refs << group.refs;
    const int rows = int((refs.size() + 13) / 14);
    const int half = rows * 96;

    QImage sheet = canvas(1344, rows * 192);
    QPainter p(&sheet);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.fillRect(QRectF(0, 0, 1344, half), Qt::white);
    p.fillRect(QRectF(0, half, 1344, half), QColor::fromRgbF(0.12f, 0.16f, 0.27f));

    const RGBA passColor[2] = {RGBA::bytes(52, 199, 89), RGBA::bytes(255, 194, 75)};
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < refs.size(); ++i) {
            const QRectF cell(96 * (i % 14), 96 * (i / 14 + pass * rows), 96, 96);
            Annotation stamp;
            stamp.kind = Annotation::Kind::stamp;
            stamp.text = refs[i];
            stamp.start = cell.topLeft() + QPointF(14, 14);
            stamp.end = cell.bottomRight() - QPointF(14, 14);
            stamp.color = passColor[pass];
            stamp.lineWidth = 6;
            stamp.filled = false;
            stamp.fontSize = 32;
            stamp.number = 1;
            Renderer::draw(stamp, run.s1, std::nullopt, {}, p);
        }
    }
    p.end();
    write(sheet, run.file(QStringLiteral("14-stamps.png")));
}

}  // namespace pictova::SelfTest
