/*
 * Draws the recording panel from custom-painted widgets and keeps it matched to a recorder. The
 * recorder's two change signals both lead to sync(), which rereads the whole state, passes it to
 * the status area, updates the pause and undo buttons and refits the window. A button click only
 * calls the recorder; the panel changes when the recorder signals back. The status area measures
 * its text when it receives new state, and its size hint and painting both reuse that width, so
 * the three must stay in agreement.
 */
#include "capture/StepPanelView.h"

#include "capture/PanelSymbol.h"

#include "platform/Fonts.h"
#include "platform/widgets/Material.h"
#include "platform/x11/Compositor.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pictova {

namespace {

constexpr double kRadius = 12;
constexpr double kDot = 10;
constexpr double kGap = 12;          // between the items of the row
constexpr double kLineGap = 2;
// Caps the caption line only; the headline is measured in full.
constexpr double kCaptionWidth = 260;
constexpr double kThumbWidth = 34, kThumbHeight = 24, kThumbGap = 3, kThumbRadius = 3;
constexpr int kShownThumbs = 4;
const Material kMaterial{QColor(30, 30, 33, 236), QColor(255, 255, 255, 30)};
const QColor kPrimary(255, 255, 255, 235);
const QColor kSecondary(235, 235, 245, 153);
const QColor kRecording(255, 59, 48, 230);
const QColor kPaused(255, 149, 0);
const QColor kAccent(10, 132, 255);

QFont headlineFont() { return Fonts::ui(13, QFont::DemiBold); }
QFont captionFont() { return Fonts::ui(11); }
QFont buttonFont(bool prominent) { return Fonts::ui(12.5, prominent ? QFont::DemiBold : QFont::Medium); }

}  // namespace

// The dot, the two lines of text and the thumbnails.
class StepPanelView::Status : public QWidget {
public:
    explicit Status(QWidget* parent) : QWidget(parent) {
        // Presses pass through to the panel behind, so a drag can also start on the text or the
        // thumbnails.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void set(bool paused, const QList<StepRecorder::Step>& steps) {
        paused_ = paused;
        title_ = headline(paused);
        line_ = statusLine(steps);
        thumbs_.clear();
        // Takes the newest steps, oldest of them first: with 7 steps the loop runs over indexes 3
        // to 6, with 2 steps the negative start is raised to 0. A step without a thumbnail shows
        // its full picture instead, scaled down when painted.
        for (qsizetype i = std::max<qsizetype>(0, steps.size() - kShownThumbs); i < steps.size(); ++i)
            thumbs_.append(steps.at(i).thumbnail.isNull() ? steps.at(i).image : steps.at(i).thumbnail);
        const QFontMetricsF head(headlineFont()), cap(captionFont());
        // Rounded up to whole pixels. A caption 400 wide counts as 260 here, and paintEvent()
        // shortens it with an ellipsis to fit.
        textWidth_ = std::ceil(std::max(head.horizontalAdvance(title_),
                                        std::min(cap.horizontalAdvance(line_), kCaptionWidth)));
        // Tells the layout that the size hint has changed; sync() relies on this when it activates
        // the layout straight afterwards.
        updateGeometry();
        update();
    }

    QSize sizeHint() const override {
        const QFontMetricsF head(headlineFont()), cap(captionFont());
        double width = kDot + kGap + textWidth_;
        // There is one gap fewer than there are thumbnails: four of them add 12 + 4 * 34 + 3 * 3 =
        // 157 pixels.
        if (!thumbs_.isEmpty())
            width += kGap + thumbs_.size() * kThumbWidth + (thumbs_.size() - 1) * kThumbGap;
        const double height = std::max(head.height() + kLineGap + cap.height(), kThumbHeight);
        return QSize(int(std::ceil(width)), int(std::ceil(height)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        const double mid = height() / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(paused_ ? kPaused : kRecording);
        p.drawEllipse(QRectF(0, mid - kDot / 2, kDot, kDot));

        const QFont head = headlineFont(), cap = captionFont();
        const QFontMetricsF hm(head), cm(cap);
        const double textHeight = hm.height() + kLineGap + cm.height();
        const double x = kDot + kGap;
        // The two lines are centred as one block, so they stay level with the dot and the
        // thumbnails.
        double y = mid - textHeight / 2;
        p.setFont(head);
        p.setPen(kPrimary);
        // The extra pixel of width leaves room for rounding at the right edge.
        p.drawText(QRectF(x, y, textWidth_ + 1, hm.height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
        y += hm.height() + kLineGap;
        p.setFont(cap);
        p.setPen(kSecondary);
        p.drawText(QRectF(x, y, textWidth_ + 1, cm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   cm.elidedText(line_, Qt::ElideRight, std::min(textWidth_, kCaptionWidth)));

        double tx = x + textWidth_ + kGap;
        for (const QImage& thumb : thumbs_) {
            const QRectF box(tx, mid - kThumbHeight / 2, kThumbWidth, kThumbHeight);
            QPainterPath clip;
            clip.addRoundedRect(box, kThumbRadius, kThumbRadius);
            // The clip lasts only until restore(), so the outline drawn afterwards isn't cut by
            // it.
            p.save();
            p.setClipPath(clip);
            p.fillRect(box, QColor(255, 255, 255, 20));
            if (!thumb.isNull()) {
                // Fill the box, keeping the shape; the overflow is cut off.
                const QSizeF fill = QSizeF(thumb.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
                // Centres the enlarged picture on the box, so the overflow is equal on both sides.
                // A 1200 x 760 picture becomes about 37.9 x 24 and loses roughly 2 pixels left and
                // right of the 34 x 24 box.
                p.drawImage(QRectF(box.center() - QPointF(fill.width() / 2, fill.height() / 2), fill), thumb,
                            QRectF(thumb.rect()));
            }
            p.restore();
            p.setPen(QPen(QColor(255, 255, 255, 38), 1));
            p.setBrush(Qt::NoBrush);
            // The half-pixel inset puts the one-pixel stroke on whole pixels and keeps it inside
            // the box.
            p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kThumbRadius, kThumbRadius);
            p.setPen(Qt::NoPen);
            tx += kThumbWidth + kThumbGap;
        }
    }

private:
    bool paused_ = false;
    QString title_;
    QString line_;
    QList<QImage> thumbs_;
    double textWidth_ = 0;
};

namespace {

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedSize(1, 26); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(255, 255, 255, 40)); }
};

}  // namespace

// The string is a symbol name or a title depending on the look, so text() stays empty for a symbol
// button. With no focus policy, a click on the button leaves the keyboard focus where it was.
PanelButton::PanelButton(Look look, const QString& textOrSymbol, QWidget* parent)
    : QAbstractButton(parent), look_(look) {
    if (look == Look::symbol)
        symbol_ = textOrSymbol;
    else
        setText(textOrSymbol);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

void PanelButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    // A repaint is enough, because the size of a symbol button doesn't depend on its symbol.
    update();
}

QSize PanelButton::sizeHint() const {
    if (look_ == Look::symbol) return QSize(28, 26);
    const QFontMetricsF m(buttonFont(look_ == Look::prominent));
    // The title gets 12 pixels of room on each side; the height matches that of the symbol
    // buttons.
    return QSize(int(std::ceil(m.horizontalAdvance(text()) + 24)), 26);
}

void PanelButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void PanelButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void PanelButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool on = isEnabled();
    const bool down = isDown();
    // Stays invalid, meaning no background is drawn, for a symbol button that is idle or disabled.
    QColor fill;
    switch (look_) {
    case Look::symbol:
        if (on && (down || hovered_)) fill = QColor(255, 255, 255, down ? 46 : 26);
        break;
    case Look::bordered: fill = QColor(255, 255, 255, down ? 56 : hovered_ ? 41 : 28); break;
    // Pressed is tested before hovered, since the mouse is normally over a button while pressing
    // it.
    case Look::prominent: fill = down ? kAccent.darker(115) : hovered_ ? kAccent.lighter(110) : kAccent; break;
    }
    if (fill.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, 6, 6);
    }
    // A disabled button is dimmed through its ink; the prominent title is painted white
    // regardless.
    const QColor ink = on ? kPrimary : QColor(255, 255, 255, 64);
    if (look_ == Look::symbol) {
        const double side = 17;
        drawPanelSymbol(p, symbol_, QRectF(r.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                        QFont::Medium, ink);
        return;
    }
    p.setFont(buttonFont(look_ == Look::prominent));
    p.setPen(look_ == Look::prominent ? QColor(Qt::white) : ink);
    p.drawText(r, Qt::AlignCenter, text());
}

// The recorder may be null, and it may be destroyed before the panel: recorder_ then turns null by
// itself, which is why each button handler tests it before the call.
StepPanelView::StepPanelView(StepRecorder* recorder, QWidget* parent)
    : QWidget(parent), recorder_(recorder) {
    // Comes before any text is measured for the layout.
    Fonts::registerAll();
    // Window flags and attributes apply only to a floating panel; one with a parent remains an
    // ordinary child widget.
    if (!parent) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowTitle(QStringLiteral("Pictova"));
        // See-through corners need a running compositor. Without one the attribute stays off, and
        // sync() reads that to decide whether to cut the window to shape.
        if (Compositor::running()) setAttribute(Qt::WA_TranslucentBackground);
    }

    status_ = new Status(this);
    pause_ = new PanelButton(PanelButton::Look::symbol, QStringLiteral("pause.fill"), this);
    undo_ = new PanelButton(PanelButton::Look::symbol, QStringLiteral("arrow.uturn.backward"), this);
    undo_->setToolTip(QStringLiteral("Remove the last step"));
    cancel_ = new PanelButton(PanelButton::Look::bordered, QStringLiteral("Cancel"), this);
    done_ = new PanelButton(PanelButton::Look::prominent, QStringLiteral("Done"), this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(int(kGap));
    // Ties the panel's size to the layout's size hint, so it grows and shrinks with the status
    // area and can't be resized otherwise.
    row->setSizeConstraint(QLayout::SetFixedSize);
    row->addWidget(status_, 0, Qt::AlignVCenter);
    row->addWidget(new Divider(this), 0, Qt::AlignVCenter);
    row->addWidget(pause_, 0, Qt::AlignVCenter);
    row->addWidget(undo_, 0, Qt::AlignVCenter);
    row->addWidget(cancel_, 0, Qt::AlignVCenter);
    row->addWidget(done_, 0, Qt::AlignVCenter);

    // Only asks for the opposite state; the symbol and tooltip follow when pausedChanged reaches
    // sync().
    connect(pause_, &QAbstractButton::clicked, this, [this] {
        if (recorder_) recorder_->setPaused(!recorder_->paused());
    });
    connect(undo_, &QAbstractButton::clicked, this, [this] {
        if (recorder_) recorder_->undoLast();
    });
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        if (recorder_) recorder_->cancel();
    });
    connect(done_, &QAbstractButton::clicked, this, [this] {
        if (recorder_) recorder_->finish();
    });
    if (recorder_) {
        connect(recorder_, &StepRecorder::stepsChanged, this, &StepPanelView::sync);
        connect(recorder_, &StepRecorder::pausedChanged, this, &StepPanelView::sync);
    }
    // Fills the panel before it is first shown. The window isn't visible yet, so this call sizes
    // it without moving it.
    sync();
}

QString StepPanelView::headline(bool paused) {
    return paused ? QStringLiteral("Step Capture paused") : QStringLiteral("Recording steps");
}

// Two steps, the last captioned "Click here.", give "2 steps: Click here."; a single step uses the
// singular.
QString StepPanelView::statusLine(const QList<StepRecorder::Step>& steps) {
    if (steps.isEmpty()) return QStringLiteral("Click through your task");
    const qsizetype n = steps.size();
    return QString::number(n) + (n == 1 ? QStringLiteral(" step") : QStringLiteral(" steps")) +
           QStringLiteral(": ") + steps.last().caption;
}

// Safe to call at any time, as it works from the recorder's current state and not from what
// changed. Without a recorder it shows the recording headline and no steps.
void StepPanelView::sync() {
    const bool paused = recorder_ && recorder_->paused();
    const QList<StepRecorder::Step> steps = recorder_ ? recorder_->steps() : QList<StepRecorder::Step>{};
    status_->set(paused, steps);
    pause_->setSymbol(paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"));
    pause_->setToolTip(paused ? QStringLiteral("Resume") : QStringLiteral("Pause (clicks aren't recorded)"));
    undo_->setEnabled(!steps.isEmpty());

    // The buttons sit at the right end: keeping that end in place keeps them
    // under the mouse while the status and thumbnails change size.
    const int right = x() + width();
    // Like the right end, this is read before the resize, so the old position is still known when
    // the window moves.
    const int top = y();
    // Makes the layout take in the new size hints now. Left to a later event, the width used for
    // the move below could still be the old one.
    layout()->activate();
    adjustSize();
    // With the left edge at 500 and a width of 400 the right end is 900; if the panel grows to
    // 460, it moves to 440. A hidden or embedded panel keeps its position.
    if (isWindow() && isVisible()) move(right - width(), top);

    // Where nothing can be see-through the window takes the panel's shape.
    if (isWindow() && !testAttribute(Qt::WA_TranslucentBackground) &&
        QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Built anew on each sync, because the mask has to match the size just set.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
}

void StepPanelView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Uses the same radius as the window mask, so the painted corners and the cut ones agree.
    paintMaterial(p, QRectF(rect()), kRadius, kMaterial);
}

void StepPanelView::mousePressEvent(QMouseEvent* e) {
    // An embedded panel never records a grab point, so mouseMoveEvent() leaves it in place.
    if (e->button() == Qt::LeftButton && isWindow()) dragFrom_ = e->position().toPoint();
}

void StepPanelView::mouseMoveEvent(QMouseEvent* e) {
    // Pointer minus grab point gives the window's new top-left corner: grabbed at (20, 10) with
    // the pointer now at (600, 50), it goes to (580, 40).
    if (dragFrom_ && (e->buttons() & Qt::LeftButton)) move(e->globalPosition().toPoint() - *dragFrom_);
}

// The release of any button ends the drag.
void StepPanelView::mouseReleaseEvent(QMouseEvent*) { dragFrom_.reset(); }

}  // namespace pictova
