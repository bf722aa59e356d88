/*
 * Derives the working picture from the original and rebuilds it only when the document's pipeline
 * key changes. The pixellated copy is made lazily from the working picture and must be dropped
 * with it, or blur marks would show the old content.
 */
#include "editing/WorkingPicture.h"

#include "core/Library.h"
#include "model/Renderer.h"

#include <algorithm>

namespace pictova {

WorkingPicture::WorkingPicture(const QImage& original, const CaptureDoc& doc, Library& library)
    : library_(&library), original_(original) {
    if (!original_.isNull() && original_.format() != QImage::Format_RGBA8888_Premultiplied)
        original_ = original_.convertToFormat(QImage::Format_RGBA8888_Premultiplied);

    appliedKey_ = doc.pipelineKey();
    base_ = library_->working(doc, original_);

    const double maxSide = std::max(original_.width(), original_.height());
    // A longest side of 2600 gives a line width of 10, and a font size of 65 that is capped at 64.
    baseLineWidth_ = std::max(3.0, std::min(12.0, maxSide / 260));
    baseFontSize_ = std::max(18.0, std::min(64.0, maxSide / 40));
}

bool WorkingPicture::update(const CaptureDoc& doc) {
    const QString key = doc.pipelineKey();
    if (key == appliedKey_) return false;
    appliedKey_ = key;
    base_ = library_->working(doc, original_);
    pixelCache_.reset();
    return true;
}

std::optional<QImage> WorkingPicture::pixelated() {
    if (pixelCache_) return pixelCache_;
    // When it can't be made the cache stays empty and the next use tries again.
    std::optional<QImage> made = Renderer::pixelated(base_);
    if (made) pixelCache_ = made;
    return made;
}

}  // namespace pictova
