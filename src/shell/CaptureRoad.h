#pragma once
// The texts and file names of the road a finished capture takes: pure
// functions, so that the delegate's handling reads as the steps it takes.

#include "model/CaptureDoc.h"

#include <QSize>
#include <QString>

#include <optional>

namespace pictova::CaptureRoad {

// Whether the capture was checked for private details.
enum class PrivacyCheck { off, done, couldNotRun };

// The message shown when neither the editor nor the thumbnail follows:
// "Captured" or "Captured and copied", the picture's size for a scrolling
// capture, how many private details were hidden (or that the check could not
// run) and the name of the saved copy.
QString summary(bool copied, const QString& kind, QSize pictureSize, PrivacyCheck check, int hidden,
                const std::optional<QString>& savedName);

// The part of a message that says the check for private details could not
// run (" · " included).
QString uncheckedNote();

// The name of a saved copy: "Pictova", the creation time as
// "yyyy-MM-dd 'at' HH.mm.ss", the display name (each "/" as "-", at most 60
// characters), " <number>" from 2 on, and ".jpg" for the format "jpg" or
// ".png" for any other. Whole characters are dropped from the end of the
// display name until the name fits in 255 bytes.
QString copyName(const CaptureDoc& doc, const QString& format, int number = 1);

// The lines of grabbed text: pieces between line feeds that are not empty.
int lineCount(const QString& text);

}  // namespace pictova::CaptureRoad
