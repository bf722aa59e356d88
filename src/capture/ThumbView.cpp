/*
 * Shows a picture as a rounded card and turns mouse input on it into callbacks to the owner. The
 * constructor scales the picture down once; each paint then layers card, picture, outline and
 * finally the badge or the buttons. A press is only remembered: a move past the drag distance
 * turns it into a file drag, a release into a click. The hover flag and the shared copied state
 * together decide whether the buttons exist, for painting as well as for hit tests.
 */
#include "capture/ThumbView.h"

#include "capture/PanelSymbol.h"

#include "model/Shadow.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QUrl>

#include <cmath>

namespace pictova {

namespace {

constexpr double kRadius = 8;
constexpr double kButtonSize = 24;
constexpr double kButtonInset = 6;
constexpr double kButtonSpacing = 6;
constexpr double kButtonSymbol = 12;  // the symbol's square inside its 24-point circle
constexpr double kBadgeText = 12;
constexpr double kBadgeInsetX = 10, kBadgeInsetY = 5, kBadgeSpacing = 5;

QPainterPath rounded(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QString symbolOf(ThumbView::Button b) {
    switch (b) {
    case ThumbView::Button::close: return QStringLiteral("xmark");
    case ThumbView::Button::copy: return QStringLiteral("doc.on.doc");
    case ThumbView::Button::edit: return QStringLiteral("pencil");
    }
    return {};
}

}  // namespace

void ThumbState::setCopied(bool copied) {
    if (copied_ == copied) return;
    copied_ = copied;
    Q_EMIT copiedChanged(copied_);
}

ThumbView::ThumbView(const QImage& image, QSizeF size, ThumbState* state, QWidget* parent)
    : QWidget(parent), image_(image), size_(size), state_(state) {
    Fonts::registerAll();
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFixedSize(int(std::ceil(size.width() + 2 * kMargin)), int(std::ceil(size.height() + 2 * kMargin)));
    // The copied state also decides whether buttons are shown, so a change must repaint the view
    // for the badge to replace them.
    connect(state_, &ThumbState::copiedChanged, this, qOverload<>(&QWidget::update));

    // Shrink the picture once, with averaging, to what is drawn on screen.
    const double ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The target is in device pixels: a 2400 x 1200 picture shown at 240 x 120 with a ratio of 2
    // is stored at 480 x 240. Smaller pictures are kept as they are.
    const QSizeF fit = QSizeF(image.size()).scaled(size * ratio, Qt::KeepAspectRatio);
    if (!image.isNull() && fit.width() < image.width()) {
        // The lower limit of 1 keeps a very flat picture from rounding to nothing: 4000 x 2 fitted
        // into 240 x 160 would be 0.12 high. If scaling fails, the full-size picture stays in use.
        QImage scaled = image.scaled(QSize(std::max(1, int(std::lround(fit.width()))),
                                           std::max(1, int(std::lround(fit.height())))),
                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!scaled.isNull()) image_ = scaled;
    }
}

void ThumbView::setShadowed(bool shadowed) {
    shadowed_ = shadowed;
    update();
}

QRectF ThumbView::pictureRect() const { return QRectF(QPointF(kMargin, kMargin), size_); }

// Close sits at the left, Copy and Edit at the right. For a picture 240 wide the inset row runs
// from x 16 to 244, so Edit starts at 220 and Copy at 190, which leaves the 6-point gap between
// them.
QRectF ThumbView::buttonRect(Button b) const {
    const QRectF row = pictureRect().adjusted(kButtonInset, kButtonInset, -kButtonInset, -kButtonInset);
    const double top = row.top();
    switch (b) {
    case Button::close: return QRectF(row.left(), top, kButtonSize, kButtonSize);
    case Button::edit: return QRectF(row.right() - kButtonSize, top, kButtonSize, kButtonSize);
    case Button::copy:
        return QRectF(row.right() - 2 * kButtonSize - kButtonSpacing, top, kButtonSize, kButtonSize);
    }
    return {};
}

QString ThumbView::tooltip(Button b) {
    switch (b) {
    case Button::close: return QStringLiteral("Close");
    case Button::copy: return QStringLiteral("Copy");
    case Button::edit: return QStringLiteral("Edit");
    }
    return {};
}

// Must agree with the choice made at the end of paintEvent, or clicks would reach buttons that are
// not drawn.
bool ThumbView::buttonsShown() const { return inside_ && !state_->copied(); }

std::optional<ThumbView::Button> ThumbView::buttonAt(QPointF at) const {
    if (!buttonsShown()) return std::nullopt;
    for (Button b : {Button::close, Button::copy, Button::edit}) {
        const QRectF r = buttonRect(b);
        const QPointF d = at - r.center();
        // Compares squared distances with the circle's radius, so the corners of the button's
        // square do not count as a hit.
        if (d.x() * d.x() + d.y() * d.y() <= (kButtonSize / 2) * (kButtonSize / 2)) return b;
    }
    return std::nullopt;
}

// Repaints and tells the owner only on a real change, so repeated enter or leave events cause one
// call.
void ThumbView::setInside(bool inside) {
    if (inside_ == inside) return;
    inside_ = inside;
    update();
    if (hover) hover(inside);
}

void ThumbView::enterEvent(QEnterEvent*) { setInside(true); }
void ThumbView::leaveEvent(QEvent*) { setInside(false); }

void ThumbView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    pressAt_ = e->position().toPoint();
    // Stays empty when the press misses the buttons; that is what allows a drag later and makes
    // the release count as a click on the picture.
    pressedButton_ = buttonAt(e->position());
}

void ThumbView::mouseMoveEvent(QMouseEvent* e) {
    if (!pressAt_ || pressedButton_ || !(e->buttons() & Qt::LeftButton)) return;
    if ((e->position().toPoint() - *pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // Forgetting the press first means that neither further moves start a second drag nor a later
    // release opens the capture.
    pressAt_.reset();
    startDrag();
}

void ThumbView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !pressAt_) return;
    pressAt_.reset();
    // Both press fields are cleared before a callback runs, so the callback finds no press
    // pending.
    const std::optional<Button> pressed = std::exchange(pressedButton_, std::nullopt);
    if (pressed) {
        // Sliding off the button before letting go cancels the click. So does the badge appearing
        // meanwhile, since buttonAt then finds nothing.
        if (buttonAt(e->position()) != pressed) return;
        switch (*pressed) {
        case Button::close: if (close) close(); break;
        case Button::copy: if (copy) copy(); break;
        case Button::edit: if (open) open(); break;
        }
        return;
    }
    if (pictureRect().contains(e->position()) && open) open();
}

void ThumbView::startDrag() {
    auto* data = new QMimeData;
    // The owner is asked for the path only once a drag really starts. A path that is not a
    // readable file is dropped, and the drag goes on with empty data.
    const std::optional<QString> path = dragURL ? dragURL() : std::nullopt;
    if (path && QFileInfo(*path).isFile() && QFileInfo(*path).isReadable())
        data->setUrls({QUrl::fromLocalFile(*path)});
    auto* drag = new QDrag(this);
    // The drag object takes ownership of the data.
    drag->setMimeData(data);
    if (!image_.isNull()) {
        QImage icon = image_.scaled(QSize(120, 120), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        drag->setPixmap(QPixmap::fromImage(icon));
        drag->setHotSpot(QPoint(icon.width() / 2, icon.height() / 2));
    }
    drag->exec(Qt::CopyAction);
}

bool ThumbView::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        QString text;
        if (const auto b = buttonAt(help->pos()))
            text = tooltip(*b);
        else if (pictureRect().contains(help->pos()))
            text = QStringLiteral("Click to edit \u00B7 drag into any app");
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // Reporting the event as handled keeps the default tooltip handling in QWidget from
        // running as well.
        return true;
    }
    return QWidget::event(e);
}

void ThumbView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF frame = pictureRect();
    const QPainterPath shape = rounded(frame, kRadius);

    // The card and its shadow: black at 35 %, blur 8, 3 points down.
    const QColor paper = palette().color(QPalette::Window);
    if (shadowed_) {
        // Offset and blur are turned from points into device pixels: at a ratio of 2 the blur of 8
        // becomes 16. The alpha of 89 is 35 % of 255.
        const double ratio = devicePixelRatioF();
        Shadow::Params shadow;
        shadow.offset = QPointF(0, 3 * ratio);
        shadow.blur = 8 * ratio;
        shadow.color = QColor(0, 0, 0, 89);
        Shadow::paint(p, shadow, [&](QPainter& q) { q.fillPath(shape, paper); }, frame.adjusted(-1, -1, 1, 1));
    } else {
        p.fillPath(shape, paper);
    }

    // The picture, letter-boxed inside the card.
    p.save();
    p.setClipPath(shape);
    if (!image_.isNull()) {
        // This fit may also enlarge: a 100 x 50 picture in a 120 x 70 card is drawn at 120 x 60,
        // with 5 points of card showing above and below.
        const QSizeF fit = QSizeF(image_.size()).scaled(frame.size(), Qt::KeepAspectRatio);
        const QRectF at(frame.center() - QPointF(fit.width() / 2, fit.height() / 2), fit);
        p.drawImage(at, image_);
    }
    p.restore();

    // The outline, inside the card so that nothing of it is cut off.
    p.setPen(QPen(QColor(255, 255, 255, 230), 2));
    p.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its path, so insetting by 1 puts its outer edge on the
    // card's edge; the radius shrinks by 1 to keep the corners parallel.
    p.drawRoundedRect(frame.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);

    // The badge wins over the buttons and shows even when the mouse is elsewhere.
    if (state_->copied()) {
        paintCopied(p);
    } else if (inside_) {
        for (Button b : {Button::close, Button::copy, Button::edit}) paintButton(p, b);
    }
}

void ThumbView::paintButton(QPainter& p, Button b) const {
    const QRectF r = buttonRect(b);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 166));
    p.drawEllipse(r);
    const QRectF glyph(r.center() - QPointF(kButtonSymbol / 2, kButtonSymbol / 2),
                       QSizeF(kButtonSymbol, kButtonSymbol));
    drawPanelSymbol(p, symbolOf(b), glyph, QFont::Bold, Qt::white);
}

void ThumbView::paintCopied(QPainter& p) const {
    const QFont font = Fonts::ui(kBadgeText, QFont::DemiBold);
    const QFontMetricsF m(font);
    const QString text = QStringLiteral("Copied");
    const double symbol = kBadgeText + 2;
    const double textWidth = std::ceil(m.horizontalAdvance(text));
    const double height = std::max(symbol, std::ceil(m.height())) + 2 * kBadgeInsetY;
    // Inset, symbol, gap, text, inset: with text 40 wide this is 10 + 14 + 5 + 40 + 10 = 79.
    const double width = kBadgeInsetX + symbol + kBadgeSpacing + textWidth + kBadgeInsetX;
    const QPointF centre = pictureRect().center();
    const QRectF capsule(centre.x() - width / 2, centre.y() - height / 2, width, height);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 179));
    // A radius of half the height turns the short sides into full half circles.
    p.drawRoundedRect(capsule, height / 2, height / 2);
    const QRectF glyph(capsule.left() + kBadgeInsetX, capsule.center().y() - symbol / 2, symbol, symbol);
    drawPanelSymbol(p, QStringLiteral("checkmark.circle.fill"), glyph, QFont::DemiBold, Qt::white);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(glyph.right() + kBadgeSpacing, capsule.top(), textWidth + 1, capsule.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

}  // namespace pictova
