/*
 * Shows the state of one editor as text, with two zoom buttons beside it. The constructor builds
 * the row and ties signals of the model, its view state and its text lines to sync(), which
 * rewrites the labels from current values. The wording comes from static functions that depend
 * only on their arguments. The buttons just call the functions handed in; a new zoom figure
 * arrives through zoomChanged.
 */
#include "editor/bars/StatusBar.h"

#include "editing/EditorModel.h"
#include "editing/TextLines.h"
#include "editor/canvas/CanvasGeometry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <cmath>

namespace pictova {

StatusBar::StatusBar(EditorModel& model, std::function<void()> zoomFit, std::function<void()> zoomActual,
                     QWidget* parent)
    : QWidget(parent), model_(model) {
    setFixedHeight(26);
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);
    QPalette pal = palette();
    QColor secondary = pal.color(QPalette::WindowText);
    secondary.setAlphaF(0.6f);
    pal.setColor(QPalette::WindowText, secondary);
    // WindowText colours the labels and ButtonText the tool buttons, so both need the fainter ink.
    pal.setColor(QPalette::ButtonText, secondary);
    setPalette(pal);

    auto label = [this] {
        auto* l = new QLabel(this);
        // Without this QLabel guesses the format, and an application name containing tags would be
        // rendered as rich text.
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    size_ = label();
    source_ = label();
    hint_ = label();
    zoom_ = label();
    // A fixed width keeps the buttons beside it still while the figure goes from "50%" to "100%".
    zoom_->setFixedWidth(44);
    zoom_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto button = [this](const QString& title, std::function<void()> action) {
        auto* b = new QToolButton(this);
        b->setText(title);
        b->setAutoRaise(true);
        // A click leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [action] {
            // An empty function is allowed and makes the button do nothing; calling it unchecked
            // would throw.
            if (action) action();
        });
        return b;
    };

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(12);
    row->addWidget(size_);
    row->addWidget(source_);
    // The two equal stretches share the spare width, so the hint sits midway between its
    // neighbours, not at the exact centre of the bar.
    row->addStretch(1);
    row->addWidget(hint_);
    row->addStretch(1);
    row->addWidget(button(QStringLiteral("Fit"), std::move(zoomFit)));
    row->addWidget(button(QStringLiteral("100%"), std::move(zoomActual)));
    row->addWidget(zoom_);

    for (auto signal : {&EditorModel::docChanged, &EditorModel::toolChanged})
        connect(&model_, signal, this, &StatusBar::sync);
    for (auto signal : {&EditorViewState::zoomChanged, &EditorViewState::cutVerticalChanged})
        connect(&model_.view(), signal, this, &StatusBar::sync);
    connect(&model_.textLines(), &TextLines::linesChanged, this, &StatusBar::sync);
    // Signals report only later changes, so the first texts are set here.
    sync();
}

QString StatusBar::hint(Tool tool, bool cutVertical, bool textLinesKnown) {
    switch (tool) {
    case Tool::select: return QStringLiteral("Click to select · drag to move · Backspace to delete");
    case Tool::arrow:
    case Tool::line: return QStringLiteral("Drag · Shift snaps to 45°");
    case Tool::rect:
    case Tool::ellipse:
    case Tool::highlight:
    case Tool::blur:
    case Tool::spotlight:
    case Tool::magnify: return QStringLiteral("Drag · Shift for a square");
    case Tool::pen: return QStringLiteral("Draw freely");
    case Tool::text:
    case Tool::callout: return QStringLiteral("Click to add text · Return to finish");
    case Tool::step: return QStringLiteral("Click to place the next number");
    case Tool::stamp: return QStringLiteral("Click to drop a stamp · drag to size it");
    case Tool::crop: return QStringLiteral("Drag the area to keep");
    case Tool::cutout:
        return cutVertical ? QStringLiteral("Drag across the columns to remove")
                           : QStringLiteral("Drag across the rows to remove");
    case Tool::eyedropper: return QStringLiteral("Click to pick a color for the next marks");
    case Tool::fill: return QStringLiteral("Click an area to fill it with the current color");
    case Tool::eraser: return QStringLiteral("Drag to erase to transparency");
    case Tool::movePixels: return QStringLiteral("Drag to pick an area, then drag it where it should go");
    case Tool::editText:
        return textLinesKnown ? QStringLiteral("Click any text in the picture to retype it")
                              : QStringLiteral("Reading the text in the picture…");
    }
    // Reached only by a value outside the cases above; with no default label, compilers can warn
    // about a tool that lacks a hint.
    return QString();
}

QString StatusBar::sizeText(QSizeF canvas) {
    // Cuts off the fraction, so 1279.9 gives "1279". NaN and infinity become "0", because
    // converting them to an integer is undefined.
    auto whole = [](double v) { return std::isfinite(v) ? QString::number(qint64(std::trunc(v))) : QStringLiteral("0"); };
    return whole(canvas.width()) + QStringLiteral(" × ") + whole(canvas.height()) + QStringLiteral(" px");
}

QString StatusBar::zoomText(double zoom) {
    // Rounds where sizeText() cuts off: 0.125 is 12.5 percent and shows as "13%".
    const double percent = std::isfinite(zoom) ? std::round(zoom * 100) : 0;
    return QString::number(qint64(percent)) + QLatin1Char('%');
}

void StatusBar::sync() {
    const CaptureDoc& doc = model_.doc();
    size_->setText(sizeText(CanvasGeometry::canvasRect(doc).size()));
    source_->setVisible(!doc.app.isEmpty());
    source_->setText(QStringLiteral("From ") + doc.app);
    // Text counts as known once a result exists, even if that result holds no lines.
    hint_->setText(hint(model_.tool(), model_.view().cutVertical(), model_.textLines().lines().has_value()));
    zoom_->setText(zoomText(model_.view().zoom()));
}

}  // namespace pictova
