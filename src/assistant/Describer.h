#pragma once
// Writes the alt text of a picture by fixed rules, for when no language model
// writes it: the window and application, a little of the recognised text
// with private details masked, and the labels the author added.

#include "core/AssistantTypes.h"

namespace pictova::Describer {

// One to three sentences, never empty, at most 300 characters (longer texts
// are cut to 297 characters and an ellipsis); begins with "Screenshot".
QString fallback(const PictureFacts& facts);

}  // namespace pictova::Describer
