/*
 * Keeps a text field as tall as its wrapped text, within the line limits, and turns Return into a
 * signal. A change of text or of size leads to fit(), which counts the lines with shownLines(),
 * converts them with heightFor() and sets a fixed height. The size hints use the same conversion,
 * so layouts and the field agree.
 */
#include "assistant/RequestField.h"

#include "assistant/PanelLook.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace pictova {

namespace {

constexpr int kPadV = 4, kPadH = 6;

}  // namespace

RequestField::RequestField(QWidget* parent) : QPlainTextEdit(parent) {
    setFont(PanelLook::bodyFont());
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The space around the text comes from the style sheet's padding, which heightFor() counts; a
    // document margin would add height that it doesn't know of.
    document()->setDocumentMargin(0);
    const QPalette pal = palette();
    setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 6px; padding: %2px %3px;"
                                 " background: %4; }"
                                 "QPlainTextEdit:focus { border: 1px solid %5; }")
                      .arg(pal.color(QPalette::Mid).name())
                      .arg(kPadV)
                      .arg(kPadH)
                      .arg(pal.color(QPalette::Base).name(), pal.color(QPalette::Highlight).name()));
    connect(this, &QPlainTextEdit::textChanged, this, &RequestField::fit);
    setFixedHeight(heightFor(minLines));
}

int RequestField::shownLines() const {
    // Lay the text out at the viewport's width, as it shows.
    const double width = std::max(1, viewport()->width());
    const QFontMetricsF metrics(font());
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int inBlock = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width must be set before the next createLine(), which goes on where this line
            // ended.
            line.setLineWidth(width);
            ++inBlock;
        }
        layout.endLayout();
        // An empty paragraph still takes up a line. Paragraphs that wrap to 1 and 4 lines make 5,
        // which the clamp below brings to 4.
        lines += std::max(1, inBlock);
    }
    return std::clamp(lines, minLines, maxLines);
}

int RequestField::heightFor(int lines) const {
    const QFontMetricsF metrics(font());
    // With a line spacing of 17.5 and a frame width of 1, two lines need 35 + 8 + 2 + 2 = 47.
    return int(std::ceil(lines * metrics.lineSpacing())) + 2 * kPadV + 2 * frameWidth() + 2;
}

void RequestField::fit() {
    const int height = heightFor(shownLines());
    // Setting the height causes a resize, which calls fit() again; the comparison ends that loop
    // once the height is right.
    if (height != this->height()) setFixedHeight(height);
}

QSize RequestField::sizeHint() const { return QSize(200, heightFor(shownLines())); }

QSize RequestField::minimumSizeHint() const { return QSize(60, heightFor(minLines)); }

void RequestField::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Ctrl+Return submits too, as only Shift and Alt are tested. Repeats of a held key are
    // swallowed, so they add no new lines either.
    if (enter && !(event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))) {
        event->accept();
        // A held key repeats presses; only a fresh press submits.
        if (!event->isAutoRepeat()) Q_EMIT submitted();
        return;
    }
    if (enter) {
        // Inserted by hand to start a new paragraph; for Shift+Return the base class would put a
        // line separator inside the present one.
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void RequestField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    fit();
}

}  // namespace pictova
