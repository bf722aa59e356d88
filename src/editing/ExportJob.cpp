/*
 * Turns a document into a picture and a save request, and later turns that picture and the user's
 * answer into a file. Flattening comes first and yields a job; once the panel has answered,
 * writeExport() picks the scale, has the picture encoded by the path's extension and writes the
 * bytes. The list of scales ties the two halves together: the titles are built from it in order,
 * and the answer's size index points back into it.
 */
#include "editing/ExportJob.h"

#include "core/CaptureFiles.h"
#include "model/Renderer.h"
#include "platform/Files.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace pictova {

// The order matters: an answer's size index selects from this list, and the first entry, full
// size, is the fallback.
const QList<double>& ExportJob::exportScales() {
    static const QList<double> scales{1, 0.75, 0.5, 0.25};
    return scales;
}

QStringList ExportJob::sizeTitles(QSize picture) {
    QStringList titles;
    // Sizes are cut to whole pixels, not rounded: 1201 × 801 at 0.75 is 900.75 × 600.75 and reads
    // "75%  (900 × 600)".
    for (double s : exportScales())
        titles << QStringLiteral("%1%  (%2 × %3)")
                      .arg(int(s * 100))
                      .arg(int(picture.width() * s))
                      .arg(int(picture.height() * s));
    return titles;
}

std::optional<QByteArray> ExportJob::pdf(const QImage& picture) {
    if (picture.isNull()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    {
        // One picture pixel per point: a page of the picture's size, no margins.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one device unit is one point, so the picture's pixel sizes serve
        // directly as drawing coordinates.
        writer.setResolution(72);
        // Without the exact match, a picture close to a standard paper size could get that paper's
        // size instead.
        writer.setPageSize(QPageSize(QSizeF(picture.width(), picture.height()), QPageSize::Point, QString(),
                                     QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        QPainter painter;
        if (!painter.begin(&writer)) return std::nullopt;
        // Stored losslessly: a screenshot's text and edges must not smear.
        painter.setRenderHint(QPainter::LosslessImageRendering);
        painter.drawImage(QRectF(0, 0, picture.width(), picture.height()), picture);
        if (!painter.end()) return std::nullopt;
    }
    // The inner block has ended the painter and destroyed the writer by now, so the bytes are
    // complete.
    if (bytes.isEmpty()) return std::nullopt;
    return bytes;
}

std::optional<QByteArray> ExportJob::exportData(const QImage& picture, double scale, const QString& path) {
    QImage sized = picture;
    if (scale < 1) {
        // When scaling fails the picture goes out at full size.
        if (std::optional<QImage> smaller = Renderer::scaled(picture, scale)) sized = *smaller;
    }
    // Only the part after the last dot counts, in any case: "shot.JPG" becomes a JPEG,
    // "shot.pdf.png" a PNG.
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) return Renderer::jpeg(sized);
    if (extension == QLatin1String("pdf")) return pdf(sized);
    return Files::encodePng(sized);
}

ExportJob ExportJob::of(const QImage& picture, const CaptureDoc& doc) {
    ExportJob job;
    job.picture = picture;
    SavePanel::Request& request = job.request;
    request.title = QStringLiteral("Export");
    request.proposedName = CaptureFiles::exportName(doc);
    request.nameFilter = QStringLiteral("PNG, JPEG or PDF (*.png *.jpg *.jpeg *.pdf)");
    request.formats = {{QStringLiteral("PNG"), QStringLiteral("png")},
                       {QStringLiteral("JPEG"), QStringLiteral("jpg")},
                       {QStringLiteral("PDF"), QStringLiteral("pdf")}};
    request.sizeTitles = sizeTitles(picture.size());
    return job;
}

std::optional<ExportJob> ExportJob::flatten(const QImage& base, const CaptureDoc& doc,
                                            const std::optional<QImage>& pixelated) {
    const std::optional<QImage> flat = Renderer::flatten(base, doc, pixelated, true);
    if (!flat) return std::nullopt;
    return of(*flat, doc);
}

ExportJob::Message ExportJob::writeExport(const QImage& picture, const SavePanel::Answer& answer) {
    const QList<double>& scales = exportScales();
    // With four scales, an index of -1 or 4 falls back to full size.
    const double scale =
        answer.sizeIndex >= 0 && answer.sizeIndex < scales.size() ? scales[answer.sizeIndex] : scales.first();
    const QString name = QFileInfo(answer.path).fileName();
    const std::optional<QByteArray> data = exportData(picture, scale, answer.path);
    // The file is touched only once encoding has succeeded; a failure of either step gives the
    // same message below.
    if (data && Files::writeAtomically(answer.path, *data))
        return {QStringLiteral("Saved ") + name, QStringLiteral("checkmark.circle.fill")};
    return {QStringLiteral("Couldn't save ") + name, QStringLiteral("exclamationmark.triangle.fill")};
}

}  // namespace pictova
