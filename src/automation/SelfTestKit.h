#pragma once
// What the self-test's checks share: the run they belong to, the sample
// painters, the alpha probe, the picture writer and the log. Internal to the
// self-test (and its tests).

#include "model/CaptureDoc.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

class QObject;
class QPainter;

namespace pictova {

class Library;
class Settings;

namespace SelfTest {

// One run: where its pictures go and what the checks hand on to each other.
struct Run {
    QString folder;              // the output folder, as an absolute path
    QImage s1;                   // the tools sample, shared by several checks
    Library* library = nullptr;  // the run's own library
    Settings* settings = nullptr;  // the run's own settings
    CaptureDoc tools;            // the tools document, crop and frame effects included
    QSet<QUuid> cleanup;         // library captures to remove at the end

    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }
};

// Writes one log line as it stands (never read as a format).
void log(const QString& line);

// A transparent picture of the standard format, at least 1 x 1 pixel.
QImage canvas(int width, int height);

// The sample picture: a pale page of the hue with a darker header bar, six
// grey bars and the label in bold dark grey about three quarters of the way
// across and down. At least 1 x 1 pixel.
QImage sample(int width, int height, double hue, const QString& label);

// The alpha (0 to 255) of pixel (x, y); 0 outside the picture.
int alpha(const QImage& picture, int x, int y);

// Fills the rectangle with an opaque 0xRRGGBB colour, with rounded corners
// of `radius` (0: square).
void box(QPainter& p, const QRectF& rect, quint32 rgb, double radius);

// Text with the top-left corner of its line box at `topLeft`.
void text(QPainter& p, QPointF topLeft, const QString& line, const QFont& font, const QColor& color);

// The interface font at a pixel size and weight.
QFont font(double pixelSize, QFont::Weight weight = QFont::Normal);

// PNG data of the picture; nothing for a missing or null picture or a failed
// encoding.
std::optional<QByteArray> png(const std::optional<QImage>& picture);

// Writes the picture as PNG to `file`, replacing what is there. A picture
// that is missing or can't be encoded is logged as "SELFTEST failed: " and
// the file name; a write that fails is passed over without a word.
void write(const std::optional<QImage>& picture, const QString& file);

// Ends the current user action on `object`: the work it queued for the end of
// the event being handled runs now (an editing model then closes its undo
// step, so the next edit becomes a step of its own).
void endOfEvent(QObject* object);

// "true" or "false".
QString word(bool value);

// The checks, in the order they run.
void tools(Run& run);       // every mark kind, then crop and frame effects
void cutOut(Run& run);      // cut-out through the editing model and undo
void bgColor(Run& run);     // background mask by colour
void bgSubject(Run& run);   // background mask by subject
void bgPipeline(Run& run);  // the library's mask pipeline
void stamps(Run& run);      // the stamp catalogue
void styles(Run& run);      // tool styles and quick styles
void simplify(Run& run);    // simplify, both modes
void symbols(Run& run);     // the editor's symbols
void pixelTools(Run& run);  // pixel tools through the editing model
void templates(Run& run);   // every template
void scrolling(Run& run);   // scrolling-capture stitching
void privacy(Run& run);     // private information, masked text, recognition

// The pictures the checks paint.
QImage cardPicture();     // a blue card with a white box inside, on white
QImage ballPicture();     // an orange ball on a grey gradient
QImage projectPage();     // a project overview page with sidebar, header and two cards
QImage longPage();        // a 1200 x 4200 page for the scrolling capture
QImage accountPage();     // an account-settings page with private information

}  // namespace SelfTest
}  // namespace pictova
