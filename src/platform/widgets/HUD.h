#pragma once
// A short message (a symbol and a text) shown near the bottom of the main
// screen and faded out: one at a time, never taking focus or clicks.

#include <QString>

class QWidget;

namespace pictova::HUD {

// Replaces any message on screen at once (without fading) by this one, which
// stays `seconds` and then fades out over 0.3 s. A symbol name that is not
// known shows the text alone. With no screen at all nothing is shown.
// Main thread only.
void show(const QString& text, const QString& symbol, double seconds);

// The panel of the message shown last, or null (it is kept after it fades).
QWidget* panel();

}  // namespace pictova::HUD
