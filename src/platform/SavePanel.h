#pragma once
// The save panel: asks where to write a file, with a row of its own under the
// file list for the file's format and size. Choosing a format only renames the
// proposed file; the caller decides what to write from the final name.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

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

// Shows the panel. With a window it is modal to that window and run() returns
// at once; without one it is modal to the application and run() returns after
// `done` has run. `done` runs exactly once, with nothing on Cancel. Main thread.
void run(const Request& request, QWidget* window, Done done);

// The name with its extension (after the last dot, when there is one) replaced
// by `extension`; a name without one gets it appended.
QString withExtension(const QString& name, const QString& extension);

}  // namespace pictova::SavePanel
