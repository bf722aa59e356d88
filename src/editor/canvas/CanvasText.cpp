// Typing a text mark in place: a borderless field laid over the mark, styled
// like it, following the magnification and the scroll position (it is a child
// of the canvas). Return, Escape, loss of focus and the next press commit.

#include "editor/canvas/CanvasView.h"

#include "model/Renderer.h"
#include "platform/Fonts.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>

#include <cmath>

namespace pictova {

namespace {

QString css(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

QFont fieldFont(double pixelSize) {
    QFont font(Fonts::uiFamily());
    // Qt accepts only pixel sizes above zero, so a tiny mark at low magnification still gets 1.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace

std::optional<QUuid> CanvasView::editingId() const { return editingId_; }

// Lays a field over the mark and opens the editing gesture. An unknown id returns before an open
// field is touched; otherwise that field is committed first, so at most one is open. Typing stays
// in the field until commitText hands it to the model.
void CanvasView::beginEditing(const QUuid& id, const QString& stepName) {
    const int i = indexOf(id);
    if (i < 0) return;
    commitText();
    const Annotation& mark = model_.doc().annotations[i];

    auto* field = new QLineEdit(this);
    field->setText(mark.text);
    field->setFrame(false);
    field->setPlaceholderText(QStringLiteral("Type here"));
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QColor ink, paper;
    if (mark.filled) {
        // A filled mark uses its colour as the paper, so the ink turns black on light colours and
        // white on others.
        ink = mark.color.luminance() > 0.6 ? QColor(0, 0, 0) : QColor(255, 255, 255);
        paper = mark.color.toQColor();
    } else {
        ink = mark.color.toQColor();
        paper = QColor::fromRgbF(1, 1, 1, 0.85f);
    }
    field->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: %2; border: none; "
                                        "padding: 0px; margin: 0px; }")
                             .arg(css(paper), css(ink)));
    const double fs = mark.fontSize;
    // Kept in picture pixels, so it survives a change of magnification. At font size 20, text 50
    // wide gets the minimum of 160, and text 200 wide gets 240.
    fieldWidth_ = std::max(Renderer::textBounds(mark).width() + 2 * fs, 8 * fs);
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, &CanvasView::widenTextField);

    // Both members must be set before the layout call, which returns at once if either is missing.
    editingId_ = id;
    field_ = field;
    layoutTextField();
    field->show();
    update();
    field->setFocus(Qt::OtherFocusReason);

    model_.beginGesture(EditorModel::Gesture::editText, stepName);
}

void CanvasView::layoutTextField() {
    if (!field_ || !editingId_) return;
    const int i = indexOf(*editingId_);
    if (i < 0) return;
    const Annotation& mark = model_.doc().annotations[i];
    const double fs = mark.fontSize;
    // Filled marks have their text set in from the edge: at font size 20 the field starts 9
    // picture pixels in and is 27 high.
    const double pad = mark.filled ? 0.45 * fs : 0;
    const QRectF frame(mark.start + QPointF(pad, pad), QSizeF(fieldWidth_, 1.35 * fs));
    field_->setFont(fieldFont(fs * magnification_));
    field_->setGeometry(toView(frame).toRect());
}

// The field's font is already magnified, so the measured width is divided back to picture pixels:
// 300 at magnification 2 is 150, and font size 20 makes that 190. The field only grows, never
// shrinks, while typing.
void CanvasView::widenTextField() {
    if (!field_ || !editingId_) return;
    const int i = indexOf(*editingId_);
    const double fs = i >= 0 ? model_.doc().annotations[i].fontSize : 40;
    const double measured = QFontMetricsF(field_->font()).horizontalAdvance(field_->text()) / magnification_;
    const double wanted = measured + 2 * fs;
    if (wanted <= fieldWidth_) return;
    fieldWidth_ = wanted;
    layoutTextField();
}

void CanvasView::commitText() {
    if (!editingId_) return;
    const QUuid id = *editingId_;
    QLineEdit* field = field_;
    // Cleared before the field is hidden, because hiding it can take its focus away and lead back
    // here; a second call then finds nothing to commit.
    editingId_.reset();
    field_ = nullptr;
    const QString text = field ? field->text().trimmed() : QString();
    if (field) {
        field->removeEventFilter(this);
        field->disconnect(this);
        field->hide();
        // Deleted later, since this can run inside the field's own key or focus event.
        field->deleteLater();
    }

    model_.commitText(id, text);
    setFocus(Qt::OtherFocusReason);
}

bool CanvasView::eventFilter(QObject* watched, QEvent* event) {
    if (field_ && watched == field_) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // The key is consumed here, so Escape only ends the typing and doesn't go on to the
            // canvas, where it would also clear the selection and change the tool.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                commitText();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // The field's context menu and a switch to another window keep it open.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) commitText();
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace pictova
