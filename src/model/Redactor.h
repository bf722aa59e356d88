#pragma once
// Finding private information: in text (matches, mask) and in a picture
// (find), and the marks that hide what was found (annotations). Every function
// is pure and may run on any thread, several at once.

#include "model/CaptureDoc.h"
#include "reading/OCR.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

namespace pictova::Redactor {

enum class Category { email, phone, card, ssn, ip, secret, password, link, address, edgeText };

// Every category, in table order.
const std::array<Category, 10>& allCases();
// The stored name: "email", "phone", ... "edgeText". It is also the identity.
QString rawValue(Category c);
// Exactly one of the ten raw values, compared with case; anything else gives nothing.
std::optional<Category> categoryFromRawValue(const QString& raw);
// The list label ("Email addresses") and the symbol name ("at").
QString name(Category c);
QString symbol(Category c);

// One piece of private information in a picture.
struct Finding {
    QUuid id = QUuid::createUuid();
    Category category = Category::email;
    QString text;   // the characters as read; "Cut-off text" for edgeText
    QRectF rect;    // where to hide it, picture pixels, whole numbers
    bool include = true;  // proposed for hiding (links are not)

    bool operator==(const Finding& o) const {
        return id == o.id && category == o.category && text == o.text && sameRect(rect, o.rect) &&
               include == o.include;
    }
};

// One item found in a text: text.mid(start, length) is the private part.
// Offsets are UTF-16 positions in the searched string and never split a
// character (a surrogate pair or a combining sequence).
struct Match {
    qsizetype start = 0;
    qsizetype length = 0;
    Category category = Category::email;

    bool operator==(const Match&) const = default;
};

// The items of a text: first the pattern rows in table order, then the data
// detector's items; none overlaps another (an earlier item wins).
QList<Match> matches(const QString& text);

// Whether the decimal digits in the text (other characters are skipped) are
// 13 to 19 digits that pass the Luhn check.
bool luhn(const QString& text);

// The text with every item except links replaced by "•••", line by line; the
// line breaks stay as they are.
QString mask(const QString& text);

// The areas of a picture that its marks hide: blur marks and solid boxes,
// the marks that hiding findings makes. Other marks hide nothing.
QList<QRectF> hiddenAreas(const QList<Annotation>& marks);

// The text of lines read from a picture, joined by "\n", masked for storing:
// each line as `mask` masks it, and besides every run of characters read from
// inside a hidden area (whatever they were read as) replaced by "•••". A
// character lies inside an area when most of its ink box does.
QString maskRead(const QList<OCR::Line>& lines, const QList<QRectF>& hidden);

// Everything private that can be read in the picture, and text cut off by its
// edges. Never fails: an unreadable picture gives an empty list.
QList<Finding> find(const QImage& picture);

// One mark per included finding, in order: a black box when solid, else a blur.
QList<Annotation> annotations(const QList<Finding>& findings, bool solid);

// Helpers of find, open for tests.

// Whether a recognised string reads as text rather than a misreading of
// pictures or lines: at least two characters, at least half of them letters or
// digits, and not Latin mixed with Greek or Cyrillic.
bool looksLikeText(const QString& text);

// Joins text rectangles that sit on one line, left to right, into lines.
QList<QRectF> mergeIntoLines(const QList<QRectF>& rects);

}  // namespace pictova::Redactor
