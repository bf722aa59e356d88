/*
 * Builds the alt text from a sentence naming the window and application, up to three masked lines
 * and up to four labels. The parts are joined first and measured afterwards, so the length limit
 * covers the whole text. Lengths count grapheme clusters, so a cut can't split an emoji or an
 * accented letter.
 */
#include "assistant/Describer.h"

#include "model/Redactor.h"

#include <QTextBoundaryFinder>

namespace pictova::Describer {

namespace {

const QChar openQuote(0x201C);
const QChar closeQuote(0x201D);

QString curlyQuoted(const QString& s) { return openQuote + s + closeQuote; }

// Boundaries of the user-perceived characters (grapheme clusters) of s.
QList<qsizetype> graphemeEnds(const QString& s) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    QList<qsizetype> ends;
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) ends << at;
    return ends;
}

QString firstSentence(const PictureFacts& f) {
    QString s = QStringLiteral("Screenshot");
    // Equal names are given once, without quotes: "Files" and "Files" make "Screenshot of Files."
    if (!f.app.isEmpty() && !f.window.isEmpty() && f.app != f.window)
        s += QStringLiteral(" of ") + curlyQuoted(f.window) + QStringLiteral(" in ") + f.app;
    else if (!f.app.isEmpty())
        s += QStringLiteral(" of ") + f.app;
    else if (!f.window.isEmpty())
        s += QStringLiteral(" of ") + curlyQuoted(f.window);
    return s + QLatin1Char('.');
}

QString quotedList(const QStringList& items) {
    QStringList quoted;
    for (const QString& item : items) quoted << curlyQuoted(item);
    return quoted.join(QStringLiteral(", "));
}

}  // namespace

QString fallback(const PictureFacts& facts) {
    QStringList sentences{firstSentence(facts)};

    QStringList shown;
    for (const QString& line : facts.lines) {
        const QString masked = Redactor::mask(line);
        // Measured after masking; a line of one or two characters, such as "OK", is passed over
        // and uses up none of the three places.
        if (graphemeEnds(masked).size() > 2) shown << masked;
        if (shown.size() == 3) break;
    }
    if (!shown.isEmpty()) sentences << QStringLiteral("It shows ") + quotedList(shown) + QLatin1Char('.');

    if (!facts.labels.isEmpty())
        sentences << QStringLiteral("Marked: ") + quotedList(facts.labels.mid(0, 4)) + QLatin1Char('.');

    QString text = sentences.join(QLatin1Char(' '));
    const QList<qsizetype> ends = graphemeEnds(text);
    // ends[296] is the code-unit offset where the 297th character ends, so a text of 301
    // characters becomes 297 and the ellipsis.
    if (ends.size() > 300) text = text.left(ends[296]) + QChar(0x2026);
    return text;
}

}  // namespace pictova::Describer
