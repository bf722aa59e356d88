#pragma once
// Finds phone numbers, links and street addresses in free text, the way a
// desktop's data detectors do: phone numbers through libphonenumber, links and
// street addresses through our own scanners. One detector is made per process
// (shared()) and only read afterwards, so any thread may use it at once.

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace pictova {

class DataDetector {
public:
    enum class Type { address, link, phoneNumber };

    struct Result {
        Type type = Type::link;
        qsizetype start = 0;   // UTF-16 offset in the searched text
        qsizetype length = 0;  // UTF-16 length
        std::optional<QUrl> url;  // links only: where the link leads, when it can be told
    };

    // region: the two-letter region whose national phone formats are read
    // (international numbers with "+" are read everywhere).
    explicit DataDetector(const QString& region);

    // The detector of the process, for the region of the default locale at
    // first use (the United States when the locale names none); nothing when
    // the phone-number library cannot be set up.
    static const DataDetector* shared();

    // Every item in the text, ordered by where it starts.
    QList<Result> detect(const QString& text) const;

    QString region() const { return region_; }

private:
    QList<Result> phoneNumbers(const QString& text) const;
    QList<Result> phoneNumbersIn(const QString& window) const;
    QList<Result> links(const QString& text) const;
    QList<Result> addresses(const QString& text) const;

    QString region_;
};

}  // namespace pictova
