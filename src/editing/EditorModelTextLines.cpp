// Reading the lines of text of the working picture.

#include "editing/EditorModel.h"

#include "model/Simplifier.h"
#include "platform/OCR.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace pictova {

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
    // The watcher is the model's: a model that goes away drops the result.
    auto* watcher = new QFutureWatcher<QList<TextLine>>(this);
    connect(watcher, &QFutureWatcher<QList<TextLine>>::finished, this, [this, watcher, key] {
        watcher->deleteLater();
        scanningLines_ = false;
        // Lines of a picture that has been rebuilt since would be in the wrong place.
        if (appliedKey_ == key) setTextLines(watcher->result());
        notify();
    });
    watcher->setFuture(QtConcurrent::run([picture] { return findLines(picture); }));
}

}  // namespace pictova
