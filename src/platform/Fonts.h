#pragma once
// The three font families every picture and window uses: Inter for text,
// Noto Color Emoji for emoji and Material Icons for symbols. They come from
// Debian packages; registering them once makes them available to Qt even
// where fontconfig was not told about them.

#include <QFont>
#include <QString>

namespace pictova::Fonts {

// Registers the font files with Qt. Safe to call more than once; the work
// happens on the first call. Needs a QGuiApplication.
void registerAll();

QString uiFamily();      // "Inter"
QString emojiFamily();   // "Noto Color Emoji"
QString symbolFamily();  // "Material Icons"

// Inter at a pixel size (rounded to a whole pixel, as Qt makes fonts) and
// weight, with the emoji font as a fallback. Text drawn into pictures at any
// size goes through the renderer, which scales for the fraction.
QFont ui(double pixelSize, QFont::Weight weight = QFont::Normal);

}  // namespace pictova::Fonts
