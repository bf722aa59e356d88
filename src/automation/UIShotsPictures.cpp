// The camera and the decorators of the interface pictures. Every picture is
// made at two pixels per point; lengths here are pixels unless named points.

#include "automation/UIShots.h"

#include "model/CaptureDoc.h"
#include "model/Renderer.h"
#include "model/Shadow.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace pictova::UIShots {

namespace {

// Photographs widgets into bitmaps and dresses the bitmaps as window or popover pictures. The
// `shot()` overloads draw a widget at twice its size in points, and `windowShot()` joins that to
// the stage, which waits for the window to settle and takes any error. The decorators leave their
// inputs alone: they paint onto a new transparent canvas and return it, or fall back to a picture
// they were given when the canvas can't be made. `chrome()` and `overlay()` end in `finish()`, so
// finishing their results again would add a second shadow.
constexpr QImage::Format kFormat = QImage::Format_RGBA8888_Premultiplied;

// `level` runs from 0 (black) to 1 (white) and is not clamped: 0.965 gives 246, 0.25 gives 64.
QColor grey(double level) {
    const int v = int(std::lround(level * 255));
    return QColor(v, v, v);
}

// A transparent drawing bitmap of at least 1 x 1 pixels.
QImage canvas(int width, int height) {
    // A zero or negative size would make a null image, so a null result here means the bitmap
    // couldn't be allocated. New image memory is uninitialised, hence the fill.
    QImage image(std::max(1, width), std::max(1, height), kFormat);
    if (!image.isNull()) image.fill(Qt::transparent);
    return image;
}

void activateLayouts(QWidget* widget) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QList<QWidget*> all = widget->findChildren<QWidget*>();
    all.prepend(widget);
    // A view never shown keeps size hints from before its last changes:
    // every layout measures again.
    for (QWidget* w : all)
        if (w->layout()) w->layout()->invalidate();
    // A separate pass, because activating a parent's layout asks its children for their size
    // hints: all of them must be invalidated before the first one is activated.
    for (QWidget* w : all)
        if (w->layout()) w->layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

}  // namespace

void applyLook() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p;
    const QColor window(236, 236, 236), base(255, 255, 255), text(30, 30, 32), accent(0, 122, 255);
    // Active and inactive share their colours, so a picture looks the same whether or not its
    // window has the focus.
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Window, window);
        p.setColor(g, QPalette::WindowText, text);
        p.setColor(g, QPalette::Base, base);
        p.setColor(g, QPalette::AlternateBase, QColor(245, 245, 245));
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::Button, QColor(246, 246, 246));
        p.setColor(g, QPalette::ButtonText, text);
        p.setColor(g, QPalette::BrightText, Qt::white);
        p.setColor(g, QPalette::Highlight, accent);
        p.setColor(g, QPalette::HighlightedText, Qt::white);
        p.setColor(g, QPalette::ToolTipBase, base);
        p.setColor(g, QPalette::ToolTipText, text);
        p.setColor(g, QPalette::PlaceholderText, QColor(140, 140, 145));
        p.setColor(g, QPalette::Link, accent);
        p.setColor(g, QPalette::Light, Qt::white);
        p.setColor(g, QPalette::Midlight, QColor(226, 226, 226));
        p.setColor(g, QPalette::Mid, QColor(190, 190, 190));
        p.setColor(g, QPalette::Dark, QColor(160, 160, 160));
        p.setColor(g, QPalette::Shadow, QColor(110, 110, 110));
    }
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(245, 245, 245));
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(246, 246, 246));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(165, 165, 168));
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(200, 200, 200));
    QApplication::setPalette(p);
}

// The size is rounded to whole points first: 520 x 300.5 becomes 520 x 301, a picture of 1040 x
// 602 pixels. The widget keeps the new size, and a hidden top-level widget stays shown afterwards,
// so callers hide it themselves.
Outcome shot(QWidget* view, QSizeF size) {
    const QSize points(int(std::lround(size.width())), int(std::lround(size.height())));
    if (!view || points.width() <= 0 || points.height() <= 0) return QStringLiteral("no bitmap");
    view->resize(points);
    if (view->isWindow() && !view->isVisible()) {
        // Has to be set before `show()`, or the window would appear on the screen.
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
    }
    activateLayouts(view);
    QImage image(points * 2, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return QStringLiteral("no bitmap");
    image.fill(Qt::transparent);
    // With a ratio of 2 the painter maps one point to two pixels, so text and lines are drawn in
    // full detail instead of being scaled up.
    image.setDevicePixelRatio(2);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // Back to plain pixels: with the ratio left at 2, the decorators would draw a 1040 pixel wide
    // picture only 520 wide.
    image.setDevicePixelRatio(1);
    QImage picture = image.convertToFormat(kFormat);
    if (picture.isNull()) return QStringLiteral("no image");
    return picture;
}

Outcome shot(QWidget* view) {
    if (!view) return QStringLiteral("no bitmap");
    // Style and fonts affect the size hints, so the widget is polished and laid out before it is
    // measured.
    view->ensurePolished();
    activateLayouts(view);
    QSize size = view->sizeHint().expandedTo(view->minimumSizeHint());
    // A fixed width replaces the hint, and must do so before the height is worked out from it.
    // With a hint of 600 x 400, a width fixed at 520 and a layout needing 460 there, the result is
    // 520 x 460.
    if (view->minimumWidth() == view->maximumWidth()) size.setWidth(view->minimumWidth());
    if (view->hasHeightForWidth()) size.setHeight(std::max(size.height(), view->heightForWidth(size.width())));
    else if (view->layout() && view->layout()->hasHeightForWidth())
        size.setHeight(std::max(size.height(), view->layout()->totalHeightForWidth(size.width())));
    return shot(view, QSizeF(size));
}

void windowShot(Stage& stage, QWidget* view, QSizeF size, const QString& title, bool fullSize,
                std::function<void(QImage)> next, Stage::Busy busy) {
    // The stage owns the view from here on, so the caller must not delete it. The closure below
    // may hold plain pointers to both, because the stage only goes on while it is alive and
    // unsettled.
    stage.keep(view);
    view->setWindowTitle(title);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(size.toSize());
    view->show();
    view->activateWindow();
    Q_UNUSED(fullSize);  // the title bar is drawn on top either way
    stage.settle([&stage, view, size, title, next = std::move(next)] {
        const Outcome outcome = shot(view, size);
        view->hide();
        // `next` runs only for a good picture; an error fails the scene instead. A view of 520 x
        // 610 points gives 1040 x 1220 pixels, and 1040 x 1276 with its title bar, before the
        // shadow margin.
        stage.then(outcome, [title, next](QImage picture) { next(chrome(picture, title, false, 12)); });
    }, std::move(busy));
}

QImage finish(const QImage& picture, double radius) {
    CaptureDoc doc;
    doc.width = picture.width();
    doc.height = picture.height();
    doc.effects.shadow = true;
    doc.effects.cornerRadius = radius;
    // If flattening yields nothing, the picture goes on undecorated.
    return Renderer::flatten(picture, doc, std::nullopt, false).value_or(picture);
}

QImage chrome(const QImage& picture, const std::optional<QString>& title, bool fullSize, double radius) {
    if (!title) return finish(picture, 2 * radius);
    const int w = picture.width(), h = picture.height();
    // Without `fullSize` the canvas grows by 56 rows and the picture moves down; with it the size
    // stays and the bar hides the top of the picture.
    const int t = fullSize ? 0 : 56;
    QImage out = canvas(w, h + t);
    if (out.isNull()) return finish(picture, 2 * radius);
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.fillRect(QRectF(0, 0, w, 56), grey(0.965));
        p.drawImage(QPointF(0, t), picture);
        // Drawn after the picture, which would otherwise cover it.
        if (fullSize) p.fillRect(QRectF(0, 0, w, 52), grey(0.965));
        p.setPen(Qt::NoPen);
        const QColor lights[] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(lights[i]);
            p.drawEllipse(QRectF(24 + 40 * i, 16, 24, 24));
        }
        const QFont font = Fonts::ui(26, QFont::DemiBold);
        const QFontMetricsF metrics(font);
        const double tw = metrics.horizontalAdvance(*title), th = metrics.height();
        p.setFont(font);
        p.setPen(grey(0.25));
        // This overload takes the baseline, so the ascent is added to the top of the text. With a
        // height of 32 and an ascent of 25 the baseline is 28 - 16 + 25 = 37, centring the title
        // on row 28 like the buttons.
        p.drawText(QPointF(w / 2.0 - tw / 2, 28 - th / 2 + metrics.ascent()), *title);
    }
    return finish(out, 2 * radius);
}

// Centred under the anchor, but 24 pixels from the window's edges. For `w` 1000 and `pw` 400, an
// anchor at 100 gives 24 and one at 950 gives 576. When both margins can't be kept, the right one
// wins.
double popoverX(double w, double pw, double ax) { return std::min(w - pw - 24, std::max(24.0, ax - pw / 2)); }

QImage attachPopover(const QImage& popover, const QImage& window, QPointF anchor) {
    QImage out = canvas(window.width(), window.height());
    if (out.isNull()) return window;
    const double pw = popover.width(), ph = popover.height();
    const double ax = 2 * anchor.x();
    const double x = popoverX(window.width(), pw, ax);
    // An anchor at (100, 50) points puts the body's top at 120 and the arrow's tip at (200, 101)
    // pixels. The arrow stays at the anchor even where the body is pushed sideways.
    const double y = 2 * anchor.y() + 20;
    QPainterPath outline;
    // The arrow's foot overlaps the body by a pixel; the default odd-even rule would leave a hole
    // there.
    outline.setFillRule(Qt::WindingFill);
    outline.addRoundedRect(QRectF(x, y, pw, ph), 24, 24);
    QPainterPath arrow;
    arrow.moveTo(ax - 20, y + 1);
    arrow.lineTo(ax, y - 19);
    arrow.lineTo(ax + 20, y + 1);
    outline.addPath(arrow);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(0, 0, window);
    // The offset is given y-up, as the shadow of a desktop popover is.
    const Shadow::Params shadow{QPointF(0, -16), 56, QColor(0, 0, 0, int(std::lround(0.22 * 255)))};
    Shadow::paint(p, shadow, [&](QPainter& q) {
        q.fillPath(outline, grey(0.985));
    });
    p.strokePath(outline, QPen(QColor(0, 0, 0, int(std::lround(0.12 * 255))), 2));
    p.drawImage(QPointF(x, y), popover);
    return out;
}

QImage placePopover(const QImage& popover, const QPainterPath& outline, const QImage& window, QPointF at) {
    QImage out = canvas(window.width(), window.height());
    if (out.isNull()) return window;
    // Points of the popover to pixels of the window picture.
    const QPainterPath shape = QTransform(2, 0, 0, 2, at.x(), at.y()).map(outline);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(0, 0, window);
    const Shadow::Params shadow{QPointF(0, -16), 56, QColor(0, 0, 0, int(std::lround(0.22 * 255)))};
    Shadow::paint(p, shadow, [&](QPainter& q) { q.fillPath(shape, grey(0.985)); });
    // The popover's own pixels, inside its outline only: a window shaped by
    // a mask shows nothing beyond it.
    QBrush pixels(popover);
    // A texture brush starts at the painter's origin, so it is shifted to line up with the
    // outline. It also repeats, so the outline must stay within the popover's picture.
    pixels.setTransform(QTransform::fromTranslate(at.x(), at.y()));
    p.fillPath(shape, pixels);
    return out;
}

QImage overlay(const QImage& top, const QImage& base, Place place, double margin) {
    QImage out = canvas(base.width(), base.height());
    if (out.isNull()) return base;
    // The margin comes in points and is doubled. A 600 x 200 panel with margin 24 on a 2880 x 1800
    // base lands at (2232, 1552) for `bottomRight`.
    const double w = base.width(), h = base.height(), pw = top.width(), ph = top.height(), m = 2 * margin;
    QPointF at;
    switch (place) {
    case Place::topCenter: at = QPointF((w - pw) / 2, m); break;
    case Place::bottomCenter: at = QPointF((w - pw) / 2, h - ph - m); break;
    case Place::bottomRight: at = QPointF(w - pw - m, h - ph - m); break;
    }
    {
        // The painter lives in its own block so that it has ended before `out` is finished.
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(0, 0, base);
        const Shadow::Params shadow{QPointF(0, -12), 48, QColor(0, 0, 0, int(std::lround(0.3 * 255)))};
        Shadow::paint(p, shadow, [&](QPainter& q) { q.drawImage(at, top); }, QRectF(at, top.size()));
    }
    return finish(out, 20);
}

QImage dashedOutline(const QImage& picture, const QRectF& rect) {
    QImage out = canvas(picture.width(), picture.height());
    if (out.isNull()) return picture;
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(0, 0, picture);
    QPen pen(QColor::fromRgbF(1, 0.76f, 0.29f), 6);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Dividing by the pen width gives dashes of 20 and gaps of 12 pixels; both divisors must
    // follow a change of width. Flat caps keep the dashes from growing into the gaps.
    pen.setDashPattern({20.0 / 6, 12.0 / 6});  // in pen widths
    pen.setDashOffset(0);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect);
    return out;
}

}  // namespace pictova::UIShots
