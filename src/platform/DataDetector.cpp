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

QList<DataDetector::Result> DataDetector::phoneNumbersIn(const QString& text) const {
    QList<Result> results;
    const std::string utf8 = text.toStdString();
    const std::vector<int> offsets = utf8Offsets(text);
    if (offsets.back() != int(utf8.size())) return results;
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    PhoneNumberMatcher matcher(util, utf8, region_.toStdString(), PhoneNumberMatcher::VALID, INT_MAX);
    PhoneNumberMatch match;
    while (matcher.HasNext() && matcher.Next(&match)) {
        const qsizetype start = utf16Offset(offsets, match.start());
        const qsizetype end = utf16Offset(offsets, match.end());
        if (start < 0 || end <= start) continue;
        results.append(Result{Type::phoneNumber, start, end - start, std::nullopt});
    }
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
