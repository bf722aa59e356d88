// Export: the finished picture written to a file the user names, as PNG,
// JPEG or a one-page PDF, at full size or reduced.

#include "editing/EditorModel.h"

#include "editing/ExportDialogs.h"
#include "editing/Library.h"
#include "model/Renderer.h"
#include "platform/Files.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>

namespace pictova {

const QList<double>& EditorModel::exportScales() {
    static const QList<double> scales{1, 0.75, 0.5, 0.25};
    return scales;
}

QStringList EditorModel::sizeTitles(QSize picture) {
    QStringList titles;
    for (double s : exportScales())
        titles << QStringLiteral("%1%  (%2 × %3)")
                      .arg(int(s * 100))
                      .arg(int(picture.width() * s))
                      .arg(int(picture.height() * s));
    return titles;
}

std::optional<QByteArray> EditorModel::pdf(const QImage& picture) {
    if (picture.isNull()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    {
        // One picture pixel per point: a page of the picture's size, no margins.
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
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
    if (bytes.isEmpty()) return std::nullopt;
    return bytes;
}

std::optional<QByteArray> EditorModel::exportData(const QImage& picture, double scale, const QString& path) {
    QImage sized = picture;
    if (scale < 1) {
        // When scaling fails the picture goes out at full size.
        if (std::optional<QImage> smaller = Renderer::scaled(picture, scale)) sized = *smaller;
    }
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) return Renderer::jpeg(sized);
    if (extension == QLatin1String("pdf")) return pdf(sized);
    return Files::encodePng(sized);
}

void EditorModel::exportPanel(QWidget* window) {
    Q_ASSERT_X(dialogs_, "EditorModel::exportPanel", "no dialogs to ask through were given");
    if (!dialogs_) {
        qWarning("Export needs the dialogs of the window that shows the document");
        return;
    }
    // Made once, before the panel opens: edits made meanwhile don't reach the file.
    const std::optional<QImage> flat = Renderer::flatten(base_, doc_, pixelated(), true);
    if (!flat) return;

    SavePanel::Request request;
    request.title = QStringLiteral("Export");
    request.proposedName = Library::exportName(doc_);
    request.nameFilter = QStringLiteral("PNG, JPEG or PDF (*.png *.jpg *.jpeg *.pdf)");
    request.formats = {{QStringLiteral("PNG"), QStringLiteral("png")},
                       {QStringLiteral("JPEG"), QStringLiteral("jpg")},
                       {QStringLiteral("PDF"), QStringLiteral("pdf")}};
    request.sizeTitles = sizeTitles(flat->size());

    const QImage picture = *flat;
    // The file is written even when the model is gone by the time the user
    // answers; the message then has no one left to announce it.
    QPointer<EditorModel> self(this);
    auto say = [self](const QString& text, const QString& symbol) {
        if (self) self->tell(text, symbol, 1.4);
    };
    dialogs_->askExportFile(request, window, [picture, say](std::optional<SavePanel::Answer> answer) {
        if (!answer || answer->path.isEmpty()) return;
        const QList<double>& scales = exportScales();
        const double scale = answer->sizeIndex >= 0 && answer->sizeIndex < scales.size()
                                 ? scales[answer->sizeIndex]
                                 : scales.first();
        const QString name = QFileInfo(answer->path).fileName();
        const std::optional<QByteArray> data = exportData(picture, scale, answer->path);
        if (data && Files::writeAtomically(answer->path, *data))
            say(QStringLiteral("Saved ") + name, QStringLiteral("checkmark.circle.fill"));
        else
            say(QStringLiteral("Couldn't save ") + name, QStringLiteral("exclamationmark.triangle.fill"));
    });
}

}  // namespace pictova
