#pragma once
// What the save panel is asked and what it answers, as plain values, so that
// code without widgets can prepare a request and handle the answer.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pictova::SavePanel {

struct Format {
    QString title;      // "PNG"
    QString extension;  // "png", without the dot
};

struct Request {
    QString title;              // window title
    QString proposedName;       // file name shown at first
    QString nameFilter;         // files listed, e.g. "Pictures (*.png *.jpg)"
    QList<Format> formats;      // the "Format:" choices; the first is chosen at first
    QStringList sizeTitles;     // the "Size:" choices; the first is chosen at first
};

struct Answer {
    QString path;       // absolute path of the file to write
    int sizeIndex = 0;  // the size chosen, an index into sizeTitles
};

using Done = std::function<void(std::optional<Answer>)>;

// The name with its extension (after the last dot, when there is one) replaced
// by `extension`; a name without one gets it appended.
QString withExtension(const QString& name, const QString& extension);

}  // namespace pictova::SavePanel
