/*
 * Builds a frameless dark panel and keeps it in step with a scrolling session. Clicks go straight
 * to the session, and the widgets change when its changed() signal runs sync(), which reads the
 * state back, so the panel keeps no copy of its own. sync() also fits the height to the wrapped
 * status text, and the resize that follows cuts a new rounded mask. The session is held weakly, so
 * the panel may outlive it.
 */
#include "capture/ScrollPanelView.h"

#include "capture/ScrollingSession.h"
#include "platform/Fonts.h"
#include "platform/Symbols.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace pictova {

namespace {

const QColor kAmber = QColor::fromRgbF(1, 0.76f, 0.29f, 1);
const QColor kBackground(38, 38, 41);
const QColor kEdge(255, 255, 255, 28);
const QColor kPrimaryText(255, 255, 255, 235);
const QColor kSecondaryText(235, 235, 245, 153);
const QColor kWarning(255, 159, 10);
const QColor kAccent(10, 132, 255);

// The pixmap carries the ratio it was rendered for, so Qt lays it out in logical units: 36 pixels
// at ratio 2 take up 18.
QPixmap symbolPixmap(const QString& name, int points, const QColor& colour) {
    constexpr double ratio = 2;
    QPixmap pixmap = QPixmap::fromImage(Symbols::image(name, points, QFont::Normal, colour, QColor(), ratio));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// The disabled picture uses the same faded white as disabled button text in the panel's style
// sheet.
QIcon symbolIcon(const QString& name, int points) {
    QIcon icon;
    icon.addPixmap(symbolPixmap(name, points, kPrimaryText), QIcon::Normal);
    icon.addPixmap(symbolPixmap(name, points, QColor(255, 255, 255, 90)), QIcon::Disabled);
    return icon;
}

// Writes the alpha out as well, which QColor::name() leaves out by default; the opaque accent
// colours can use name().
QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

}  // namespace

ScrollPanelView::ScrollPanelView(ScrollingSession* session) : session_(session) {
    Fonts::registerAll();
    // The panel takes no keyboard focus, so typing stays with the window being captured. Bypassing
    // the window manager on X11 also means nothing else moves the panel, hence the mouse handlers
    // below.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedWidth(kWidth);
    setFont(Fonts::ui(13));

    // The dark scheme whatever the desktop's.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    pal.setColor(QPalette::WindowText, kPrimaryText);
    pal.setColor(QPalette::ButtonText, kPrimaryText);
    setPalette(pal);
    // The selectors depend on the object names "done" and "segments" and on the "segment" property
    // set further down; renaming one side alone loses the styling.
    setStyleSheet(QStringLiteral(
                      "QPushButton { color: %1; background: rgba(255,255,255,36); border: none;"
                      " border-radius: 6px; padding: 4px 12px; min-height: 18px; }"
                      "QPushButton:hover { background: rgba(255,255,255,52); }"
                      "QPushButton:pressed { background: rgba(255,255,255,24); }"
                      "QPushButton:disabled { color: rgba(255,255,255,90); }"
                      "QPushButton#done { background: %2; color: white; }"
                      "QPushButton#done:pressed { background: %3; }"
                      "QWidget#segments { background: rgba(255,255,255,20); border-radius: 7px; }"
                      "QPushButton[segment=\"true\"] { background: transparent; border-radius: 5px;"
                      " padding: 3px 8px; }"
                      "QPushButton[segment=\"true\"]:checked { background: rgba(255,255,255,56); }")
                      .arg(rgba(kPrimaryText), kAccent.name(), kAccent.darker(125).name()));

    // Widgets created below without a parent become children of the panel through this layout,
    // which settles their ownership.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(10);

    // Title row.
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* symbol = new QLabel;
    symbol->setPixmap(symbolPixmap(QStringLiteral("arrow.up.and.down.text.horizontal"), 18, kAmber));
    auto* title = new QLabel(QStringLiteral("Scrolling capture"));
    title->setFont(Fonts::ui(14, QFont::DemiBold));
    // Its own colour: the panel's style sheet keeps the panel's palette from
    // reaching the labels, which would otherwise draw dark on the dark panel.
    QPalette primary = title->palette();
    primary.setColor(QPalette::WindowText, kPrimaryText);
    title->setPalette(primary);
    size_ = new QLabel;
    QPalette secondary = size_->palette();
    secondary.setColor(QPalette::WindowText, kSecondaryText);
    size_->setPalette(secondary);
    size_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleRow->addWidget(symbol);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleRow->addWidget(size_);
    column->addLayout(titleRow);

    // Direction switch.
    auto* segments = new QWidget;
    segments->setObjectName(QStringLiteral("segments"));
    // Makes the plain QWidget paint the background that the style sheet gives it.
    segments->setAttribute(Qt::WA_StyledBackground);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(2, 2, 2, 2);
    segmentRow->setSpacing(2);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    auto segment = [&](const QString& text, const QString& symbolName) {
        auto* b = new QPushButton(symbolIcon(symbolName, 14), text);
        b->setProperty("segment", true);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        segmentRow->addWidget(b, 1);
        group->addButton(b);
        return b;
    };
    down_ = segment(QStringLiteral("Down"), QStringLiteral("arrow.down"));
    right_ = segment(QStringLiteral("Right"), QStringLiteral("arrow.right"));
    column->addWidget(segments);

    // Status line.
    message_ = new QLabel;
    message_->setWordWrap(true);
    // A vertical Minimum policy keeps the layout from squeezing the label below the height its
    // text asks for.
    message_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    column->addWidget(message_);

    // Buttons.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto_ = new QPushButton;
    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    done_ = new QPushButton(QStringLiteral("Done"));
    done_->setObjectName(QStringLiteral("done"));
    for (QPushButton* b : {auto_, cancel_, done_})
        b->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(auto_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(done_);
    column->addLayout(buttons);

    // Uses clicked, which only user action emits, not toggled: the setChecked calls in sync()
    // would otherwise call back into the session.
    connect(down_, &QPushButton::clicked, this, [this] {
        if (session_)
            session_->setHorizontal(false);
    });
    connect(right_, &QPushButton::clicked, this, [this] {
        if (session_)
            session_->setHorizontal(true);
    });
    connect(auto_, &QPushButton::clicked, this, [this] {
        if (session_)
            session_->toggleAuto();
    });
    // The argument tells the two endings apart: true for Cancel, false for Done.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (session_)
            session_->finish(true);
    });
    connect(done_, &QPushButton::clicked, this, [this] {
        if (session_)
            session_->finish(false);
    });
    if (session_)
        connect(session_, &ScrollingSession::changed, this, &ScrollPanelView::sync);
    // Fills the panel at once, since changed() only reports later changes. Nothing can be
    // connected to heightChanged yet, so this first resize goes unnoticed outside.
    sync();
}

QColor ScrollPanelView::warningColor() { return kWarning; }
QColor ScrollPanelView::secondaryColor() { return kSecondaryText; }

// Safe to call repeatedly: it reads everything afresh and emits heightChanged only when the height
// differs. Without a session the panel keeps what it last showed.
void ScrollPanelView::sync() {
    if (!session_)
        return;
    const ScrollingSession& s = *session_;
    size_->setVisible(s.height() >= 1);
    size_->setText(QStringLiteral("%1 × %2 px").arg(s.width()).arg(s.height()));
    // In an exclusive group the checked button ignores setChecked(false); it is checking the other
    // one that clears it. Both calls are therefore needed to switch either way.
    down_->setChecked(!s.horizontal());
    right_->setChecked(s.horizontal());
    // The direction can't be switched while auto-scroll runs.
    down_->setEnabled(!s.autoScroll());
    right_->setEnabled(!s.autoScroll());
    message_->setText(s.message());
    QPalette messagePalette = message_->palette();
    messagePalette.setColor(QPalette::WindowText, s.warning() ? kWarning : kSecondaryText);
    message_->setPalette(messagePalette);
    auto_->setText(s.autoScroll() ? QStringLiteral("Stop Auto-scroll") : QStringLiteral("Auto-scroll"));
    // A longer message wraps; the panel grows downwards, never wider.
    layout()->invalidate();
    // The layout answers -1 when none of its items has a height that depends on width, which the
    // test for h > 0 catches.
    const int h = heightForWidth(kWidth);
    const int before = height();
    if (h > 0 && h != before) {
        resize(kWidth, h);
        // The delta is signed: going from 120 to 138 emits 18, and going back emits -18.
        Q_EMIT heightChanged(h - before);
    }
    // Places the children now, even when the height stayed the same but a text changed its width.
    layout()->activate();
}

void ScrollPanelView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    // A mask works in whole pixels and cuts the corners off the window itself, so no translucent
    // window is needed. It depends on the size and is rebuilt at each resize.
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void ScrollPanelView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kEdge, 1));
    p.setBrush(kBackground);
    // The half-pixel inset centres the one-pixel pen on pixel middles, so the edge stays crisp and
    // inside the widget: at width 360 it runs from 0.5 to 359.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

void ScrollPanelView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragOffset_ = event->globalPosition().toPoint() - pos();
}

void ScrollPanelView::mouseMoveEvent(QMouseEvent* event) {
    if (dragOffset_)
        move(event->globalPosition().toPoint() - *dragOffset_);
}

// Releasing any button ends the drag; until the next left press, moves are ignored.
void ScrollPanelView::mouseReleaseEvent(QMouseEvent*) { dragOffset_.reset(); }

}  // namespace pictova
