#pragma once
// Export: the finished picture written to a file the user names, as PNG,
// JPEG or a one-page PDF, at full size or reduced. The editor model makes the
// job; the window that asks the user writes it.

#include "platform/SavePanelRequest.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <optional>

namespace pictova {

struct CaptureDoc;

// What export asks the user about: the finished picture, flattened when the
// job is made (edits made while the panel is up don't reach the file), and the
// save panel's request offering PNG, JPEG or PDF at 100, 75, 50 or 25 %.
struct ExportJob {
    QImage picture;
    SavePanel::Request request;

    // The job for a flattened picture of the document `doc`.
    static ExportJob of(const QImage& picture, const CaptureDoc& doc);
    // The job for `doc` on its working picture `base` (with the cuts applied)
    // and the pixellated copy of it, flattened now; nothing when the picture
    // can't be flattened.
    static std::optional<ExportJob> flatten(const QImage& base, const CaptureDoc& doc,
                                            const std::optional<QImage>& pixelated);
    // A message for the user, as EditorModel::tell() takes it.
    struct Message {
        QString text;
        QString symbol;
    };
    // Writes the job's picture where the user answered, at the size chosen
    // (full size when the choice is out of range), in the format the file
    // name's extension names; says whether it was saved.
    static Message writeExport(const QImage& picture, const SavePanel::Answer& answer);
    // A one-page PDF whose page is the picture's size, one pixel per point.
    static std::optional<QByteArray> pdf(const QImage& picture);
    // "100%  (1201 × 801)" and the like, one per export scale.
    static QStringList sizeTitles(QSize picture);
    static const QList<double>& exportScales();
    // The file's bytes: `picture` scaled by `scale` (below 1 only), encoded by
    // the path's extension in any case: JPEG for jpg and jpeg, PDF for pdf,
    // PNG for anything else. Nothing when it can't be encoded.
    static std::optional<QByteArray> exportData(const QImage& picture, double scale, const QString& path);
};

}  // namespace pictova
