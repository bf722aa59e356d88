#include "platform/DataDetector.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace pictova {

namespace {

using i18n::phonenumbers::PhoneNumberMatch;
using i18n::phonenumbers::PhoneNumberMatcher;
using i18n::phonenumbers::PhoneNumberUtil;

// For every UTF-16 offset of `text`, the offset of the same place in its UTF-8
// form (one entry more than the text has units). Unpaired surrogates become
// U+FFFD, three bytes, as QString::toUtf8 writes them.
std::vector<int> utf8Offsets(const QString& text) {
    std::vector<int> offsets(size_t(text.size()) + 1, 0);
    int bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        offsets[size_t(i)] = bytes;
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            offsets[size_t(i) + 1] = bytes;  // inside the pair: not a place of its own
            bytes += 4;
            ++i;
        } else if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else {
            bytes += 3;
        }
    }
    offsets[size_t(text.size())] = bytes;
    return offsets;
}

// The UTF-16 offset of a UTF-8 offset, or -1 when it is not a character boundary.
qsizetype utf16Offset(const std::vector<int>& offsets, int byte) {
    const auto it = std::lower_bound(offsets.begin(), offsets.end(), byte);
    if (it == offsets.end() || *it != byte) return -1;
    return qsizetype(it - offsets.begin());
}

QString defaultRegion() {
    const QString code = QLocale::territoryToCode(QLocale().territory());
    if (code.size() == 2 &&
        PhoneNumberUtil::GetInstance()->GetCountryCodeForRegion(code.toStdString()) != 0) {
        return code;
    }
    return QStringLiteral("US");
}

// Top-level domains that make a bare host name ("example.com") a link. Kept to
// the common ones so that file names ("notes.txt") and abbreviations are not.
const QSet<QString>& knownTopLevelDomains() {
    static const QSet<QString> domains = [] {
        QSet<QString> set;
        for (const char* d : {"com", "net", "org", "edu", "gov", "mil", "int", "io", "co", "dev", "app",
                              "ai", "me", "info", "biz", "us", "uk", "de", "fr", "nl", "eu", "ca",
                              "au", "jp", "cn", "in", "ru", "br", "es", "it", "ch", "se", "no", "fi",
                              "dk", "pl", "be", "at", "nz", "ie", "tv", "xyz", "tech", "site",
                              "online", "cloud", "page", "blog", "shop", "store"}) {
            set.insert(QString::fromLatin1(d));
        }
        return set;
    }();
    return domains;
}

// Numbers reserved for fiction and demonstrations: in North America the 555
// area code and the exchange 555 with lines 0100 to 0199; in the United
// Kingdom the drama ranges; in Australia the ranges set aside for the same.
bool isFictional(const i18n::phonenumbers::PhoneNumber& number) {
    const std::string n = std::to_string(number.national_number());
    auto startsWithAny = [&](std::initializer_list<const char*> prefixes) {
        return std::any_of(prefixes.begin(), prefixes.end(), [&](const char* p) { return n.rfind(p, 0) == 0; });
    };
    switch (number.country_code()) {
    case 1:
        if (n.size() == 10) return n.compare(0, 3, "555") == 0 || (n.compare(3, 4, "5550") == 0 && n[7] == '1');
        return n.size() == 7 && n.compare(0, 5, "55501") == 0;
    case 44:
        return n.size() == 10 &&
               startsWithAny({"7700900", "2079460", "1632960", "8081570", "9098790", "3069990", "1134960",
                              "1144960", "1154960", "1164960", "1174960", "1184960", "1214960", "1314960",
                              "1414960", "1514960", "1614960", "1914980", "2896496", "2920180"});
    case 61:
        return n.size() == 9 && (startsWithAny({"491570", "491571", "491572"}) ||
                                 (QByteArray("2378").contains(n[0]) &&
                                  (n.compare(1, 4, "5550") == 0 || n.compare(1, 4, "7010") == 0)));
    default:
        return false;
    }
}

// Whether text[start, end) touches a date or a time: "2026-03-19",
// "19.03.2026", "3/19/26", "14:32", "14:32:07.125". Judged by the shape of
// the digits alone, never by their values, so that a date or a time with a
// digit read wrong ("14:32:67", "2026-83-19") is still one.
bool touchesDateOrTime(const QString& text, qsizetype start, qsizetype end) {
    static const QRegularExpression shapes = [] {
        QRegularExpression re(QStringLiteral(
            "(?<![\\d.:/\\-])(?:\\d{4}([\\-/.])\\d{1,2}\\1\\d{1,2}|\\d{1,2}([\\-/.])\\d{1,2}\\2\\d{4}|\\d{1,2}/\\d{1,2}/\\d{2})(?![\\d])"
            "|(?<![\\d:])\\d{1,2}:\\d{2}(?::\\d{2})?(?:[.,]\\d{1,6})?(?![\\d:])"));
        re.optimize();
        return re;
    }();
    // A time begins or ends right beside the number: the number is its hour
    // or its last field, whatever the rest was read as.
    auto at = [&](qsizetype i) { return i >= 0 && i < text.size() ? text.at(i) : QChar(); };
    if ((at(end) == QLatin1Char(':') && at(end + 1).isDigit()) || (at(start - 1) == QLatin1Char(':') && at(start - 2).isDigit())) {
        return true;
    }
    const qsizetype from = std::max<qsizetype>(0, start - 12);
    const qsizetype to = std::min(text.size(), end + 12);
    auto it = shapes.globalMatch(text.mid(from, to - from));
    while (it.hasNext()) {
        const auto m = it.next();
        const qsizetype s = from + m.capturedStart(), e = from + m.capturedEnd();
        if (s < end && start < e) return true;
    }
    return false;
}

// Digits that a phone-number reader takes for a number but a person does
// not: a date or a time, part of a dotted run (an IP address, a version), an amount (a currency
// sign before it, decimals after it), or a reference named so just before it
// (an order, invoice or ticket number, a build).
bool notAPhoneNumber(const QString& text, qsizetype start, qsizetype end) {
    if (touchesDateOrTime(text, start, end)) return true;
    const QStringView match = QStringView(text).mid(start, end - start);
    // Dots between all of its groups: a phone number written so has the
    // groups of one (415.555.0132, 1.800.555.0199, 01.23.45.67.89).
    bool otherSeparator = false;
    QList<int> groups{0};
    for (QChar c : match) {
        if (c == QLatin1Char('.')) groups.append(0);
        else if (c.isDigit()) ++groups.last();
        else otherSeparator = true;
    }
    if (groups.size() > 1 && !otherSeparator && groups != QList<int>{3, 3, 4} &&
        groups != QList<int>{1, 3, 3, 4} && groups != QList<int>{2, 2, 2, 2, 2}) {
        return true;
    }
    auto at = [&](qsizetype i) { return i >= 0 && i < text.size() ? text.at(i) : QChar(); };
    if ((at(end) == QLatin1Char('.') || at(end) == QLatin1Char(',')) && at(end + 1).isDigit()) return true;
    if (at(start - 1) == QLatin1Char('.') && at(start - 2).isDigit()) return true;

    qsizetype i = start - 1;
    while (i >= 0 && text.at(i).isSpace()) --i;
    if (i >= 0 && QStringView(u"$€£¥₹").contains(text.at(i))) return true;
    // The words before it, past "#", "no." and the like.
    static const QRegularExpression reference(
        QStringLiteral("\\b(?:order|invoice|inv|ref|reference|ticket|tracking|build|version|ver|serial|sku|"
                       "case|transaction|receipt|po|item|booking|confirmation)"
                       "(?:[ \\t]*(?:no\\.?|nr\\.?|number|num|id|code))?[ \\t]*[:#]?[ \\t]*#?[ \\t]*$"),
        QRegularExpression::CaseInsensitiveOption);
    const qsizetype from = std::max<qsizetype>(0, start - 40);
    if (reference.match(QStringView(text).mid(from, start - from)).hasMatch()) return true;
    return at(start - 1) == QLatin1Char('#');
}

// The text with every bracket pair that holds nothing ("()", "[]", "(]"),
// standing on its own or glued to a "+", made blank: a symbol before a
// number (a handset, a mobile) that text recognition read as brackets. The phone-number reader
// takes the brackets for the start of an area code and then finds no number
// at all. The text keeps its length, so every offset stays.
QString withoutEmptyBrackets(const QString& text) {
    QString out = text;
    const qsizetype n = text.size();
    auto opening = [](QChar c) { return QStringView(u"([{").contains(c); };
    auto closing = [](QChar c) { return QStringView(u")]}").contains(c); };
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (!opening(text.at(i)) || (i > 0 && !text.at(i - 1).isSpace())) continue;
        qsizetype j = i + 1;
        while (j < n && text.at(j).isSpace()) ++j;
        const bool apart = j + 1 >= n || text.at(j + 1).isSpace() || text.at(j + 1) == QLatin1Char('+');
        if (j >= n || !closing(text.at(j)) || !apart) continue;
        for (qsizetype k = i; k <= j; ++k) out[k] = QLatin1Char(' ');
        i = j;
    }
    return out;
}

// The text with the last group of a number that starts with "+" made blank
// where that group is one digit standing apart ("+41 79 637 93 20 0"): a
// symbol after the number (a copy or a call button) read as "0" or "9".
// Digits become spaces, so every offset stays, in UTF-16 and in UTF-8.
QString withoutLoneLastDigits(const QString& text) {
    QString out = text;
    const qsizetype n = text.size();
    auto digit = [&](qsizetype i) { return i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); };
    auto separator = [&](qsizetype i) { return i < n && QStringView(u" -.()").contains(text.at(i)); };
    for (qsizetype i = 0; i < n; ++i) {
        if (text.at(i) != QLatin1Char('+') || (i > 0 && text.at(i - 1).isLetterOrNumber()) || !digit(i + 1)) continue;
        qsizetype j = i + 1, lastGroup = -1;
        int groups = 0, digits = 0;
        while (j < n) {
            if (digit(j)) {
                if (!digit(j - 1)) lastGroup = j, ++groups;
                ++digits;
                ++j;
                continue;
            }
            // One or two separators between groups ("-", " (", ") ").
            qsizetype k = j;
            while (separator(k) && k - j < 2) ++k;
            if (k == j || !digit(k)) break;
            j = k;
        }
        const bool lone = lastGroup == j - 1 && text.at(lastGroup - 1) == QLatin1Char(' ');
        if (lone && groups >= 3 && digits >= 9 && (j == n || !text.at(j).isLetterOrNumber())) out[lastGroup] = QLatin1Char(' ');
        i = j - 1;
    }
    return out;
}

bool isLabelChar(QChar c) { return (c.isLetterOrNumber() && c.unicode() < 0x80) || c == QLatin1Char('-'); }

// "example.com", "mail.example.co.uk": labels of letters, digits and inner
// hyphens, at least two of them, the last one a known top-level domain.
bool isHostName(QStringView host) {
    const auto labels = host.split(QLatin1Char('.'));
    if (labels.size() < 2) return false;
    for (QStringView label : labels) {
        if (label.isEmpty() || label.front() == QLatin1Char('-') || label.back() == QLatin1Char('-')) return false;
        for (QChar c : label) {
            if (!isLabelChar(c)) return false;
        }
    }
    return knownTopLevelDomains().contains(labels.back().toString().toLower());
}

bool isLocalPart(QStringView local) {
    if (local.isEmpty()) return false;
    for (QChar c : local) {
        if (!(c.unicode() < 0x80 && (c.isLetterOrNumber() || QStringView(u"._%+-").contains(c)))) return false;
    }
    return true;
}

bool isSchemeChar(QChar c) {
    return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('.') ||
                                  c == QLatin1Char('-'));
}

bool endsToken(QChar c) { return c.isSpace() || QStringView(u"<>\"`'").contains(c); }

// Where the host of a link without a scheme ends.
qsizetype hostEnd(QStringView token) {
    for (qsizetype i = 0; i < token.size(); ++i) {
        if (QStringView(u"/?#:").contains(token.at(i))) return i;
    }
    return token.size();
}

}  // namespace

DataDetector::DataDetector(const QString& region) : region_(region) {}

const DataDetector* DataDetector::shared() {
    static const std::unique_ptr<const DataDetector> detector = []() -> std::unique_ptr<const DataDetector> {
        if (!PhoneNumberUtil::GetInstance()) return nullptr;
        return std::make_unique<const DataDetector>(defaultRegion());
    }();
    return detector.get();
}

QList<DataDetector::Result> DataDetector::detect(const QString& text) const {
    QList<Result> results;
    if (text.isEmpty()) return results;
    results << addresses(text) << links(text) << phoneNumbers(text);
    std::stable_sort(results.begin(), results.end(),
                     [](const Result& a, const Result& b) { return a.start < b.start; });
    return results;
}

QList<DataDetector::Result> DataDetector::phoneNumbers(const QString& text) const {
    // libphonenumber copies the rest of its text for every candidate it
    // tries, which makes long texts quadratic. So it reads windows of bounded
    // length: each window owns the matches that begin in its core and sees
    // enough text on both sides to judge them as in the whole text (a phone
    // number with its formatting is far shorter than the context).
    constexpr qsizetype kCore = 512;
    constexpr qsizetype kContext = 160;
    QList<Result> results;
    const qsizetype n = text.size();
    for (qsizetype core = 0; core < n; core += kCore) {
        const qsizetype from = std::max<qsizetype>(0, core - kContext);
        const qsizetype to = std::min(n, core + kCore + kContext);
        const QStringView window = QStringView(text).mid(from, to - from);
        const auto digits = std::count_if(window.begin(), window.end(), [](QChar c) { return c.isDigit(); });
        if (digits < 7) continue;  // too few for any number we report
        for (const Result& r : phoneNumbersIn(window.toString())) {
            const qsizetype start = from + r.start;
            if (start < core || start >= core + kCore) continue;
            results.append(Result{r.type, start, r.length, std::nullopt});
        }
    }
    return results;
}

QList<DataDetector::Result> DataDetector::phoneNumbersIn(const QString& window) const {
    QList<Result> results;
    const QString text = withoutEmptyBrackets(window);
    const std::string utf8 = text.toStdString();
    const std::vector<int> offsets = utf8Offsets(text);
    if (offsets.back() != int(utf8.size())) return results;
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    // Numbers in service anywhere, and beside them the numbers that are set
    // aside for films, books and demonstrations (a screenshot of a demo or test
    // system holds those), which the library does not count as valid.
    // widen: a match that holds an earlier, shorter one whole takes its place.
    auto add = [&](const QString& text, const std::string& utf8, PhoneNumberMatcher::Leniency leniency, bool fictionalOnly,
                   bool widen) {
        PhoneNumberMatcher matcher(util, utf8, region_.toStdString(), leniency, INT_MAX);
        PhoneNumberMatch match;
        while (matcher.HasNext() && matcher.Next(&match)) {
            if (fictionalOnly && !isFictional(match.number())) continue;
            const qsizetype start = utf16Offset(offsets, match.start());
            const qsizetype end = utf16Offset(offsets, match.end());
            if (start < 0 || end <= start) continue;
            if (notAPhoneNumber(text, start, end)) continue;
            if (widen) {
                results.removeIf([&](const Result& r) { return start <= r.start && r.start + r.length <= end && r.length < end - start; });
            }
            const bool overlaps = std::any_of(results.begin(), results.end(), [&](const Result& r) {
                return r.start < end && start < r.start + r.length;
            });
            if (!overlaps) results.append(Result{Type::phoneNumber, start, end - start, std::nullopt});
        }
    };
    add(text, utf8, PhoneNumberMatcher::VALID, false, false);
    add(text, utf8, PhoneNumberMatcher::POSSIBLE, true, false);
    // Then, where a number was read with a symbol after it as one more
    // digit, the number without that digit; found numbers stay as they are.
    const QString trimmed = withoutLoneLastDigits(text);
    if (trimmed != text) {
        const std::string trimmedUtf8 = trimmed.toStdString();
        add(trimmed, trimmedUtf8, PhoneNumberMatcher::VALID, false, true);
        add(trimmed, trimmedUtf8, PhoneNumberMatcher::POSSIBLE, true, true);
    }
    std::sort(results.begin(), results.end(), [](const Result& a, const Result& b) { return a.start < b.start; });
    return results;
}

QList<DataDetector::Result> DataDetector::links(const QString& text) const {
    QList<Result> results;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (endsToken(text.at(i))) {
            ++i;
            continue;
        }
        qsizetype begin = i;
        while (i < n && !endsToken(text.at(i))) ++i;
        qsizetype end = i;
        // Brackets and sentence punctuation around a link are not part of it.
        while (begin < end && QStringView(u"([{").contains(text.at(begin))) ++begin;
        // Counted once and kept up to date, so a long run of ")" stays linear.
        qsizetype opening = QStringView(text).mid(begin, end - begin).count(QLatin1Char('('));
        qsizetype closing = QStringView(text).mid(begin, end - begin).count(QLatin1Char(')'));
        while (end > begin) {
            const QChar last = text.at(end - 1);
            if (QStringView(u".,;:!?]}").contains(last)) {
                --end;
            } else if (last == QLatin1Char(')') && opening < closing) {
                --end;
                --closing;
            } else {
                break;
            }
        }
        if (end <= begin) continue;
        const QStringView token = QStringView(text).mid(begin, end - begin);

        // scheme://rest
        const qsizetype sep = token.indexOf(u"://");
        if (sep > 0 && sep + 3 < token.size()) {
            qsizetype s = sep;
            while (s > 0 && isSchemeChar(token.at(s - 1))) --s;
            while (s < sep && !token.at(s).isLetter()) ++s;
            if (s < sep) {
                const QString link = token.mid(s).toString();
                results.append(Result{Type::link, begin + s, link.size(), QUrl(link, QUrl::TolerantMode)});
            }
            continue;
        }
        // mailto:address
        if (token.startsWith(u"mailto:", Qt::CaseInsensitive)) {
            const QStringView address = token.mid(7);
            const qsizetype at = address.indexOf(QLatin1Char('@'));
            if (at > 0 && isLocalPart(address.left(at)) && isHostName(address.mid(at + 1))) {
                results.append(Result{Type::link, begin, token.size(), QUrl(token.toString())});
            }
            continue;
        }
        // local@host.tld
        const qsizetype at = token.indexOf(QLatin1Char('@'));
        if (at >= 0) {
            if (at > 0 && isLocalPart(token.left(at)) && isHostName(token.mid(at + 1))) {
                results.append(Result{Type::link, begin, token.size(),
                                      QUrl(QStringLiteral("mailto:") + token.toString())});
            }
            continue;
        }
        // www.host.tld/path or host.tld/path
        const QStringView host = token.left(hostEnd(token));
        const bool www = host.startsWith(u"www.", Qt::CaseInsensitive) && host.mid(4).contains(QLatin1Char('.'));
        if (www || isHostName(host)) {
            results.append(Result{Type::link, begin, token.size(),
                                  QUrl(QStringLiteral("http://") + token.toString(), QUrl::TolerantMode)});
        }
    }
    return results;
}

QList<DataDetector::Result> DataDetector::addresses(const QString& text) const {
    // "1600 Amphitheatre Parkway, Mountain View, CA 94043", "221B Baker Street",
    // "350 5th Ave, Suite 12". Every repeat is bounded or possessive, so a scan
    // stays linear in the length of the text.
    static const QRegularExpression street = [] {
        QRegularExpression re(QStringLiteral(
            "\\b\\d{1,6}[A-Za-z]?[ \\t]++"
            "(?:[NSEW]\\.?[ \\t]++)?"
            "(?:[A-Z0-9][A-Za-z0-9'\\-]*+\\.?[ \\t]++){0,4}"
            "(?i:Street|St|Avenue|Ave|Road|Rd|Boulevard|Blvd|Lane|Ln|Drive|Dr|Court|Ct|Place|Pl|"
            "Way|Parkway|Pkwy|Terrace|Ter|Circle|Cir|Highway|Hwy|Square|Sq|Trail|Trl|Alley|Plaza)"
            "\\b\\.?"
            "(?:,?[ \\t]++(?i:Apt|Apartment|Suite|Ste|Unit|Floor|Fl)\\.?[ \\t]*+#?[A-Za-z0-9\\-]++"
            "|,?[ \\t]*+#[ \\t]*+[A-Za-z0-9\\-]++)?"
            "(?:,[ \\t]*+[A-Z][A-Za-z]++(?:[ \\t]++[A-Z][A-Za-z]++){0,3}"
            "(?:,[ \\t]*+[A-Z]{2}(?:[ \\t]++\\d{5}(?:-\\d{4})?)?\\b)?)?"),
                              QRegularExpression::UseUnicodePropertiesOption);
        re.optimize();
        return re;
    }();
    QList<Result> results;
    auto it = street.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        results.append(Result{Type::address, m.capturedStart(), m.capturedLength(), std::nullopt});
    }
    return results;
}

}  // namespace pictova
