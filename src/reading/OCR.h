#pragma once
// Text recognition of pictures. Recognition blocks the calling thread while
// the recognition threads do the work; callers that must stay responsive call
// it from a background task.
// Every box is in pixels of the picture that was read, origin at the top left.

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace pictova::OCR {

// One recognised character (sometimes a short cluster) of a line.
struct Glyph {
    qsizetype start = 0;   // UTF-16 offset in the line's text
    qsizetype length = 0;  // UTF-16 length
    QRectF box;
};

// One recognised word of a line.
struct Word {
    qsizetype start = 0;
    qsizetype length = 0;
    QRectF box;
    double confidence = 0;  // 0 to 1
};

// One recognised line: its words joined by single spaces.
struct Line {
    QString text;
    QRectF box;
    double confidence = 0;  // 0 to 1
    QList<Word> words;
    QList<Glyph> glyphs;

    // The smallest box that holds every glyph that shares a code unit with
    // text[start, start + length); nothing when no glyph does.
    std::optional<QRectF> boxFor(qsizetype start, qsizetype length) const;

    // Puts `c` into the text at `at`, with a glyph of its own in `box`; it
    // joins the word it touches, and what follows moves on by one.
    void insertCharacter(qsizetype at, QChar c, const QRectF& box);

    // Takes the character at `at` out of the text: a space joins the words on
    // either side of it, another character goes with its glyph (and its word,
    // where it was the word's only one); what follows moves back by one.
    void removeCharacter(qsizetype at);
};

// How a reading uses the machine. `now` reads the lines on all cores at once,
// for a person who waits for the result; each core then holds a recognition
// engine of its own (about ten megabytes) until it has been idle for a
// minute. `background` reads them one after another with a single engine, for
// work that nobody waits for.
enum class Pace { now, background };

// Reads the lines of a picture in reading order. Dark text on light paper and
// light text on dark paper are both read, also side by side in one picture,
// and small, grey and boxed interface text as well as large. Each line is
// read on its own; a picture larger than the engine takes
// (32,767 pixels a side) is analysed in overlapping bands, each line once.
// With languageCorrection the engine's word lists correct what it reads;
// without, characters are taken as they are seen (the right choice for codes,
// keys and addresses). An unreadable or empty picture, or a missing engine,
// gives no lines.
QList<Line> read(const QImage& picture, bool languageCorrection, Pace pace = Pace::now);

// The text of a picture as one string, its lines joined by "\n" (no trailing
// line feed); the empty string when there is no text. `fast` reads without
// language correction, otherwise with it.
QString recognize(const QImage& picture, bool fast, Pace pace = Pace::now);

// Where text is, by page layout analysis: one rectangle per stretch of a
// line (its words without wide gaps between them), light or dark text alike.
QList<QRectF> textRectangles(const QImage& picture);

// Whether the recognition engine and its English data could be loaded.
bool available();

// Ends reading at the background pace for the rest of the process, as it
// ends: a reading not begun yet gives no lines, one under way stops after the
// line it is reading. Readings at the pace `now` are not touched.
void stopBackground();

}  // namespace pictova::OCR
