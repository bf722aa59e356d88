// The lines of text of the working picture: reading them, retyping one of
// them, and copying all text of the finished picture.

#include "editing/EditorModel.h"
#include "model/Marks.h"

#include "editing/Background.h"
#include "editing/Clipboard.h"
#include "model/Renderer.h"
#include "model/Simplifier.h"
#include "platform/ocr/OCR.h"

#include <algorithm>

namespace pictova {

namespace {
const QString kEditTextTag = QStringLiteral("edit-text");
}  // namespace

QList<EditorModel::TextLine> EditorModel::findLines(const QImage& picture) {
    QList<TextLine> lines;
    for (const OCR::Line& line : OCR::read(picture, true)) {
        if (line.box.isEmpty()) continue;
        // A line whose colours can't be measured is left out, never given defaults.
        const std::optional<Simplifier::Colors> colors = Simplifier::colors(picture, line.box);
        if (!colors) continue;
        lines.append(TextLine{line.box, line.text, colors->ink.value_or(RGBA(0, 0, 0, 1)), colors->paper});
    }
    return lines;
}

void EditorModel::scanTextLines() {
    if (textLines_ || scanningLines_) return;
    scanningLines_ = true;

    const QImage picture = base_;
    const QString key = appliedKey_;
    Background::run(this, [picture] { return findLines(picture); },
                    [this, key](QList<TextLine> lines) {
                        scanningLines_ = false;
                        // Lines of a picture that has been rebuilt since would be in
                        // the wrong place; the next use reads the new picture.
                        if (appliedKey_ == key) setTextLines(lines);
                        notify();
                    });
}

void EditorModel::ensureTextLines(std::function<void(const QList<TextLine>&)> done) {
    if (textLines_) {
        if (done) done(*textLines_);
        return;
    }
    const QImage picture = base_;
    const QString key = appliedKey_;
    Background::run(this, [picture] { return findLines(picture); },
                    [this, key, done = std::move(done)](QList<TextLine> lines) mutable {
                        if (appliedKey_ != key) {
                            // Read from a picture that is gone: read the present one.
                            ensureTextLines(std::move(done));
                            return;
                        }
                        setTextLines(lines);
                        if (done) done(lines);
                    });
}

QUuid EditorModel::replaceText(const TextLine& line) {
    const QRectF r = line.rect;
    const double h = r.height();

    const double g = std::max(2.0, 0.12 * h);
    Annotation cover = Marks::filledBox(Annotation::Kind::rect, r.adjusted(-g, -g, g, g), line.paper);
    cover.tag = kEditTextTag;

    const double fs = std::max(8.0, 0.92 * h);
    Annotation label =
        Marks::text(QPointF(r.left(), r.top() - 0.18 * fs), QPointF(0, 0), line.text, fs, line.ink, false);
    label.tag = kEditTextTag;

    checkpoint(QStringLiteral("Edit Text"));
    doc_.annotations.append(cover);
    doc_.annotations.append(label);
    changed();

    // The same line can't be retyped twice.
    if (textLines_) {
        QList<TextLine> left = *textLines_;
        left.removeIf([&r](const TextLine& l) { return sameRect(l.rect, r); });
        setTextLines(left);
    }

    select(label.id);
    return label.id;
}

void EditorModel::grabText() {
    const std::optional<QImage> flat = Renderer::flatten(base_, doc_, pixelated(), true);
    if (!flat) return;
    const QString text = OCR::recognize(*flat, false);
    if (text.isEmpty()) {
        tell(QStringLiteral("No text found"), QStringLiteral("text.magnifyingglass"), 1.4);
        return;
    }
    Clipboard::copyText(text);
    tell(QStringLiteral("Text copied"), QStringLiteral("text.viewfinder"), 1.4);
}

}  // namespace pictova
