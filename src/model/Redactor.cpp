// The text half of Redactor: categories, the pattern table, matches, luhn, mask.

#include "model/Redactor.h"
#include "model/Marks.h"

#include "platform/DataDetector.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace pictova::Redactor {

// ---- Categories -------------------------------------------------------------

const std::array<Category, 10>& allCases() {
    static const std::array<Category, 10> all = {
        Category::email, Category::phone,    Category::card, Category::ssn,     Category::ip,
        Category::secret, Category::password, Category::link, Category::address, Category::edgeText};
    return all;
}

QString rawValue(Category c) {
    switch (c) {
    case Category::email: return QStringLiteral("email");
    case Category::phone: return QStringLiteral("phone");
    case Category::card: return QStringLiteral("card");
    case Category::ssn: return QStringLiteral("ssn");
    case Category::ip: return QStringLiteral("ip");
    case Category::secret: return QStringLiteral("secret");
    case Category::password: return QStringLiteral("password");
    case Category::link: return QStringLiteral("link");
    case Category::address: return QStringLiteral("address");
    case Category::edgeText: return QStringLiteral("edgeText");
    }
    return {};
}

std::optional<Category> categoryFromRawValue(const QString& raw) {
    for (Category c : allCases()) {
        if (rawValue(c) == raw) return c;
    }
    return std::nullopt;
}

QString name(Category c) {
    switch (c) {
    case Category::email: return QStringLiteral("Email addresses");
    case Category::phone: return QStringLiteral("Phone numbers");
    case Category::card: return QStringLiteral("Card numbers");
    case Category::ssn: return QStringLiteral("Social Security numbers");
    case Category::ip: return QStringLiteral("IP addresses");
    case Category::secret: return QStringLiteral("API keys and tokens");
    case Category::password: return QStringLiteral("Passwords");
    case Category::link: return QStringLiteral("Links");
    case Category::address: return QStringLiteral("Street addresses");
    case Category::edgeText: return QStringLiteral("Text cut off at the edges");
    }
    return {};
}

QString symbol(Category c) {
    switch (c) {
    case Category::email: return QStringLiteral("at");
    case Category::phone: return QStringLiteral("phone");
    case Category::card: return QStringLiteral("creditcard");
    case Category::ssn: return QStringLiteral("person.text.rectangle");
    case Category::ip: return QStringLiteral("network");
    case Category::secret: return QStringLiteral("key");
    case Category::password: return QStringLiteral("lock");
    case Category::link: return QStringLiteral("link");
    case Category::address: return QStringLiteral("house");
    case Category::edgeText: return QStringLiteral("rectangle.dashed");
    }
    return {};
}

// ---- Pattern table ------------------------------------------------------------
//
// Screen text can hold very long runs of letters, digits and punctuation (hashes,
// minified code, base64), so every row is written to run in linear time:
// repeats that cannot give anything back are possessive (*+, ++, {n,}+), and
// the rows whose attempt scans a whole run give up on that run at once when the
// first attempt fails, with "run(*SKIP)(*F)": a later start inside the same run
// could only see a shorter part of the same run and would fail as well.

namespace {

const char* const kPatternSources[] = {
    // password: the value after a password keyword and ":" or "=".
    R"((?:password|passwd|pwd|passcode|pin)\s*+[:=]\s*+(\S++))",
    // secret: the value after an API key, secret, token or auth label.
    R"((?:api[_ \-]?key|secret|token|auth)\s*+[:=]\s*+["']?([A-Za-z0-9_\-./+=]{8,}+))",
    // secret: payment API keys (sk_live_..., pk_test_..., rk_...).
    R"(\b(?:sk|pk|rk)[_\-](?:live|test|proj)?[_\-]?[A-Za-z0-9]{12,}+\b)",
    // secret: cloud access-key identifiers.
    R"(\bAKIA[A-Z0-9]{16}\b)",
    // secret: code-hosting access tokens (ghp_, gho_, ghu_, ghs_, ghr_).
    R"(\bgh[pousr]_[A-Za-z0-9]{20,}+\b)",
    // secret: chat workspace tokens (xoxb-, xoxp-, xoxa-, xoxr-, xoxs-).
    R"(\bxox[baprs]-[A-Za-z0-9\-]{10,}\b)",
    // secret: JSON Web Tokens; "eyJ" is the encoded start of a JSON header.
    R"(\beyJ[A-Za-z0-9_\-]{8,}+\.[A-Za-z0-9_\-]{8,}+\.[A-Za-z0-9_\-]{4,}\b|\beyJ[A-Za-z0-9_\-]*+(*SKIP)(*F))",
    // secret: 32 or more letters, digits, "_" and "-" with a digit and a letter.
    R"(\b(?=[A-Za-z_\-]*+\d)(?=[0-9_\-]*+[A-Za-z])[A-Za-z0-9_\-]{32,}\b|\b[A-Za-z0-9_\-]++(*SKIP)(*F))",
    // email. Three dots in a row in the domain are an ellipsis: a title
    // shortened in its middle ("deploy@b...orders") is no address. (A dot read
    // twice is still an address.)
    R"(\b[A-Z0-9._%+\-]++@(?:[A-Z0-9\-]|\.(?!\.\.))+\.[A-Z]{2,}\b|\b[A-Z0-9._%+\-]++(*SKIP)(*F))",
    // ssn
    R"(\b\d{3}-\d{2}-\d{4}\b)",
    // card: 13 to 19 digits, each optionally followed by one space or hyphen.
    R"(\b(?:\d[ -]?){12,18}\d\b)",
    // ip: four numbers from 0 to 255.
    R"(\b(?:(?:25[0-5]|2[0-4]\d|1?\d?\d)\.){3}(?:25[0-5]|2[0-4]\d|1?\d?\d)\b)",
};

struct RowSpec {
    Category category;
    int group;
};

// A card number set in groups begins with a group of four digits, whatever the
// issuer's layout (4-4-4-4, 4-6-5, 4-6-4, 4-4-4-4-3). A phone number read with
// a stray digit at its end can pass the checksum; its country and area codes
// are shorter groups.
bool cardGrouping(const QString& digits) {
    qsizetype first = 0;
    while (first < digits.size() && digits.at(first).isDigit()) ++first;
    return first == digits.size() || first >= 4;
}

const RowSpec kRows[] = {
    {Category::password, 1}, {Category::secret, 1}, {Category::secret, 0}, {Category::secret, 0},
    {Category::secret, 0},   {Category::secret, 0}, {Category::secret, 0}, {Category::secret, 0},
    {Category::email, 0},    {Category::ssn, 0},    {Category::card, 0},   {Category::ip, 0},
};

static_assert(std::size(kPatternSources) == std::size(kRows));

struct PatternRow {
    Category category;
    QRegularExpression expression;
    int group;  // the capture group that holds the private part; 0 is the whole match
};

struct Candidate {
    qsizetype start;
    qsizetype length;
    Category category;
};

bool overlaps(const Candidate& a, const Candidate& b) {
    return a.start < b.start + b.length && b.start < a.start + a.length;
}

// The twelve rows in priority order, compiled once and only read afterwards.
const std::vector<PatternRow>& patterns() {
    // A function-local static is built exactly once, even when the first
    // callers arrive on several threads at once.
    static const std::vector<PatternRow> table = [] {
        std::vector<PatternRow> rows;
        for (size_t i = 0; i < std::size(kRows); ++i) {
            QRegularExpression re(QString::fromUtf8(kPatternSources[i]),
                                  QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::UseUnicodePropertiesOption);
            re.optimize();  // compile now, so that later use only reads it
            rows.push_back(PatternRow{kRows[i].category, re, kRows[i].group});
        }
        return rows;
    }();
    return table;
}

}  // namespace

// ---- matches, luhn, mask ------------------------------------------------------

QList<Match> matches(const QString& text) {
    QList<Match> result;
    if (text.isEmpty()) return result;

    std::vector<Candidate> candidates;
    for (const PatternRow& row : patterns()) {
        auto it = row.expression.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype start = m.capturedStart(row.group);
            const qsizetype length = m.capturedLength(row.group);
            if (start < 0 || length <= 0) continue;
            if (row.category == Category::card && !(luhn(m.captured(row.group)) && cardGrouping(m.captured(row.group))))
                continue;
            candidates.push_back({start, length, row.category});
        }
    }

    if (const DataDetector* detector = DataDetector::shared()) {
        for (const DataDetector::Result& r : detector->detect(text)) {
            switch (r.type) {
            case DataDetector::Type::address:
                candidates.push_back({r.start, r.length, Category::address});
                break;
            case DataDetector::Type::link: {
                const bool mail = r.url && r.url->scheme() == QLatin1String("mailto");
                candidates.push_back({r.start, r.length, mail ? Category::email : Category::link});
                break;
            }
            case DataDetector::Type::phoneNumber: {
                int numbers = 0;
                for (char32_t c : QStringView(text).mid(r.start, r.length).toUcs4()) {
                    if (QChar::isNumber(c)) ++numbers;
                }
                if (numbers >= 7) candidates.push_back({r.start, r.length, Category::phone});
                break;
            }
            }
        }
    }

    std::vector<Candidate> kept;
    for (const Candidate& c : candidates) {
        const bool clash = std::any_of(kept.begin(), kept.end(), [&](const Candidate& k) { return overlaps(k, c); });
        if (!clash) kept.push_back(c);
    }

    // An item must begin and end between characters, never inside a surrogate
    // pair or a combining sequence.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    auto atBoundary = [&](qsizetype pos) {
        graphemes.setPosition(pos);
        return graphemes.isAtBoundary();
    };
    for (const Candidate& c : kept) {
        if (!atBoundary(c.start) || !atBoundary(c.start + c.length)) continue;
        result.append(Match{c.start, c.length, c.category});
    }
    return result;
}

bool luhn(const QString& text) {
    std::vector<int> digits;
    for (char32_t c : text.toUcs4()) {
        const int value = QChar::digitValue(c);
        if (value >= 0) digits.push_back(value);
    }
    if (digits.size() < 13 || digits.size() > 19) return false;
    int sum = 0;
    bool doubled = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        int v = *it;
        if (doubled) {
            v *= 2;
            if (v > 9) v -= 9;
        }
        sum += v;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

QString mask(const QString& text) {
    static const QString bullets = QStringLiteral("\u2022\u2022\u2022");
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        QList<Match> items = matches(line);
        std::sort(items.begin(), items.end(), [](const Match& a, const Match& b) { return a.start > b.start; });
        for (const Match& m : items) {
            if (m.category == Category::link) continue;
            line.replace(m.start, m.length, bullets);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// ---- marks ------------------------------------------------------------------------

QList<Annotation> annotations(const QList<Finding>& findings, bool solid) {
    QList<Annotation> marks;
    for (const Finding& f : findings) {
        if (!f.include) continue;
        marks.append(Marks::filledBox(solid ? Annotation::Kind::rect : Annotation::Kind::blur, f.rect, RGBA(0, 0, 0, 1)));
    }
    return marks;
}

}  // namespace pictova::Redactor
