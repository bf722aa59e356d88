#pragma once
// The pictures an editor works from: the captured picture as stored, the
// working picture the document's pipeline makes of it (mask, cuts,
// orientation, filter), and the pixellated copy behind blur marks; with the
// default line width and font size of marks, from the captured picture's size.

#include "model/CaptureDoc.h"

#include <QImage>
#include <QString>

#include <optional>

namespace pictova {

class Library;

class WorkingPicture {
public:
    // The pictures of `doc` made from `original` through `library`, which must
    // outlive it.
    WorkingPicture(const QImage& original, const CaptureDoc& doc, Library& library);

    // The captured picture as stored in the library; never changed.
    const QImage& original() const { return original_; }
    // The working picture: `original` with mask, cuts, orientation and filter.
    const QImage& base() const { return base_; }
    // The pipeline key `base` was made from.
    const QString& appliedKey() const { return appliedKey_; }
    // The pixellated copy of `base` behind blur marks, made on first use and
    // kept until `base` is rebuilt; nothing when it can't be made.
    std::optional<QImage> pixelated();

    // Rebuilds `base` when the pipeline key of `doc` is not the one it was
    // made from, and then forgets the pixellated copy; whether it did.
    bool update(const CaptureDoc& doc);

    // Default line width and font size of marks, from the captured picture's size.
    double baseLineWidth() const { return baseLineWidth_; }
    double baseFontSize() const { return baseFontSize_; }

private:
    Library* library_;
    QImage original_;
    QImage base_;
    QString appliedKey_;
    std::optional<QImage> pixelCache_;
    double baseLineWidth_ = 3;
    double baseFontSize_ = 18;
};

}  // namespace pictova
