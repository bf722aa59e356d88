/*
 * Shows one message panel at a time and takes it away by timer. show() drops the previous panel,
 * builds and places a new one, stores it in current() and starts the wait, after which the panel
 * is hidden or faded out through its window opacity. Timer callback and animation are both tied to
 * the panel, so deleting it ends them.
 */
#include "platform/widgets/HUD.h"

#include "platform/Fonts.h"
#include "platform/Symbols.h"
#include "platform/widgets/GrabHiding.h"
#include "platform/widgets/Material.h"
#include "platform/x11/Compositor.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>


namespace pictova::HUD {

namespace {

constexpr double kTextSize = 15;
constexpr double kSymbolSize = 18;
constexpr double kSpacing = 8;
constexpr double kInsetTop = 12, kInsetLeft = 16, kInsetBottom = 12, kInsetRight = 18;
constexpr double kRadius = 12;
const QColor kTint = QColor::fromRgbF(1, 0.76f, 0.29f);
const Material kMaterial{QColor(30, 30, 32, 224), QColor(255, 255, 255, 28)};

class Panel : public QWidget {
public:
    Panel(const QString& text, const QString& symbol)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                               Qt::X11BypassWindowManagerHint),
          text_(text),
          font_(Fonts::ui(kTextSize, QFont::DemiBold)),
          symbol_(Symbols::image(symbol, kSymbolSize, QFont::DemiBold, kTint, QColor(), devicePixelRatioF())) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setWindowTitle(QStringLiteral("Pictova"));

        const QFontMetricsF m(font_);
        textSize_ = QSizeF(std::ceil(m.horizontalAdvance(text_)), std::ceil(m.height()));
        symbolSize_ = symbol_.isNull() ? QSizeF(0, 0) : symbol_.deviceIndependentSize();
        const double contentHeight = std::max(textSize_.height(), symbolSize_.height());
        // A symbol 20 wide and 18 high with text 101 by 20 gives 16 + 20 + 8 + 101 + 18 = 163 by
        // 12 + 20 + 12 = 44. Without a symbol the spacing stays.
        setFixedSize(int(std::ceil(kInsetLeft + symbolSize_.width() + kSpacing + textSize_.width() + kInsetRight)),
                     int(std::ceil(kInsetTop + contentHeight + kInsetBottom)));
        // Without a compositor the window can't be translucent, so its corners are cut off with a
        // hard-edged mask.
        if (QGuiApplication::platformName() == QLatin1String("xcb") && !Compositor::running()) {
            QPainterPath outline;
            outline.addRoundedRect(QRectF(rect()), kRadius, kRadius);
            setMask(QRegion(outline.toFillPolygon().toPolygon()));
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintMaterial(p, QRectF(rect()), kRadius, kMaterial);

        const double contentHeight = height() - kInsetTop - kInsetBottom;
        double x = kInsetLeft;
        if (!symbol_.isNull()) {
            p.drawImage(QPointF(x, kInsetTop + (contentHeight - symbolSize_.height()) / 2), symbol_);
            x += symbolSize_.width();
        }
        x += kSpacing;
        p.setFont(font_);
        p.setPen(Qt::white);
        p.drawText(QRectF(x, kInsetTop + (contentHeight - textSize_.height()) / 2, textSize_.width() + 1,
                          textSize_.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
    }

private:
    QString text_;
    QFont font_;
    QImage symbol_;
    QSizeF textSize_;
    QSizeF symbolSize_;
};

// The QPointer turns null by itself when the panel is deleted.
QPointer<Panel>& current() {
    static QPointer<Panel> panel;
    return panel;
}

}  // namespace

QWidget* panel() { return current().data(); }

void show(const QString& text, const QString& symbol, double seconds) {
    if (QPointer<Panel>& old = current()) {
        old->hide();
        // Deleted later, since this may be called while the old panel is still handling an event.
        // `old` refers to the shared pointer, so clearing it clears current().
        old->deleteLater();
        old = nullptr;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty()) screen = QGuiApplication::screens().first();
    if (!screen) return;

    // Has to come before the panel is made, because its constructor measures the text in the font.
    Fonts::registerAll();
    auto* panel = new Panel(text, symbol);
    const QRect frame = screen->geometry();
    const int x = frame.x() + frame.width() / 2 - panel->width() / 2;
    // On a screen 1080 high at y 0, 0.18 * 1080 rounds to 194, so the bottom is at 886 and a panel
    // 44 high starts at 842.
    const int bottom = frame.y() + frame.height() - int(std::lround(0.18 * frame.height()));
    panel->move(x, bottom - panel->height());
    panel->setWindowOpacity(1);
    panel->show();
    current() = panel;

    // Infinite or NaN becomes 0, and the cap of one day, 86,400,000 ms, still fits the timer's
    // int.
    const double wait = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 86400.0) : 0.0;
    QTimer::singleShot(int(std::lround(wait * 1000)), panel, [panel] {
        // A replaced panel lives until its deferred deletion, so its timer can still fire.
        if (current() != panel) return;
        // Taken off the screen for a grab right now: it stays off.
        if (GrabHiding::isHidden(panel)) {
            GrabHiding::dismiss(panel);
            return;
        }
        if (!Compositor::running()) {  // nothing can fade here
            panel->hide();
            return;
        }
        auto* fade = new QPropertyAnimation(panel, "windowOpacity", panel);
        fade->setDuration(300);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        QObject::connect(fade, &QPropertyAnimation::finished, panel, [panel] {
            // The mark goes first: a grab begun during the fade would otherwise show the panel
            // again at its end.
            GrabHiding::dismiss(panel);
            panel->hide();
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

}  // namespace pictova::HUD
