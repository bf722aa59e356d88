#pragma once
// Finished pictures on paper and in PDF files: one page per picture, each page
// the picture's pixel size times a scale in points.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class QPagedPaintDevice;
class QWidget;

namespace pictova {

class Library;

namespace Printing {

// The scale of printed and exported pages.
inline constexpr double standardPointsPerPixel = 0.5;

// A PDF with one page per picture, in order; each page measures the picture's
// pixel size times `pointsPerPixel` points exactly and holds the picture
// stretched to it, stored without loss. Nothing for an empty list, a null
// picture or a scale that isn't positive.
std::optional<QByteArray> pdf(const QList<QImage>& pictures, double pointsPerPixel);

// Where picture `size` lands on a sheet whose printable area is `sheet`: every
// picture is first fitted into a box of the first picture's size, then that
// box is fitted to the sheet, both centred with the aspect ratio kept.
QRectF placement(const QSizeF& size, const QSizeF& firstSize, const QRectF& sheet);

// Paints one sheet per picture on `device`, which must be ready for painting
// (its first page open); when the device names page ranges, only the
// pictures of those pages (counted from 1). False when painting could not
// start.
bool paint(const QList<QImage>& pictures, QPagedPaintDevice& device);

// Asks for a printer with the print dialog and prints one sheet per picture.
// With a window the dialog stays above it, and is modal to it unless
// `blocksWindow` is false; without one it is a window of its own that blocks
// no other. Either way print() returns at once.
// Nothing happens for an empty list or a cancelled dialog.
void print(const QList<QImage>& pictures, QWidget* window, bool blocksWindow = true);
// Stand-ins for the dialogs, so that tests never block: the print dialog
// with its printer (given what print() was given), and the file chooser of
// exportPDF when its seams name none. Empty members are the real dialogs.
struct Dialogs {
    std::function<void(const QList<QImage>& pictures, QWidget* window, bool blocksWindow)> print;
    std::function<std::optional<QString>(const QString& proposedName)> chooseFile;
};
void setDialogs(Dialogs dialogs);

// The file name proposed when exporting these documents: the export name of
// a single document with ".pdf", "Pictova.pdf" when that one is gone, and
// "Pictova captures.pdf" for two or more.
QString proposedName(const Library& library, const QList<QUuid>& ids);

struct ExportSeams {
    Library* library = nullptr;  // the shared library when empty
    // Asks where to write; nothing on Cancel. The file dialog when empty.
    std::function<std::optional<QString>(const QString& proposedName)> chooseFile;
    // The transient message; the HUD when empty.
    std::function<void(const QString& text, const QString& symbol, double seconds)> message;
};

// Writes the finished pictures of these documents, in order, as one PDF in a
// file the user chooses. Documents that are gone or can't be flattened are
// left out; with none left no dialog opens. A written file is announced with
// "Saved " and its name, a file that could not be written with a message too.
void exportPDF(const QList<QUuid>& ids, const ExportSeams& seams = {});

}  // namespace Printing
}  // namespace pictova
