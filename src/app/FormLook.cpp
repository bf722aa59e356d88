/*
 * Builds the parts of a form from plain Qt widgets, with the softer colours blended from the
 * palette's window and text colours. Section keeps its rows in a list and lays the whole card out
 * anew in relayout() whenever that list or a row's hidden mark changes. Stepper sends button
 * clicks through setValue(), which clamps, updates the display and then signals. Switch reads the
 * palette at each paint, while a Section's card fixes its colours when it is made.
 */
#include "app/FormLook.h"

#include "platform/Fonts.h"
#include "platform/Symbols.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace pictova::FormLook {

namespace {
// Blends in a straight line from a (t = 0) to b (t = 1); the result is opaque, whatever the alpha
// of either.
QColor mixed(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}
}  // namespace

QFont bodyFont() { return Fonts::ui(13); }
QFont captionFont() { return Fonts::ui(11); }

QFont monoFont() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Replaces the size that came with the system font, so only its family and style carry over.
    f.setPixelSize(13);
    return f;
}

QColor secondaryText(const QPalette& palette) {
    // Black text on a white window gives 1 - 0.62 = 0.38 per channel, a grey of about 97 out of
    // 255.
    return mixed(palette.color(QPalette::Window), palette.color(QPalette::WindowText), 0.62);
}

// Holds the symbol at single and double density, so Qt can choose the sharper one for the screen.
// The icon is empty when neither could be drawn.
QIcon symbolIcon(const QString& name, int points, const QColor& colour) {
    QIcon icon;
    for (double ratio : {1.0, 2.0}) {
        QImage img = Symbols::image(name, points, QFont::Normal, colour, QColor(), ratio);
        if (img.isNull()) continue;
        // Without the ratio, a 32-pixel image meant for a double-density screen would count as 32
        // wide instead of 16.
        img.setDevicePixelRatio(ratio);
        icon.addPixmap(QPixmap::fromImage(img));
    }
    return icon;
}

QLabel* symbolLabel(const QString& name, int points, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(symbolIcon(name, points, colour).pixmap(points, points));
    // Leaves 2 on either side of the centred symbol: a symbol of 16 gets a label 20 wide.
    label->setFixedWidth(points + 4);
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("symbol", name);
    return label;
}

QLabel* captionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Shows any markup in the text as typed; by default a label would guess and might render it.
    label->setTextFormat(Qt::PlainText);
    label->setFont(captionFont());
    label->setWordWrap(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, secondaryText(pal));
    label->setPalette(pal);
    return label;
}

// Qt takes a single "&" as the mark of a shortcut letter: "Copy & Paste" must be passed as "Copy
// && Paste". The text comes by value, so the caller's string is untouched.
QString buttonTitle(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

QPushButton* linkButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(buttonTitle(title), parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(bodyFont());
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: palette(link); text-align: right; }"
                                         "QPushButton:hover { text-decoration: underline; }"));
    return button;
}

QPushButton* symbolButton(const QString& symbol, const QString& toolTip, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    // The colour is drawn into the icon here and doesn't follow a later palette change.
    button->setIcon(symbolIcon(symbol, 16, secondaryText(button->palette())));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(24, 24);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 5px; }"
                                         "QPushButton:hover { background: palette(midlight); }"));
    return button;
}

QString tildePath(const QString& path, QString home) {
    while (home.size() > 1 && home.endsWith(QLatin1Char('/'))) home.chop(1);
    // An empty or root home would match every absolute path, so nothing is shortened.
    if (home.isEmpty() || home == QLatin1String("/")) return path;
    if (path == home) return QStringLiteral("~");
    // The slash keeps "/home/me2/a" whole when home is "/home/me"; "/home/me/a" becomes "~/a".
    if (path.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(home.size());
    return path;
}

// The row becomes the parent of the control and deletes it with itself; the control must not be
// null.
QWidget* row(const QString& text, QWidget* control, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* label = new QLabel(text, w);
    label->setTextFormat(Qt::PlainText);
    label->setFont(bodyFont());
    layout->addWidget(label);
    layout->addStretch(1);
    control->setParent(w);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return w;
}

// Switch

Switch::Switch(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    // The base class does the toggling by mouse and keyboard; this class only changes the look and
    // the area that reacts.
    setCheckable(true);
    setText(text);
    setFont(bodyFont());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
}

QSize Switch::sizeHint() const {
    const QFontMetrics fm(font());
    // The 60 covers the 36 of the track and the 10 between it and the text, with 14 to spare.
    return QSize(fm.horizontalAdvance(text()) + 60, std::max(24, fm.height() + 6));
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    // The track sits at the right edge: at a width of 200 it runs from 164 to 200, and the text
    // ends at 154.
    const QRectF track(width() - 36.0, (height() - 20.0) / 2, 36, 20);
    const QRectF textRect(0, 0, track.left() - 10, height());
    p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.setFont(font());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());

    const QColor on = pal.color(QPalette::Highlight);
    const QColor off = mixed(pal.color(QPalette::Window), pal.color(QPalette::WindowText), 0.22);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? on : off);
    p.drawRoundedRect(track, 10, 10);
    // Keeps the 16-wide knob 2 away from the end it rests at: it starts at 18 of the track's 36
    // when on, at 2 when off.
    const double knobX = isChecked() ? track.right() - 18 : track.left() + 2;
    // A faint copy half a pixel lower makes the shadow, so it has to be painted before the white
    // knob.
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(knobX, track.top() + 2.5, 16, 16));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(knobX, track.top() + 2, 16, 16));
    if (hasFocus()) {
        p.setPen(QPen(on, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-2, -2, 2, 2), 12, 12);
    }
}

// Stepper

Stepper::Stepper(int minimum, int maximum, std::function<QString(int)> format, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), value_(minimum), format_(std::move(format)) {
    // The value starts at the minimum, and sync() below already calls the format function, so an
    // empty one would throw here.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(bodyFont());
    layout->addWidget(label_);
    layout->addStretch(1);
    auto make = [this](const QString& text, int step) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setFixedSize(26, 22);
        // Holding the button repeats the click, and the value keeps stepping until its limit
        // disables the button.
        b->setAutoRepeat(true);
        connect(b, &QToolButton::clicked, this, [this, step] { setValue(value_ + step); });
        return b;
    };
    down_ = make(QStringLiteral("\u2212"), -1);
    up_ = make(QStringLiteral("+"), 1);
    down_->setToolTip(QStringLiteral("Less"));
    up_->setToolTip(QStringLiteral("More"));
    auto* pair = new QHBoxLayout();
    pair->setSpacing(0);
    pair->addWidget(down_);
    pair->addWidget(up_);
    layout->addLayout(pair);
    // Shows the first value without emitting valueChanged.
    sync();
}

void Stepper::setValue(int value) {
    // With limits 1 and 10, a step up from 10 asks for 11, is clamped to 10 and emits nothing. The
    // minimum must not exceed the maximum.
    value = std::clamp(value, minimum_, maximum_);
    if (value == value_) {
        sync();
        return;
    }
    value_ = value;
    // Comes before the signal, so that a receiver finds the label and buttons already up to date.
    sync();
    Q_EMIT valueChanged(value_);
}

void Stepper::sync() {
    label_->setText(format_(value_));
    down_->setEnabled(value_ > minimum_);
    up_->setEnabled(value_ < maximum_);
}

// Section

Section::Section(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    header_ = new QLabel(title, this);
    header_->setTextFormat(Qt::PlainText);
    header_->setFont(Fonts::ui(13, QFont::DemiBold));
    header_->setContentsMargins(4, 0, 0, 0);
    header_->setVisible(!title.isEmpty());
    layout->addWidget(header_);
    card_ = new QFrame(this);
    // The style sheet selects by object name because QLabel is a QFrame too: a plain QFrame rule
    // would draw a border around the labels in the rows.
    card_->setObjectName(QStringLiteral("formCard"));
    const QPalette& pal = palette();
    card_->setStyleSheet(QStringLiteral("QFrame#formCard { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                        "QFrame#formHairline { background: %2; border: none; }")
                             .arg(pal.color(QPalette::Base).name(),
                                  mixed(pal.color(QPalette::Window), pal.color(QPalette::WindowText), 0.14).name()));
    cardLayout_ = new QVBoxLayout(card_);
    cardLayout_->setContentsMargins(12, 4, 12, 4);
    cardLayout_->setSpacing(0);
    layout->addWidget(card_);
}

void Section::addRow(QWidget* row) {
    // The parent comes first: relayout() shows the row, and a widget without a parent would open
    // as a window of its own.
    row->setParent(card_);
    rows_.append(row);
    relayout();
}

void Section::setRowVisible(QWidget* row, bool visible) {
    // The wish is kept as a property since isVisible() is also false while the window isn't shown.
    // A row never marked reads as not hidden.
    if (row->property("formRowHidden").toBool() == !visible) return;
    row->setProperty("formRowHidden", !visible);
    relayout();
}

void Section::removeRows(int first) {
    // Later, since the row may hold the button whose click removes it.
    while (rows_.size() > first) {
        QWidget* row = rows_.takeLast();
        // The row lives until the event loop deletes it, so it is hidden at once to leave the card
        // without delay.
        row->hide();
        row->deleteLater();
    }
    relayout();
}

void Section::setFooter(const QString& text) {
    if (!footer_) {
        footer_ = captionLabel(text, this);
        footer_->setContentsMargins(4, 0, 4, 0);
        // Added after the card, so the footer stands below it.
        layout()->addWidget(footer_);
    }
    footer_->setText(text);
}

void Section::relayout() {
    // Rows with hairlines between them; hidden rows take no line.
    while (QLayoutItem* item = cardLayout_->takeAt(0)) {
        // Only hairlines are deleted with their item. A row sits in a holder layout, and deleting
        // that leaves the row alive, since the card owns it.
        if (QWidget* w = item->widget(); w && w->objectName() == QLatin1String("formHairline")) delete w;
        delete item;
    }
    // Stays true until a visible row is placed, so no line comes above the first: with the middle
    // of three rows hidden, the card shows row, line, row.
    bool first = true;
    for (QWidget* row : rows_) {
        row->setVisible(!row->property("formRowHidden").toBool());
        if (row->property("formRowHidden").toBool()) continue;
        if (!first) {
            auto* line = new QFrame(card_);
            line->setObjectName(QStringLiteral("formHairline"));
            line->setFixedHeight(1);
            cardLayout_->addWidget(line);
        }
        first = false;
        auto* holder = new QVBoxLayout();
        holder->setContentsMargins(0, 7, 0, 7);
        holder->addWidget(row);
        cardLayout_->addLayout(holder);
    }
    // With no visible row the whole card goes, rather than leaving an empty frame.
    card_->setVisible(!first);
}

}  // namespace pictova::FormLook
