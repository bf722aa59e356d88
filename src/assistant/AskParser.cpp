/*
 * Plans marks by word tables and text matching. plan() cuts the request into clauses and takes
 * each in turn: the verb table gives the action, then lines are found either by the kind of data
 * they hold or by match() on the clause's target text. The current action is the state carried
 * from clause to clause. Marks are gathered in clause order, and repeats are dropped at the end.
 */
#include "assistant/AskParser.h"

#include "model/Redactor.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace pictova::AskParser {

namespace {

using Action = PlannedMark::Action;
using Category = Redactor::Category;

struct VerbRow {
    Action action;
    QStringList words;
};

// The first row with a word in a clause decides the clause's action.
const QList<VerbRow>& verbs() {
    // Row order settles clauses with several verbs: "mark the box" highlights, because the row
    // with "mark" stands before the one with "box". Words are compared whole and in lower case, so
    // entries must be lower case too.
    static const QList<VerbRow> rows = {
        {Action::blur, {"blur", "hide", "redact", "pixelate", "censor", "obscure", "mask"}},
        {Action::highlight, {"highlight", "mark", "emphasize", "emphasise"}},
        {Action::circle, {"circle", "ring"}},
        {Action::box, {"box", "outline", "frame", "rectangle", "border"}},
        {Action::step, {"number", "step", "steps"}},
        {Action::callout, {"label", "annotate", "note", "comment", "callout"}},
        {Action::arrow, {"point", "arrow", "show", "indicate", "click", "tap", "press", "select"}},
    };
    return rows;
}

struct CategoryRow {
    Category category;
    QStringList phrases;
};

// The first row with a matching phrase decides the clause's category.
const QList<CategoryRow>& categories() {
    static const QList<CategoryRow> rows = {
        {Category::email, {"email", "emails", "e-mail", "e-mails", "email address", "addresses"}},
        {Category::phone, {"phone", "phones", "phone number", "phone numbers", "numbers"}},
        {Category::card, {"card", "cards", "credit card", "card number", "card numbers"}},
        {Category::password, {"password", "passwords"}},
        {Category::secret,
         {"key", "keys", "token", "tokens", "secret", "secrets", "api key", "api keys"}},
        {Category::ip, {"ip", "ips", "ip address", "ip addresses"}},
        {Category::ssn, {"ssn", "social security"}},
    };
    return rows;
}

// Words that never name what to mark.
const QSet<QString>& filler() {
    // "all", "every" and "each" are kept out of the target text here, yet plan() still looks for
    // them in the clause's words to decide how many lines to mark.
    static const QSet<QString> words = {
        "the",  "a",    "an",     "to",    "at",     "on",      "in",       "of",    "and",
        "please", "all", "every", "each",  "with",   "that",    "this",     "button", "field",
        "link", "menu", "tab",    "item",  "text",   "word",    "words",    "line",  "lines",
        "it",   "them", "out",    "for",   "me",     "my",      "is",       "are",   "where",
        "says", "said", "called", "named", "labeled", "labelled", "option"};
    return words;
}

// The verb table flattened into one set. plan() uses it to strip every verb from a target,
// including those that did not decide the action.
const QSet<QString>& verbWords() {
    static const QSet<QString> words = [] {
        QSet<QString> all;
        for (const VerbRow& row : verbs())
            for (const QString& w : row.words) all.insert(w);
        return all;
    }();
    return words;
}

// Splits a text into the runs of code points that keep() accepts.
template <class Keep>
QStringList words(const QString& s, Keep keep) {
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < s.size();) {
        char32_t cp = s[i].unicode();
        qsizetype n = 1;
        // A letter outside the basic plane takes two QChars; they are joined so that keep() judges
        // the real code point. A lone surrogate goes to keep() by itself, is no letter or number,
        // and so ends the word.
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(s[i], s[i + 1]);
            n = 2;
        }
        if (keep(cp)) {
            current += s.mid(i, n);
        } else if (!current.isEmpty()) {
            out << current;
            current.clear();
        }
        i += n;
    }
    // The last run has no separator after it to push it out.
    if (!current.isEmpty()) out << current;
    return out;
}

// Letters, numbers and "-", so that "e-mail" stays one word.
QStringList clauseWords(const QString& lowered) {
    return words(lowered, [](char32_t c) { return QChar::isLetterOrNumber(c) || c == U'-'; });
}

// A hyphen parts words here, unlike in clauseWords(): "sign-in" on a line counts as "sign" and
// "in".
QStringList lineWords(const QString& lowered) {
    return words(lowered, [](char32_t c) { return QChar::isLetterOrNumber(c); });
}

// Takes in the no-break space and the other Unicode spaces, but no line breaks.
bool isHorizontalSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') ||
           c.category() == QChar::Separator_Space;
}

QString trimHorizontal(const QString& s) {
    qsizetype from = 0, to = s.size();
    while (from < to && isHorizontalSpace(s[from])) ++from;
    while (to > from && isHorizontalSpace(s[to - 1])) --to;
    return s.mid(from, to - from);
}

// Turns the joining words into commas, then cuts at commas, semicolons and line breaks. "blur the
// emails and point to Export" gives "blur the emails" and "point to Export". Blank pieces are
// dropped, so "a, and b", which becomes "a,,b", still gives two clauses.
QStringList clauses(QString request) {
    request.replace(QStringLiteral(" then "), QStringLiteral(","));
    request.replace(QStringLiteral(" and "), QStringLiteral(","));
    QStringList out;
    QString piece;
    auto flush = [&] {
        const QString trimmed = trimHorizontal(piece);
        if (!trimmed.isEmpty()) out << trimmed;
        piece.clear();
    };
    for (QChar c : request) {
        if (c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('\n'))
            flush();
        else
            piece += c;
    }
    flush();
    return out;
}

// The first quoted text of a clause: curly double, straight double, straight
// single, then curly single quotes.
std::optional<QString> quotedText(const QString& clause) {
    static const std::array<std::pair<QChar, QChar>, 4> pairs = {{
        {QChar(0x201C), QChar(0x201D)},
        {QLatin1Char('"'), QLatin1Char('"')},
        {QLatin1Char('\''), QLatin1Char('\'')},
        {QChar(0x2018), QChar(0x2019)},
    }};
    for (const auto& [open, close] : pairs) {
        const qsizetype start = clause.indexOf(open);
        if (start < 0) continue;
        // Starts one past the opening mark; for straight quotes, where both marks are the same
        // character, the search would otherwise find the opening one again.
        const qsizetype end = clause.indexOf(close, start + 1);
        if (end < 0) continue;
        const QString inner = clause.mid(start + 1, end - start - 1);
        // An empty pair does not count, and the next kind of quote is tried.
        if (!inner.isEmpty()) return inner;
    }
    return std::nullopt;
}

std::optional<Category> categoryOf(const QString& lowered, const QStringList& clauseWords) {
    for (const CategoryRow& row : categories()) {
        for (const QString& phrase : row.phrases) {
            // Phrases with a space are searched in the clause's text; single words must equal a
            // whole word, so "keyboard" does not hit "key".
            const bool hit = phrase.contains(QLatin1Char(' ')) ? lowered.contains(phrase)
                                                                : clauseWords.contains(phrase);
            if (hit) return row.category;
        }
    }
    return std::nullopt;
}

bool holds(const QString& line, Category category) {
    for (const auto& item : Redactor::matches(line))
        if (item.category == category) return true;
    return false;
}

// Counts characters as a reader sees them: a letter with a combining accent is one. The finder
// returns -1 past the end, which stops the loop; an empty text gives 0.
qsizetype graphemes(const QString& s) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

}  // namespace

// Scores fall into bands: 3 for an equal line, above 2 for one that contains the target, and at
// most 1 for shared words. A containing line therefore beats any line that merely shares words.
QList<int> match(const QString& target, const QStringList& lines) {
    const QString t = target.toLower();
    if (t.isEmpty()) return {};
    const QStringList targetList = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QSet<QString> targetWords(targetList.begin(), targetList.end());
    const qsizetype targetLength = graphemes(t);

    QList<std::pair<double, int>> scored;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString l = lines[i].toLower();
        double score = 0;
        if (l == t) {
            score = 3.0;
        } else if (l.contains(t)) {
            // The share of the line that the target fills ranks tighter lines higher: "export" in
            // "export as pdf" scores 2 + 6/13, about 2.46.
            score = 2.0 + double(targetLength) / double(std::max<qsizetype>(graphemes(l), 1));
        } else {
            const QStringList list = lineWords(l);
            const QSet<QString> words(list.begin(), list.end());
            qsizetype shared = 0;
            for (const QString& w : targetWords)
                if (words.contains(w)) ++shared;
            // Also keeps the division below away from an empty word set, which a target of nothing
            // but spaces would give.
            if (shared == 0) continue;
            score = double(shared) / double(targetWords.size());
        }
        // The bound is strict: two of three words (0.67) pass, while three of five (0.6) and one
        // of two do not.
        if (score > 0.6) scored.append({score, int(i)});
    }
    // Order matters to plan(), which often keeps just the first index; the stable sort makes that
    // the topmost of equally good lines.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<int> indices;
    for (const auto& s : scored) indices << s.second;
    return indices;
}

QList<PlannedMark> plan(const QString& request, const QStringList& lines) {
    // Lives outside the loop so that a clause without a verb keeps the action before it: "circle
    // Save and Cancel" circles both. A request that starts without a verb gets arrows.
    Action action = Action::arrow;
    QList<PlannedMark> marks;

    for (const QString& clause : clauses(request)) {
        const QString lowered = clause.toLower();
        const QStringList cw = clauseWords(lowered);

        for (const VerbRow& row : verbs()) {
            if (std::any_of(row.words.begin(), row.words.end(),
                            [&](const QString& w) { return cw.contains(w); })) {
                action = row.action;
                break;
            }
        }

        // A category marks each line holding such data, whether or not the clause says "all". When
        // no line does, the clause goes on to text matching: "blur the password" can then still
        // find a line reading "Password".
        if (const auto category = categoryOf(lowered, cw)) {
            bool placed = false;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (holds(lines[i], *category)) {
                    marks << PlannedMark{action, int(i), {}};
                    placed = true;
                }
            }
            if (placed) continue;
        }

        // Read from the clause as typed, not the lowered copy, so that a label keeps its capitals.
        const std::optional<QString> quote = quotedText(clause);
        QString target;
        if (quote) {
            target = *quote;
        } else {
            // "point to the export button" leaves "export", as the verb and the filler words fall
            // away.
            QStringList kept;
            for (const QString& w : cw)
                if (!filler().contains(w) && !verbWords().contains(w)) kept << w;
            target = kept.join(QLatin1Char(' '));
        }
        // A clause such as "mark it" is all verbs and filler and places nothing.
        if (target.isEmpty()) continue;

        const bool all = cw.contains(QStringLiteral("all")) || cw.contains(QStringLiteral("every")) ||
                         cw.contains(QStringLiteral("each"));
        QList<int> indices = match(target, lines);
        // Without "all", "every" or "each" the best match alone is marked.
        if (!all && indices.size() > 1) indices.resize(1);

        // The quoted words travel with the mark for arrows and callouts; the other actions, and
        // unquoted targets, pass an empty text.
        const bool labelled = quote && (action == Action::arrow || action == Action::callout);
        for (int i : indices) marks << PlannedMark{action, i, labelled ? *quote : QString()};
    }

    QSet<QString> seen;
    QList<PlannedMark> unique;
    for (const PlannedMark& m : marks) {
        // The key leaves the text out: of two marks with the same action and line, the first
        // stays, with its label or lack of one.
        const QString key = PlannedMark::actionName(m.action) + QLatin1Char('-') + QString::number(m.line);
        if (seen.contains(key)) continue;
        seen.insert(key);
        unique << m;
    }
    return unique;
}

}  // namespace pictova::AskParser
