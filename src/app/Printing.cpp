#include "app/Printing.h"

#include "core/CaptureFiles.h"
#include "core/Library.h"
#include "platform/Files.h"
#include "platform/widgets/HUD.h"
#include "platform/widgets/SavePanel.h"

#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

#include <memory>

namespace pictova::Printing {

namespace {

QByteArray pointsText(double v) {
    QByteArray t = QByteArray::number(v, 'f', 4);
    while (t.endsWith('0')) t.chop(1);
    if (t.endsWith('.')) t.chop(1);
    return t;
}

// The PDF writer keeps page sizes in whole points. Each page was painted
// against the bottom of its rounded page, so the exact box is the rounded one
// cut to the picture; the new box is written over the old one in place,
// padded with blanks, so that every offset in the file stays valid. A file
// laid out otherwise than expected keeps its rounded boxes.
void setExactMediaBoxes(QByteArray& data, const QList<QSizeF>& sizes) {
    static const QByteArray key = "/MediaBox [";
    QList<std::pair<qsizetype, qsizetype>> spans;  // inside the brackets
    for (qsizetype at = data.indexOf(key); at >= 0; at = data.indexOf(key, at)) {
        const qsizetype begin = at + key.size();
        const qsizetype end = data.indexOf(']', begin);
        if (end < 0) return;
        spans.append({begin, end});
        at = end;
    }
    if (spans.size() != sizes.size()) return;
    QList<QByteArray> boxes;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        QByteArray box = "0 0 " + pointsText(sizes[i].width()) + ' ' + pointsText(sizes[i].height());
        const qsizetype room = spans[i].second - spans[i].first;
        if (box.size() > room) return;
        boxes.append(box.leftJustified(room, ' '));
    }
    for (qsizetype i = 0; i < sizes.size(); ++i) data.replace(spans[i].first, boxes[i].size(), boxes[i]);
}

QPageSize pageSize(const QSizeF& points) {
    return QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch);
}

std::optional<QString> askForFile(const QString& proposed) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    QFileDialog dialog(nullptr, QStringLiteral("Export as PDF"), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PDF documents (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(proposed);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

}  // namespace

std::optional<QByteArray> pdf(const QList<QImage>& pictures, double pointsPerPixel) {
    if (pictures.isEmpty() || !(pointsPerPixel > 0)) return std::nullopt;
    for (const QImage& picture : pictures)
        if (picture.isNull()) return std::nullopt;

    QByteArray data;
    QList<QSizeF> sizes;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Pictova"));
        writer.setResolution(72);  // one unit of the painter is one point
        auto sizeOf = [&](const QImage& picture) {
            return QSizeF(picture.width() * pointsPerPixel, picture.height() * pointsPerPixel);
        };
        writer.setPageSize(pageSize(sizeOf(pictures.first())));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        QPainter painter;
        if (!painter.begin(&writer)) return std::nullopt;
        painter.setRenderHint(QPainter::LosslessImageRendering);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (qsizetype i = 0; i < pictures.size(); ++i) {
            const QSizeF size = sizeOf(pictures[i]);
            if (i > 0) {
                writer.setPageSize(pageSize(size));
                writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
                if (!writer.newPage()) return std::nullopt;
            }
            const double rounded = writer.pageLayout().fullRectPoints().height();
            painter.drawImage(QRectF(QPointF(0, rounded - size.height()), size), pictures[i]);
            sizes.append(size);
        }
        if (!painter.end()) return std::nullopt;
    }
    setExactMediaBoxes(data, sizes);
    return data;
}

QRectF placement(const QSizeF& size, const QSizeF& firstSize, const QRectF& sheet) {
    if (size.isEmpty() || firstSize.isEmpty() || sheet.isEmpty()) return {};
    const double inner = std::min(firstSize.width() / size.width(), firstSize.height() / size.height());
    const QSizeF fitted = size * inner;
    const QPointF inBox((firstSize.width() - fitted.width()) / 2, (firstSize.height() - fitted.height()) / 2);
    const double outer = std::min(sheet.width() / firstSize.width(), sheet.height() / firstSize.height());
    const QPointF boxOrigin(sheet.x() + (sheet.width() - firstSize.width() * outer) / 2,
                            sheet.y() + (sheet.height() - firstSize.height() * outer) / 2);
    return QRectF(boxOrigin + inBox * outer, fitted * outer);
}

bool paint(const QList<QImage>& pictures, QPagedPaintDevice& device) {
    if (pictures.isEmpty()) return false;
    QPainter painter;
    if (!painter.begin(&device)) return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::LosslessImageRendering);
    const QSizeF first = pictures.first().size();
    // Only the pages asked for (the print dialog's "Pages from ... to"); all
    // when none are named. The sheets keep page 1's proportions either way.
    const QPageRanges ranges = device.pageRanges();
    bool started = false;
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        if (!ranges.isEmpty() && !ranges.contains(int(i + 1))) continue;
        if (started && !device.newPage()) break;
        started = true;
        const QRectF sheet(0, 0, device.width(), device.height());
        const QRectF place = placement(pictures[i].size(), first, sheet);
        if (!place.isEmpty()) painter.drawImage(place, pictures[i]);
    }
    return painter.end();
}

namespace {
Dialogs& dialogs() {
    static Dialogs stand;
    return stand;
}
}  // namespace

void setDialogs(Dialogs stand) { dialogs() = std::move(stand); }

void print(const QList<QImage>& pictures, QWidget* window, bool blocksWindow) {
    if (pictures.isEmpty()) return;
    if (dialogs().print) return dialogs().print(pictures, window, blocksWindow);
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto* dialog = new QPrintDialog(printer.get(), window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Print"));
    dialog->setMinMax(1, int(pictures.size()));
    QObject::connect(dialog, &QDialog::accepted, [printer, pictures] { paint(pictures, *printer); });
    if (window && blocksWindow) {
        dialog->open();
    } else {
        // Blocks no window while it is up; with a window, it is that window's
        // dialog and so stays above it.
        dialog->setWindowModality(Qt::NonModal);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    }
}

QString proposedName(const Library& library, const QList<QUuid>& ids) {
    if (ids.size() >= 2) return QStringLiteral("Pictova captures.pdf");
    std::optional<CaptureDoc> doc = ids.isEmpty() ? std::nullopt : library.doc(ids.first());
    if (!doc) return QStringLiteral("Pictova.pdf");
    return SavePanel::withExtension(CaptureFiles::exportName(*doc), QStringLiteral("pdf"));
}

void exportPDF(const QList<QUuid>& ids, const ExportSeams& seams) {
    Library& library = seams.library ? *seams.library : Library::shared();
    QList<QImage> pictures;
    for (const QUuid& id : ids)
        if (std::optional<QImage> finished = library.flattened(id)) pictures.append(*finished);
    if (pictures.isEmpty()) return;

    const QString proposed = proposedName(library, ids);
    const std::optional<QString> path = seams.chooseFile       ? seams.chooseFile(proposed)
                                       : dialogs().chooseFile ? dialogs().chooseFile(proposed)
                                                              : askForFile(proposed);
    if (!path || path->isEmpty()) return;

    auto message = seams.message ? seams.message : [](const QString& text, const QString& symbol, double seconds) {
        HUD::show(text, symbol, seconds);
    };
    const std::optional<QByteArray> data = pdf(pictures, standardPointsPerPixel);
    if (data && Files::writeAtomically(*path, *data))
        message(QStringLiteral("Saved ") + QFileInfo(*path).fileName(), QStringLiteral("checkmark.circle.fill"), 1.4);
    else
        message(QStringLiteral("Couldn't save the PDF"), QStringLiteral("exclamationmark.triangle.fill"), 1.4);
}

}  // namespace pictova::Printing
