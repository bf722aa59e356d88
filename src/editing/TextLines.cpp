/*
 * Reads the text lines of the editor's picture and caches them in `lines_`, which both scan() and
 * ensure() fill. Both read a copy in the background and compare picture keys on return; scan()
 * drops an outdated result, whereas ensure() reads again because a caller is waiting.
 * replaceText() turns a line into two marks and removes it from the cache. grabText() goes another
 * way: it reads the flattened picture with its marks, directly on the calling thread.
 */
#include "editing/TextLines.h"

#include "editing/Background.h"
#include "core/Clipboard.h"
#include "editing/EditorModel.h"
#include "model/Marks.h"
#include "model/Renderer.h"
#include "model/Simplifier.h"
#include "reading/OCR.h"

#include <algorithm>

namespace pictova {

namespace {
const QString kEditTextTag = QStringLiteral("edit-text");
}  // namespace

TextLines::TextLines(EditorModel& model) : QObject(&model), model_(model) {}

QList<TextLine> TextLines::findLines(const QImage& picture) {
    QList<TextLine> lines;
    for (const OCR::Line& line : OCR::read(picture, true)) {
        if (line.box.isEmpty()) continue;
        // A line whose colours can't be measured is left out, never given defaults.
        const std::optional<Simplifier::Colors> colors = Simplifier::colors(picture, line.box);
        if (!colors) continue;
        // Only the ink has a fallback, opaque black.
        lines.append(TextLine{line.box, line.text, colors->ink.value_or(RGBA(0, 0, 0, 1)), colors->paper});
    }
    return lines;
}

void TextLines::setLines(const std::optional<QList<TextLine>>& lines) {
    if (lines_ == lines) return;
    lines_ = lines;
    Q_EMIT linesChanged();
}

void TextLines::scan() {
    if (lines_ || scanning_) return;
    scanning_ = true;

    const QImage picture = model_.base();
    const QString key = model_.picture().appliedKey();
    Background::run(this, [picture] { return findLines(picture); },
                    [this, key](QList<TextLine> lines) {
                        // Cleared before the key is compared, so that a later scan() can start
                        // even when this result is dropped.
                        scanning_ = false;
                        // Lines of a picture that has been rebuilt since would be in
                        // the wrong place; the next use reads the new picture.
                        if (model_.picture().appliedKey() == key) setLines(lines);
                        model_.notify();
                    });
}

void TextLines::ensure(std::function<void(const QList<TextLine>&)> done) {
    if (lines_) {
        if (done) done(*lines_);
        return;
    }
    // `scanning_` is not consulted, so this reading can run beside a scan. Whichever finishes
    // second with equal lines changes nothing, since setLines() ignores an equal list.
    const QImage picture = model_.base();
    const QString key = model_.picture().appliedKey();
    Background::run(this, [picture] { return findLines(picture); },
                    [this, key, done = std::move(done)](QList<TextLine> lines) mutable {
                        // The lambda is mutable so that `done` can be moved on into the next
                        // attempt rather than copied.
                        if (model_.picture().appliedKey() != key) {
                            // Read from a picture that is gone: read the present one.
                            ensure(std::move(done));
                            return;
                        }
                        setLines(lines);
                        if (done) done(lines);
                    });
}

QUuid TextLines::replaceText(const TextLine& line) {
    const QRectF r = line.rect;
    const double h = r.height();

    // The cover reaches past the line on every side by 12% of its height, at least 2 pixels: 4.8
    // for a height of 40, but 2 rather than 1.2 for a height of 10.
    const double g = std::max(2.0, 0.12 * h);
    Annotation cover = Marks::filledBox(Annotation::Kind::rect, r.adjusted(-g, -g, g, g), line.paper);
    cover.tag = kEditTextTag;

    const double fs = std::max(8.0, 0.92 * h);
    Annotation label =
        Marks::text(QPointF(r.left(), r.top() - 0.18 * fs), QPointF(0, 0), line.text, fs, line.ink, false);
    label.tag = kEditTextTag;

    model_.retypeLine(cover, label);

    // The same line can't be retyped twice.
    if (lines_) {
        QList<TextLine> left = *lines_;
        left.removeIf([&r](const TextLine& l) { return sameRect(l.rect, r); });
        setLines(left);
    }

    // Comes after retypeLine(), so that the label is handed to the model before its id is
    // selected.
    model_.select(label.id);
    return label.id;
}

void TextLines::grabText() {
    const std::optional<QImage> flat = Renderer::flatten(model_.base(), model_.doc(), model_.pixelated(), true);
    // Without a flattened picture it ends silently; the "No text found" message is only for a
    // picture that was read.
    if (!flat) return;
    const QString text = OCR::recognize(*flat, false);
    if (text.isEmpty()) {
        model_.tell(QStringLiteral("No text found"), QStringLiteral("text.magnifyingglass"), 1.4);
        return;
    }
    Clipboard::copyText(text);
    model_.tell(QStringLiteral("Text copied"), QStringLiteral("text.viewfinder"), 1.4);
}

}  // namespace pictova
