#pragma once
// Finds the subject of a picture (the thing in front) against its background.
//
// Colour-model graph cut (OpenCV GrabCut) on a downscaled copy, seeded with a
// thin band along the picture's border as certain background. Works for a
// subject that stands out from a plain, gradient or busy background and
// does not run off the picture's edges.

#include <QImage>

#include <optional>

namespace pictova::SubjectDetector {

// A Format_Grayscale8 mask of the picture's size: 255 for the subject, 0 for
// the background, values between along the edge. Nothing when the picture
// shows no subject that differs from its border.
std::optional<QImage> foregroundMask(const QImage& picture);

}  // namespace pictova::SubjectDetector
