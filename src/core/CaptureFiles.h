#pragma once
// The files of a capture in a library folder, read and written from any
// thread: its picture (ID.png), its record (ID.json), its thumbnail
// (ID-thumb.png) and its background masks (ID-mask-MASK.png). Everything here
// works on a folder and copies of documents, and holds no state but a count.
// Files are read only when they are plain files inside the folder.

#include "model/CaptureDoc.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pictova::CaptureFiles {

// The longer side of a thumbnail at most.
inline constexpr int kThumbSide = 480;
// The most pixels a thumbnail made from the files decodes of a picture.
inline constexpr qint64 kMaxThumbnailRead = qint64(2048) * 2048;
// The largest record that is read.
inline constexpr qint64 kMaxRecordBytes = qint64(64) << 20;

// Every readable record of the folder whose picture is there, newest first
// by creation date; one document per id. Records are read and decoded on
// every core. What an interrupted write of a capture's files left behind is
// removed first: only while no write into the folder is under way.
QList<CaptureDoc> readRecords(const QString& folder);
// The names of every entry of the folder that belongs to the capture.
QStringList entriesOf(const QString& folder, const QUuid& id);
// Moves every file of the capture to the Trash, or none of them: false when
// they could not all go.
bool moveToTrash(const QString& folder, const QUuid& id);

// The stored thumbnail (nothing when its file is not one of a thumbnail's
// size), the stored picture and mask.
std::optional<QImage> readThumbnail(const QString& folder, const QUuid& id);
std::optional<QImage> readBase(const QString& folder, const QUuid& id);
std::optional<QImage> readMask(const QString& folder, const CaptureDoc& doc);
// The captured picture with the mask, the cuts, the orientation and the
// colour filter applied; each step that can't work hands on its input.
QImage workingPicture(const CaptureDoc& doc, const QImage& original, const std::optional<QImage>& mask);
// The working picture of the stored picture; null when it can't be read.
QImage readWorking(const QString& folder, const CaptureDoc& doc, const std::optional<QImage>& mask);
// The thumbnail of a working picture.
std::optional<QImage> makeThumbnail(const QImage& working, const CaptureDoc& doc);
// The thumbnail of a stored document made from its files. The picture
// and its mask are decoded reduced to what the thumbnail shows of them,
// never more than kMaxThumbnailRead pixels, and the cuts, the mask and
// the marks that read the picture work at that scale.
std::optional<QImage> makeThumbnailFromFile(const QString& folder, const CaptureDoc& doc);
// How many thumbnails this process has made from stored pictures.
int thumbnailsMadeFromFiles();
// Whether two states of a document give the same thumbnail.
bool sameLook(const CaptureDoc& a, const CaptureDoc& b);

// What writing a capture's files came to.
struct Written {
    bool record = false;    // the record is on disk
    bool thumbFile = true;  // no thumbnail was to be written, or its file is on disk
    std::optional<QImage> thumb;
    bool ok() const { return record && thumbFile; }
};
// The one writer of a capture's files: the record, and with a working
// picture the thumbnail made from it.
Written writeFiles(const QString& folder, const CaptureDoc& doc, const QImage& working);
// The picture of a new capture, then writeFiles().
Written writeNew(const QString& folder, const CaptureDoc& doc, const QImage& picture);

// Dates are kept to whole seconds, as the record stores them, so that a
// document reads back from its record exactly as it was saved.
QDateTime wholeSeconds(const QDateTime& t);

// The export file name of a document (without folder).
QString exportName(const CaptureDoc& doc);
// Writes the finished picture of a document as exportName() into its own
// folder "Pictova-ID" of the private temporary folder, and gives the path.
std::optional<QString> writeExport(const CaptureDoc& doc, const QImage& finished);

}  // namespace pictova::CaptureFiles
