// Screens with known text for the recognition benchmark, drawn in code: the
// settings page with rows, fields, a table and code, and the kinds of screen
// that people capture most, each with private items in it: a log viewer with
// long monospace key=value lines, a support ticket and a chat with avatar
// initials in coloured circles and coloured status chips, a password manager
// list with icons and bullets, contact cards with international numbers and
// a dense data grid.
#pragma once

#include "platform/Fonts.h"
#include "../../tests/common/Faces.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace pictova::bench::ocr {

// What a piece of text on the settings page is.
enum Kind { plain, grey, field, table, code, kKinds };
// The names follow the order of Kind, so a Kind indexes this array directly. A kind added before
// kKinds needs its name at the same place here.
inline const char* const kKindNames[] = {"plain", "grey", "field", "table", "code"};

// What a whole screen is.
enum ScreenKind { settings, logs, ticket, chat, vault, contacts, grid, terminal, editor, admin, diff, profile, directory,
                  // Being last, this enumerator equals the number of kinds before it, 13, and
                  // serves as a count and not as a screen.
                  kScreenKinds };
// Indexed by ScreenKind: the 13 names stand in the order of the enumerators, and a kind inserted
// in the middle shifts the names after it too.
inline const char* const kScreenKindNames[] = {"settings", "logs",     "ticket",   "chat",  "vault", "contacts",
                                               "grid",     "terminal", "editor",   "admin", "diff",  "profile",
                                               "directory"};

// One piece of text drawn on a screen: what it says and where its ink lies.
struct Item {
    QString text;
    // In pixels of the picture, so already multiplied by the scale, unlike `at`. It spans the
    // advance width and the font's ascent plus descent, which makes it somewhat larger than the
    // ink of most words.
    QRectF rect;
    Kind kind = plain;
    bool sensitive = false;  // an address, a key or a number
    QFont font;              // as drawn, at `at` in logical pixels
    QPointF at;
};

// The draw functions fill picture and scale through begin() and items through Painter. They leave
// index, name and screenKind at their defaults.
struct Screen {
    QImage picture;
    int scale = 1;
    int index = 0;  // in the whole set
    QString name;   // kind, font, theme and scale, e.g. "chat-inter-dark-x1"
    ScreenKind screenKind = settings;
    std::vector<Item> items;
};

// The two themes below are built by position, so the order of these colours is part of their
// definition: swapping two members here would swap them in both themes without a compile error.
struct Theme {
    QColor page, text, grey, faint, border, fieldPaper, codePaper, header;
};

inline const Theme kLight{QColor(250, 250, 251), QColor(30, 30, 35),    QColor(110, 110, 118), QColor(160, 160, 166),
                          QColor(196, 198, 204), QColor(255, 255, 255), QColor(243, 244, 246), QColor(236, 238, 242)};
// On the dark page the faint grey keeps a contrast of about 2.5:1.
inline const Theme kDark{QColor(30, 30, 34),  QColor(232, 232, 236), QColor(150, 150, 158), QColor(98, 98, 104),
                         QColor(78, 80, 88),  QColor(42, 42, 48),    QColor(22, 22, 26),    QColor(44, 46, 52)};

// Words and values of made-up screens.
class Writer {
public:
    // The seed fixes the whole sequence, so a screen can be drawn again with the same values as
    // long as the calls on the writer stay the same and in the same order.
    explicit Writer(unsigned seed) : random_(seed) {}

    // Both ends are included, and from must not exceed to. The other methods get their randomness
    // here and move the one generator on, so an extra draw anywhere changes the values that follow
    // it on the screen.
    int number(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }
    // The size comes from the array's type, so the bound follows when an entry is added. The
    // result refers into the list and is valid only as long as the list is; an empty array has no
    // valid index to draw.
    template <typename T, size_t N>
    const T& pick(const std::array<T, N>& list) {
        return list[size_t(number(0, int(N) - 1))];
    }
    // The list must hold at least one entry, since with none the range would be 0 to -1.
    QString pickText(const QStringList& list) { return list.at(number(0, int(list.size()) - 1)); }

    // The count is drawn first, from `from` to `to` inclusive, then one word for each step, so a
    // word can come twice. Only the first letter is raised: words(2, 3) can give "Invoice
    // project".
    QString words(int from, int to) {
        static const std::array<const char*, 48> list = {
            "account", "settings", "capture", "library", "export", "window", "shared", "folder", "members",
            "billing", "invoice", "project", "review", "pending", "archive", "storage", "network", "security",
            "updates", "profile", "notifications", "display", "privacy", "session", "history", "devices",
            "recent", "default", "schedule", "backup", "quota", "region", "language", "keyboard", "payment",
            "workspace", "report", "status", "changes", "access", "owner", "viewer", "editor", "team",
            "released", "monthly", "weekly", "template"};
        QStringList out;
        for (int i = number(from, to); i > 0; --i) out << QString::fromLatin1(pick(list));
        QString s = out.join(QLatin1Char(' '));
        // A count of zero leaves the string empty, and then there is no first character to change.
        if (!s.isEmpty()) s[0] = s[0].toUpper();
        return s;
    }
    // Gives lower-case names joined by a dot, such as "jane.doe", the part of an address before
    // the @ sign. First and last names are drawn independently, which allows 12 x 12 = 144 pairs.
    QString name() {
        static const std::array<const char*, 12> first = {"jane", "omar", "lena", "marco", "priya", "tomas",
                                                          "alice", "yuki", "noah", "sofia", "ravi", "emma"};
        static const std::array<const char*, 12> last = {"doe", "haddad", "fischer", "rossi", "sharma", "novak",
                                                         "martin", "tanaka", "brown", "garcia", "iyer", "wilson"};
        return QString::fromLatin1(pick(first)) + QLatin1Char('.') + QString::fromLatin1(pick(last));
    }
    // A person's name as a screen shows it: "Dana Whitfield".
    QString person() {
        static const std::array<const char*, 14> first = {"Dana", "Omar", "Lena", "Marco", "Priya", "Tomas", "Alice",
                                                          "Yuki", "Noah", "Sofia", "Ravi", "Emma", "Kwame", "Ines"};
        static const std::array<const char*, 14> last = {"Whitfield", "Haddad", "Fischer", "Rossi",  "Sharma",
                                                         "Novak",     "Martin", "Tanaka",  "Brown",  "Garcia",
                                                         "Iyer",      "Wilson", "Mensah",  "Moreau"};
        return QString::fromLatin1(pick(first)) + QLatin1Char(' ') + QString::fromLatin1(pick(last));
    }
    // Takes the first letter of the first word and the whole last word: "Dana Whitfield" becomes
    // "d.whitfield@" and a domain. The domain is drawn anew on each call, so two calls for one
    // person can give different addresses; keep the result where the same address must appear
    // twice.
    QString emailOf(const QString& person) {
        static const std::array<const char*, 4> domains = {"example.com", "example.org", "acme.io", "example.co.uk"};
        const QStringList parts = person.toLower().split(QLatin1Char(' '));
        return parts.first().left(1) + QLatin1Char('.') + parts.last() + QLatin1Char('@') + QString::fromLatin1(pick(domains));
    }
    QString email() {
        static const std::array<const char*, 6> domains = {"example.com", "mail.example.org", "acme.io",
                                                           "corp.example.net", "studio.dev", "example.co.uk"};
        return name() + QLatin1Char('@') + QString::fromLatin1(pick(domains));
    }
    // The first number stays below 224, where multicast addresses begin, and the last avoids 0 and
    // 255, which often stand for a network and its broadcast address.
    QString ip() {
        return QStringLiteral("%1.%2.%3.%4").arg(number(10, 223)).arg(number(0, 255)).arg(number(0, 255)).arg(number(1, 254));
    }
    // Base62 without the capital I and small l, which many interface fonts draw alike.
    QString token(int length) {
        static const QString alphabet =
            QStringLiteral("ABCDEFGHJKLMNOPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz0123456789");
        QString s;
        // The bound is read from the alphabet, which has 60 characters (25 capitals, 25 small
        // letters and 10 digits), so editing the string needs no change here.
        for (int i = 0; i < length; ++i) s += alphabet.at(number(0, int(alphabet.size()) - 1));
        return s;
    }
    // The digits are drawn one by one as text, so leading zeros stay and the result has exactly
    // `length` characters.
    QString hex(int length) {
        static const QString digits = QStringLiteral("0123456789abcdef");
        QString s;
        for (int i = 0; i < length; ++i) s += digits.at(number(0, 15));
        return s;
    }
    // Runs from 1,000.00 to 99,999.99. The lower parts are padded with zeros to three and two
    // digits: draws of 7, 42 and 5 give "7,042.05", where unpadded they would read "7,42.5".
    QString amount() {
        return QStringLiteral("%1,%2.%3").arg(number(1, 99)).arg(number(0, 999), 3, 10, QLatin1Char('0'))
            .arg(number(0, 99), 2, 10, QLatin1Char('0'));
    }
    // The day stops at 28 so that it exists in whichever month is drawn, February included.
    QString date() {
        return QStringLiteral("2026-%1-%2").arg(number(1, 12), 2, 10, QLatin1Char('0')).arg(number(1, 28), 2, 10, QLatin1Char('0'));
    }
    // Hours run from 00 to 23 and both parts have two digits, as in "07:05", so the text is five
    // characters long on each call.
    QString time() {
        return QStringLiteral("%1:%2").arg(number(0, 23), 2, 10, QLatin1Char('0')).arg(number(0, 59), 2, 10, QLatin1Char('0'));
    }
    // A European or British mobile number written as people write them.
    QString internationalPhone() {
        // Builds a group of n digits as text, so a group may begin with zero: d(2) can give "07".
        auto d = [&](int n) {
            QString s;
            for (int i = 0; i < n; ++i) s += QLatin1Char(char('0' + number(0, 9)));
            return s;
        };
        // The six forms are equally likely and differ in how they group the digits, from pairs
        // after +33 to one run of eight after +49 151.
        switch (number(0, 5)) {
        case 0: return QStringLiteral("+33 6 %1 %2 %3 %4").arg(d(2), d(2), d(2), d(2));
        case 1: return QStringLiteral("+49 151 %1").arg(d(8));
        case 2: return QStringLiteral("+31 6 %1 %2").arg(d(4), d(4));
        case 3: return QStringLiteral("+34 612 %1 %2 %3").arg(d(2), d(2), d(2));
        case 4: return QStringLiteral("+39 347 %1 %2").arg(d(3), d(4));
        default: return QStringLiteral("+44 7700 900%1").arg(d(3));
        }
    }
    // One of five kinds of private value with equal chance. The settings page flags what it gets
    // from here as sensitive, so a kind that is not private should not be added.
    QString value() {
        switch (number(0, 4)) {
        case 0: return email();
        case 1: return ip();
        case 2: return QStringLiteral("sk_live_") + token(number(16, 24));
        // The prefix has 8 characters, so the whole key is 24 to 32 characters long and varies in
        // width from one draw to the next.
        case 3: return amount();
        // The two draws join into four digits from 1000 to 9999, so the group never starts with
        // zero: 415 and 3 give 4153.
        default: return QStringLiteral("+1 415 555 %1").arg(number(100, 999) * 10 + number(0, 9));
        }
    }

private:
    // The only state of the writer. Copying a Writer copies it too, and both copies would then
    // produce the same values, so the functions here pass the writer by reference.
    std::mt19937 random_;
};

// Draws on one screen in logical pixels and records the text it draws.
class Painter {
public:
    // Keeps references and owns neither object, so both must outlive the Painter. The QPainter has
    // to be open on the screen's own picture, with its scale equal to screen.scale, or the
    // recorded boxes will not lie over the text.
    Painter(Screen& screen, QPainter& p) : s_(screen), p_(p) {}

    // Draws text with its top-left corner at `at`; records it as an item.
    QRectF text(const QString& t, QPointF at, const QFont& font, QColor ink, Kind kind, bool sensitive = false) {
        const QRectF logical = draw(t, at, font, ink);
        // Drawing is in logical pixels but the item's box is in picture pixels. At scale 2, text
        // at (32, 24) that is 100 wide and 20 high is recorded as (64, 48, 200, 40), while `at`
        // stays (32, 24) for drawing it again later.
        const double k = s_.scale;
        s_.items.push_back(Item{t, QRectF(logical.x() * k, logical.y() * k, logical.width() * k, logical.height() * k),
                                kind, sensitive, font, at});
        // Callers get the logical box, so they can place the next thing beside it in the
        // coordinates they draw in, as message() does with the time after the name.
        return logical;
    }
    // Draws text that is not scored (avatar initials, bullets, icons).
    QRectF draw(const QString& t, QPointF at, const QFont& font, QColor ink) {
        // The metrics are those of the font alone, in logical pixels, so a scale set on the
        // painter does not enter the returned box.
        const QFontMetricsF m(font);
        p_.setFont(font);
        // Font and pen stay set on the shared painter after the call. Code that draws lines or
        // borders after text therefore sets its own pen again.
        p_.setPen(ink);
        // drawText places the baseline, not the top, so the ascent is added: with an ascent of 15,
        // text asked for at y 20 has its baseline at 35.
        p_.drawText(at + QPointF(0, m.ascent()), t);
        return QRectF(at.x(), at.y(), m.horizontalAdvance(t), m.ascent() + m.descent());
    }
    // A filled circle with a person's initials in white.
    void avatar(QPointF centre, double radius, QColor fill, const QString& initials, const QString& family) {
        // Without this the circle would get an outline in the colour of whatever was drawn last.
        p_.setPen(Qt::NoPen);
        p_.setBrush(fill);
        p_.drawEllipse(centre, radius, radius);
        QFont f = testing::namedFont(family);
        // The size is cut to whole pixels: a radius of 18 gives 14.4 and so 14. A radius under
        // 1.25 would give 0, which is no valid pixel size.
        f.setPixelSize(int(radius * 0.8));
        f.setWeight(QFont::DemiBold);
        const QFontMetricsF m(f);
        // draw() wants the top-left corner, so half the width and half the height of the initials
        // are taken off the centre.
        draw(initials, centre - QPointF(m.horizontalAdvance(initials) / 2, (m.ascent() + m.descent()) / 2), f, Qt::white);
        // The brush is cleared so that shapes meant as outlines, drawn later with the same
        // painter, are not filled with the avatar's colour.
        p_.setBrush(Qt::NoBrush);
    }
    // A pill with a word in it, the word scored as text.
    QRectF chip(const QString& t, QPointF at, const QFont& font, QColor fill, QColor ink) {
        const QFontMetricsF m(font);
        // Half a text height is added at either end and the pill is one and a half text heights
        // tall. A word 30 wide in a font 16 high gets a pill of 46 x 24.
        const QRectF pill(at.x(), at.y(), m.horizontalAdvance(t) + m.height(), m.height() * 1.5);
        p_.setPen(Qt::NoPen);
        p_.setBrush(fill);
        p_.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        p_.setBrush(Qt::NoBrush);
        // A quarter of the text height above and below centres the word in the pill: in the 46 x
        // 24 example it starts 8 across and 4 down. It goes through text(), so it becomes an item,
        // of kind plain and not sensitive.
        text(t, QPointF(at.x() + m.height() / 2, at.y() + m.height() * 0.25), font, ink, plain);
        return pill;
    }
    // A symbol of the icon font (not scored), its box `size` high at `at`.
    void icon(char16_t codepoint, QPointF at, double size, QColor ink) {
        // The codepoint is a single UTF-16 unit, so only symbols up to U+FFFF can be passed. The
        // size is cut to whole pixels, and the glyph is placed by the icon font's own ascent, as
        // in draw().
        QFont f(Fonts::symbolFamily());
        f.setPixelSize(int(size));
        draw(QString(QChar(codepoint)), at, f, ink);
    }
    QPainter& painter() { return p_; }

private:
    Screen& s_;
    QPainter& p_;
};

// The pixels of the screen that the characters text.mid(start, length) of an
// item are drawn on, found by drawing the item again on its own, cut to
// those characters and to the screen.
inline std::vector<QPoint> inkOf(const Screen& screen, const Item& item, qsizetype start, qsizetype length) {
    // Works in two units: item.at, the font metrics, from and to are logical, while item.rect and
    // area are picture pixels. That is why x is multiplied by k below and rect.top() is not.
    const double k = screen.scale;
    const QFontMetricsF m(item.font);
    // The piece starts where the text before it ends. With `at` at x 100, a prefix 40 wide and a
    // piece 30 wide, from is 140 and to is 170.
    const double from = item.at.x() + m.horizontalAdvance(item.text.left(start));
    const double to = item.at.x() + m.horizontalAdvance(item.text.left(start + length));
    // At scale 2 the example spans x 280 to 340, and the margin of two logical pixels widens it to
    // 276 to 344. Rounding goes outwards, and the cut to the picture drops text that runs past an
    // edge.
    const QRect area = QRectF(from * k, item.rect.top(), (to - from) * k, item.rect.height())
                           .adjusted(-2 * k, -2 * k, 2 * k, 2 * k).toAlignedRect().intersected(screen.picture.rect());
    std::vector<QPoint> ink;
    // A piece wholly outside the picture has no pixels, and an image of no size could not be
    // painted on.
    if (area.isEmpty()) return ink;
    QImage mask(area.size(), QImage::Format_Alpha8);
    // A new QImage holds undefined bytes, which would count as ink if they were not cleared first.
    mask.fill(0);
    QPainter p(&mask);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The shift comes before the scale because area is in picture pixels. For the example, logical
    // x 140 becomes 140 x 2 - 276 = 4 in the mask; with the two calls swapped the shift would
    // itself be doubled.
    p.translate(-area.topLeft());
    p.scale(k, k);
    // The clip is exact at the sides, so neighbouring characters inside the margin leave no ink,
    // and has 4 logical pixels to spare above and below for tall marks. The height is divided by k
    // to bring it back to logical pixels.
    p.setClipRect(QRectF(from, item.at.y() - 4, to - from, item.rect.height() / k + 8));
    p.setFont(item.font);
    p.setPen(Qt::black);
    // The whole text is drawn and the clip picks out the piece, so kerning and joined letters fall
    // as they did on the screen. The baseline is found in the same way as in Painter::draw, which
    // keeps the mask aligned with the picture.
    p.drawText(item.at + QPointF(0, m.ascent()), item.text);
    p.end();
    for (int y = 0; y < mask.height(); ++y) {
        // Rows are fetched one at a time because QImage pads them to a multiple of four bytes, so
        // the mask is not one unbroken run of pixels.
        const uchar* row = mask.constScanLine(y);
        // A pixel counts from 128 of 255, about half covered, which leaves out the faint edges of
        // smoothed glyphs. Mask coordinates are moved back by the area's corner: (4, 3) in an area
        // at (276, 50) is (280, 53) in the picture.
        for (int x = 0; x < mask.width(); ++x)
            if (row[x] >= 128) ink.push_back(area.topLeft() + QPoint(x, y));
    }
    return ink;
}

// Sizes are in pixels, so the text does not depend on the resolution of the display. Fractions are
// cut, and the size must be at least 1; callers that ask for px - 1 therefore need px of 2 or
// more.
inline QFont fontOf(const QString& family, double px, QFont::Weight weight = QFont::Normal) {
    QFont f = testing::namedFont(family);
    f.setPixelSize(int(px));
    f.setWeight(weight);
    return f;
}

// A picture of logical width x height at `scale`, filled with the page.
inline void begin(Screen& screen, int width, int height, int scale, const Theme& th) {
    // Call this before opening a QPainter on the picture, since it replaces the image. Painter
    // reads the scale when it records items, so it has to be set before any text is drawn.
    screen.scale = scale;
    // The image gets its full pixel size but no device pixel ratio, so a caller with a scale other
    // than 1 must scale its painter itself, as drawSettings does. At scale 2, 960 x 700 becomes
    // 1920 x 1400.
    screen.picture = QImage(width * scale, height * scale, QImage::Format_RGBA8888_Premultiplied);
    screen.picture.fill(th.page);
}

// "Dana Whitfield" gives "DW". Words in the middle are skipped, and a single word gives its first
// letter twice. An empty name gives an empty result, because split() still returns one empty part.
inline QString initialsOf(const QString& person) {
    const QStringList parts = person.split(QLatin1Char(' '));
    return parts.first().left(1) + parts.last().left(1);
}

// Callers index this with % 6, with number(0, 5) or with a fixed 2, so the count of six is written
// at those places as well and must change together with the array.
inline const std::array<QColor, 6> kAvatarColours = {QColor(229, 57, 53), QColor(30, 136, 229), QColor(67, 160, 71),
                                                     QColor(142, 36, 170), QColor(245, 124, 0), QColor(0, 137, 123)};

// Settings rows with grey hints, labelled fields, a table, code and a footer.
inline Screen drawSettings(const QString& family, const QString& mono, int px, bool dark, int scale, unsigned seed) {
    // Picks one of the two shared themes by reference; nothing is copied, and the theme is only
    // read.
    const Theme& th = dark ? kDark : kLight;
    Writer w(seed);
    constexpr int kWidth = 960;
    const QFont body = fontOf(family, px), bold = fontOf(family, px, QFont::DemiBold);
    // The small font never goes below 11 pixels: at px 11 the hints are as large as the body text.
    const QFont title = fontOf(family, px + 5, QFont::DemiBold), small = fontOf(family, std::max(11, px - 1));
    const QFont codeFont = fontOf(mono, px);
    // The line height is the unit of the vertical layout, so rows, fields and table spread with
    // the font instead of overlapping at larger sizes.
    const double lh = QFontMetricsF(body).height();

    Screen screen;
    // The height is settled before anything is drawn and has to cover the steps of y below: 2.4 +
    // 12 + 8.8 + 11.4 + 1.5 + 1 = 37.1 line heights, 48 pixels, five code lines and the footer's
    // own line. A section added to the page needs a larger figure here.
    begin(screen, kWidth, int(40 * lh + 160), scale, th);
    QPainter p(&screen.picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // From here on coordinates are logical. The factor must equal screen.scale, which
    // Painter::text uses to turn its boxes into picture pixels.
    p.scale(scale, scale);
    Painter d(screen, p);
    double y = 24;

    d.text(w.words(2, 3), QPointF(32, y), title, th.text, plain);
    y += lh * 2.4;

    // Settings rows: a label with a grey hint below, a value at the right.
    for (int i = 0; i < 4; ++i) {
        d.text(w.words(1, 3), QPointF(32, y), body, th.text, plain);
        // The value is kept in a variable because its width is needed to place it: it ends at x
        // 928, so one that is 100 wide starts at 828.
        const QString value = w.value();
        d.text(value, QPointF(kWidth - 32 - QFontMetricsF(body).horizontalAdvance(value), y), body, th.text, plain, true);
        d.text(w.words(4, 8), QPointF(32, y + lh * 1.25), small, i % 2 ? th.faint : th.grey, grey);
        y += lh * 3;
        // Text has changed the pen since the last line, so the border colour is set again in each
        // round.
        p.setPen(th.border);
        p.drawLine(QPointF(32, y - lh * 0.5), QPointF(kWidth - 32, y - lh * 0.5));
    }

    // A form: labels above bordered fields, two fields a row.
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            // The columns start at 32 and 492. With boxes 420 wide this leaves 40 between them and
            // ends the second at 912.
            const double x = 32 + col * 460;
            d.text(w.words(1, 2), QPointF(x, y), small, th.grey, grey);
            const QRectF box(x, y + lh * 1.3, 420, lh * 2.1);
            p.setPen(QPen(th.border, 1));
            p.setBrush(th.fieldPaper);
            p.drawRoundedRect(box, 5, 5);
            // True only for row 1 and column 1, where the sum is 2. So one field of the four shows
            // faint placeholder words and is not sensitive, and the other three hold private
            // values.
            const bool hint = (row + col) % 3 == 2;
            const QString value = hint ? w.words(2, 3) : w.value();
            d.text(value, QPointF(x + 10, box.center().y() - lh / 2), body, hint ? th.faint : th.text, field, !hint);
        }
        // The box ends 1.3 + 2.1 = 3.4 line heights below the label's top, which leaves one line
        // height before the next row.
        y += lh * 4.4;
    }

    // A table with a header row and grid lines.
    const std::array<double, 5> columns = {32, 222, 512, 712, kWidth - 32};
    const double rowHeight = lh * 1.9;
    p.setBrush(Qt::NoBrush);
    // The band is painted before the heads, which it would otherwise cover.
    p.fillRect(QRectF(32, y, kWidth - 64, rowHeight), th.header);
    const std::array<const char*, 4> heads = {"Member", "Address", "Amount", "Date"};
    for (int c = 0; c < 4; ++c) d.text(QString::fromLatin1(heads[size_t(c)]), QPointF(columns[size_t(c)] + 8, y + (rowHeight - lh) / 2), bold, th.text, table);
    for (int r = 1; r <= 5; ++r) {
        const double top = y + r * rowHeight;
        const double ty = top + (rowHeight - lh) / 2;
        const bool alt = r % 2 == 0;
        d.text(w.words(1, 2), QPointF(columns[0] + 8, ty), body, th.text, table);
        // Odd rows show an e-mail address and even rows an IP address. The amounts alternate
        // likewise, with a dollar sign on odd rows only, so both forms occur in one table.
        d.text(r % 2 ? w.email() : w.ip(), QPointF(columns[1] + 8, ty), body, th.text, table, true);
        d.text(alt ? w.amount() : QStringLiteral("$") + w.amount(), QPointF(columns[2] + 8, ty), body, th.text, table, true);
        d.text(w.date(), QPointF(columns[3] + 8, ty), body, r == 3 ? th.faint : th.grey, table);
    }
    p.setPen(QPen(th.border, 1));
    // Row 0 is the header, so six rows need seven lines, 0 to 6. The five entries of columns are
    // edges, which give four columns and five upright lines.
    for (int r = 0; r <= 6; ++r) p.drawLine(QPointF(32, y + r * rowHeight), QPointF(kWidth - 32, y + r * rowHeight));
    for (double x : columns) p.drawLine(QPointF(x, y), QPointF(x, y + 6 * rowHeight));
    y += 6 * rowHeight + lh * 1.5;

    // Code.
    const double codeLine = QFontMetricsF(codeFont).height() * 1.35;
    // The 24 extra pixels are the padding, 12 above the first line and 12 below the last.
    p.fillRect(QRectF(32, y, kWidth - 64, codeLine * 5 + 24), th.codePaper);
    // Entries of a braced list are evaluated from first to last, so the order of these lines also
    // fixes the order in which their values are drawn from w.
    const QStringList codeLines = {
        QStringLiteral("const token = \"ghp_%1\";").arg(w.token(30)),
        QStringLiteral("if (user.email == \"%1\") {").arg(w.email()),
        QStringLiteral("    connect(\"%1\", %2);").arg(w.ip()).arg(w.number(1024, 65535)),
        QStringLiteral("    retries += %1; // %2").arg(w.number(2, 9)).arg(w.words(2, 4).toLower()),
        QStringLiteral("}"),
    };
    // Only the first three lines hold private values (a token, an e-mail address and an IP
    // address), so the flag depends on their staying first.
    for (int i = 0; i < codeLines.size(); ++i) d.text(codeLines[i], QPointF(44, y + 12 + i * codeLine), codeFont, th.text, code, i < 3);
    y += codeLine * 5 + 24 + lh;

    // Footer in faint grey.
    d.text(w.words(5, 8), QPointF(32, y), small, th.faint, grey);
    d.text(QStringLiteral("Build %1.%2.%3").arg(w.number(1, 9)).arg(w.number(0, 30)).arg(w.number(100, 9999)),
           QPointF(kWidth - 200, y), small, th.faint, grey);
    // Painting is finished before the screen is handed back, so no painter is still open on the
    // picture when it is moved out.
    p.end();
    return screen;
}

// A log viewer: a tool bar, then long monospace key=value lines (150 and more
// characters) with times, levels, codes with underscores, versions, amounts,
// addresses and keys, every other line on a faintly striped row.
inline Screen drawLogs(const QString& mono, int px, bool dark, unsigned seed) {
    const Theme& th = dark ? kDark : kLight;
    Writer w(seed);
    constexpr int kWidth = 1480;
    const QFont font = fontOf(mono, px), ui = fontOf(QStringLiteral("Inter"), 13);
    const double lh = QFontMetricsF(font).height() * 1.45;
    Screen screen;
    // The 24 is the number of log lines in the loop below, and the two must change together. The
    // lines start at y 56, under a tool bar 44 high.
    begin(screen, kWidth, int(60 + 24 * lh + 20), 1, th);
    QPainter p(&screen.picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    Painter d(screen, p);
    p.fillRect(QRectF(0, 0, kWidth, 44), th.header);
    d.text(QStringLiteral("payments-api"), QPointF(16, 14), fontOf(QStringLiteral("Inter"), 14, QFont::DemiBold), th.text, plain);
    d.chip(QStringLiteral("Live"), QPointF(150, 11), ui, QColor(46, 125, 50), Qt::white);
    d.text(QStringLiteral("Filter: level>=info"), QPointF(260, 14), ui, th.grey, grey);
    const QStringList levels = {QStringLiteral("INFO"), QStringLiteral("WARN"), QStringLiteral("DEBUG"), QStringLiteral("ERROR")};
    const QStringList codes = {QStringLiteral("none"), QStringLiteral("card_declined"), QStringLiteral("rate_limit"),
                               QStringLiteral("invalid_request"), QStringLiteral("timeout_upstream")};
    const QStringList paths = {QStringLiteral("/api/v1/payments"), QStringLiteral("/api/v2/refunds"),
                               QStringLiteral("/v1/users/login"), QStringLiteral("/api/v1/invoices/list")};
    double y = 56;
    for (int i = 0; i < 24; ++i) {
        // A stripe starts 0.15 of a line above its text. The glyph box fills 1 / 1.45, about 0.69,
        // of the line, so this leaves nearly equal space above and below. It is painted first so
        // that it does not cover the text.
        if (i % 2) p.fillRect(QRectF(0, y - lh * 0.15, kWidth, lh), th.codePaper);
        // time() supplies hours and minutes, and the padded seconds and milliseconds follow, as in
        // "2026-03-14 09:05:07.042".
        const QString stamp = QStringLiteral("2026-03-%1 %2:%3.%4").arg(w.number(10, 28)).arg(w.time())
                                  .arg(w.number(0, 59), 2, 10, QLatin1Char('0')).arg(w.number(0, 999), 3, 10, QLatin1Char('0'));
        QString line = stamp + QStringLiteral(" level=") + w.pickText(levels) + QStringLiteral(" request_id=") + w.hex(12) +
                       QStringLiteral(" method=POST path=") + w.pickText(paths);
        // Six line shapes take turns, so 24 lines show each shape four times.
        switch (i % 6) {
        case 0: line += QStringLiteral(" status=204 amount=%1.%2 currency=EUR error_code=%3 user=%4")
                            .arg(w.number(1, 999)).arg(w.number(0, 99), 2, 10, QLatin1Char('0')).arg(w.pickText(codes), w.email()); break;
        case 1: line += QStringLiteral(" client_ip=%1 latency_ms=%2 retry_count=%3 client=ios_v%4.%5")
                            .arg(w.ip()).arg(w.number(10, 990)).arg(w.number(0, 5)).arg(w.number(1, 9)).arg(w.number(0, 20)); break;
        // This form of arg() replaces its markers in one pass and takes only strings, which is why
        // the status number is converted first.
        case 2: line += QStringLiteral(" phone=\"%1\" country=%2 status=%3 error_code=%4")
                            .arg(w.internationalPhone(), QStringLiteral("FR"), QString::number(w.number(200, 503)), w.pickText(codes)); break;
        case 3: line += QStringLiteral(" api_key=sk_live_%1 scope=payments_write expires_at=%2T%3:00Z")
                            .arg(w.token(24), w.date(), w.time()); break;
        case 4: line += QStringLiteral(" session_token=%1 user_agent=okhttp/4.%2 bytes_out=%3")
                            .arg(w.token(36)).arg(w.number(0, 12)).arg(w.number(1000, 99999)); break;
        // The one shape without a private item: amounts, a ledger id and a note.
        default: line += QStringLiteral(" amount=%1.%2 balance_after=%3.%4 ledger_id=lg_%5 note=\"%6\"")
                             .arg(w.number(1, 99)).arg(w.number(0, 99), 2, 10, QLatin1Char('0')).arg(w.number(100, 9999))
                             .arg(w.number(0, 99), 2, 10, QLatin1Char('0')).arg(w.hex(10), w.words(2, 3).toLower()); break;
        }
        // The flag follows the switch above: shapes 0 to 4 carry an address, a phone number or a
        // key, and shape 5 does not. A shape added or moved there needs this test changed as well.
        d.text(line, QPointF(16, y), font, th.text, code, i % 6 != 5);
        y += lh;
    }
    p.end();
    return screen;
}

// One message of a conversation: an avatar with initials, the name, a time
// and the text's lines.
inline double message(Painter& d, Writer& w, const Theme& th, const QString& family, int px, double x, double y,
                      const QString& person, const QStringList& lines) {
    // Returns the y at which the next message starts, so calls can be chained. A message takes one
    // line for the name, one for each text line and 0.6 of a line as a gap: with two lines of
    // height 25, a message at y 110 gives 110 + 90 = 200.
    const QFont body = fontOf(family, px), bold = fontOf(family, px, QFont::DemiBold), small = fontOf(family, px - 1);
    const double lh = QFontMetricsF(body).height() * 1.4;
    d.avatar(QPointF(x + 18, y + 18), 18, kAvatarColours[size_t(w.number(0, 5))], initialsOf(person), family);
    // The name's box is kept because the time follows it, 10 pixels after its right edge, wherever
    // a long or short name ends.
    const QRectF n = d.text(person, QPointF(x + 48, y), bold, th.text, plain);
    d.text(w.time(), QPointF(n.right() + 10, y + 1), small, th.grey, grey);
    y += lh;
    for (const QString& line : lines) {
        // Lines are flagged as sensitive without a look at their content, so a caller cannot mark
        // a harmless line as such.
        d.text(line, QPointF(x + 48, y), body, th.text, plain, true);
        y += lh;
    }
    return y + lh * 0.6;
}

// A support ticket: its subject, status chips, the customer's details and a
// conversation of messages with avatars.
inline Screen drawTicket(const QString& family, int px, bool dark, unsigned seed) {
    const Theme& th = dark ? kDark : kLight;
    Writer w(seed);
    constexpr int kWidth = 1200;
    const QFont body = fontOf(family, px), title = fontOf(family, px + 5, QFont::DemiBold), small = fontOf(family, px - 1);
    Screen screen;
    begin(screen, kWidth, 780, 1, th);
    QPainter p(&screen.picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    Painter d(screen, p);
    // Both names are kept, since the heading, initials and addresses further down must refer to
    // the same two people. They are drawn independently and could be equal.
    const QString customer = w.person(), agent = w.person();
    d.text(QStringLiteral("Ticket #%1: refund for a double charge").arg(w.number(10000, 99999)), QPointF(32, 24), title, th.text, plain);
    double x = 32;
    // Each chip starts 8 pixels after the one before it, so the row adapts to the width of the
    // words in the current font.
    x = d.chip(QStringLiteral("Open"), QPointF(x, 62), small, QColor(46, 125, 50), Qt::white).right() + 8;
    x = d.chip(QStringLiteral("High priority"), QPointF(x, 62), small, QColor(198, 40, 40), Qt::white).right() + 8;
    d.chip(QStringLiteral("Billing"), QPointF(x, 62), small, dark ? QColor(69, 90, 100) : QColor(207, 216, 220), th.text);

    // The customer panel at the right.
    p.fillRect(QRectF(860, 100, 308, 300), th.codePaper);
    d.text(QStringLiteral("Customer"), QPointF(876, 114), small, th.grey, grey);
    d.avatar(QPointF(896, 160), 20, kAvatarColours[size_t(w.number(0, 5))], initialsOf(customer), family);
    d.text(customer, QPointF(926, 152), fontOf(family, px, QFont::DemiBold), th.text, plain);
    d.icon(0xe0be, QPointF(876, 200), 16, th.grey);
    d.text(w.emailOf(customer), QPointF(900, 200), body, th.text, plain, true);
    d.icon(0xe0cd, QPointF(876, 232), 16, th.grey);
    d.text(w.internationalPhone(), QPointF(900, 232), body, th.text, plain, true);
    d.icon(0xe0c8, QPointF(876, 264), 16, th.grey);
    // Cut to 34 characters for the narrow panel: with a three-digit number the text ends after
    // "San Francisco, ", with two digits one letter more fits. The item records the cut string, so
    // the known text is what is drawn.
    d.text(QStringLiteral("%1 Market Street, San Francisco, CA 94103").arg(w.number(10, 999)).left(34), QPointF(900, 264), small, th.text, plain);
    d.text(QStringLiteral("Card ending %1").arg(w.number(1000, 9999)), QPointF(900, 296), body, th.text, plain);
    d.chip(QStringLiteral("VIP"), QPointF(876, 330), small, QColor(245, 124, 0), Qt::white);

    double y = 110;
    const QString first = customer.section(QLatin1Char(' '), 0, 0);
    // The lines are built before message() runs, so their values are drawn from w ahead of the
    // avatar's colour and the time. The returned y places the next message below this one.
    y = message(d, w, th, family, px, 32, y, customer,
                {QStringLiteral("Hello, I was charged twice for order %1 on %2.").arg(w.number(100000, 999999)).arg(w.date()),
                 QStringLiteral("You can reach me at %1 or on %2.").arg(w.emailOf(customer), w.internationalPhone())});
    y = message(d, w, th, family, px, 32, y, agent,
                {QStringLiteral("Hi %1, thanks for reaching out about the refund.").arg(first),
                 QStringLiteral("I have sent the details to %1 just now.").arg(w.emailOf(customer))});
    y = message(d, w, th, family, px, 32, y, customer,
                {QStringLiteral("Thank you! The second charge came from IP %1 at %2.").arg(w.ip(), w.time()),
                 QStringLiteral("My account number is %1, if that helps.").arg(w.number(10000000, 99999999))});
    y = message(d, w, th, family, px, 32, y, agent,
                {QStringLiteral("The refund of EUR %1.%2 is on its way, %3.").arg(w.number(10, 999)).arg(w.number(0, 99), 2, 10, QLatin1Char('0')).arg(first),
                 QStringLiteral("Write to %1 if anything else comes up.").arg(w.emailOf(agent))});
    // The reply box.
    p.setPen(QPen(th.border, 1));
    p.setBrush(th.fieldPaper);
    // The box starts where the last message ended, so it moves down when messages get longer or
    // the font larger.
    p.drawRoundedRect(QRectF(32, y, 800, 64), 8, 8);
    d.text(QStringLiteral("Write a reply..."), QPointF(48, y + 12), body, th.faint, grey);
    p.end();
    return screen;
}

// A chat: a list of conversations with avatars, previews, times and unread
// chips at the left, and the open conversation's bubbles at the right.
inline Screen drawChat(const QString& family, int px, bool dark, unsigned seed) {
    const Theme& th = dark ? kDark : kLight;
    Writer w(seed);
    constexpr int kWidth = 1200;
    const QFont body = fontOf(family, px), bold = fontOf(family, px, QFont::DemiBold), small = fontOf(family, px - 1);
    const double lh = QFontMetricsF(body).height();
    Screen screen;
    begin(screen, kWidth, 760, 1, th);
    QPainter p(&screen.picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    Painter d(screen, p);
    p.fillRect(QRectF(0, 0, 360, 760), th.codePaper);
    d.text(QStringLiteral("Messages"), QPointF(20, 20), fontOf(family, px + 5, QFont::DemiBold), th.text, plain);
    double y = 64;
    for (int i = 0; i < 9; ++i) {
        const QString person = w.person();
        d.avatar(QPointF(42, y + 22), 20, kAvatarColours[size_t(i % 6)], initialsOf(person), family);
        d.text(person, QPointF(72, y + 4), bold, th.text, plain);
        d.text(w.time(), QPointF(300, y + 5), small, th.grey, grey);
        // Rows 0, 3 and 6 preview a private address and the others plain words. The same test sets
        // the sensitive flag below, and the two must agree.
        const QString preview = i % 3 == 0 ? QStringLiteral("Sure, mail me at %1").arg(w.emailOf(person))
                                           : w.words(3, 4);
        d.text(preview, QPointF(72, y + 8 + lh), small, th.grey, grey, i % 3 == 0);
        // Rows 1 and 5 get an unread count.
        if (i % 4 == 1) d.chip(QString::number(w.number(1, 9)), QPointF(316, y + 4 + lh), small, QColor(30, 136, 229), Qt::white);
        y += 64;
    }
    // The open conversation.
    const QString other = w.person();
    d.avatar(QPointF(404, 36), 20, kAvatarColours[2], initialsOf(other), family);
    d.text(other, QPointF(434, 20), bold, th.text, plain);
    d.chip(QStringLiteral("Online"), QPointF(434, 20 + lh + 2), small, QColor(67, 160, 71), Qt::white);
    const QStringList said = {
        QStringLiteral("Hi %1, thanks for the quick call today.").arg(other.section(QLatin1Char(' '), 0, 0)),
        QStringLiteral("Here is the staging server: %1").arg(w.ip()),
        QStringLiteral("My number while travelling is %1").arg(w.internationalPhone()),
        QStringLiteral("Invite %1 to the review too.").arg(w.email()),
        QStringLiteral("The deploy key is ghp_%1").arg(w.token(36)),
        QStringLiteral("Great, see you on %1 at %2.").arg(w.date(), w.time()),
    };
    y = 100;
    for (int i = 0; i < said.size(); ++i) {
        const bool mine = i % 2 == 1;
        // The bubble is measured from its text, with 14 pixels of padding on either side; the text
        // is then drawn 14 in from the left edge.
        const double width = QFontMetricsF(body).horizontalAdvance(said[i]) + 28;
        // Own messages end at x 1168: one 300 wide starts at 868. The other person's start at 440,
        // clear of the avatar, which reaches to 420.
        const double x = mine ? kWidth - 32 - width : 440;
        if (!mine) d.avatar(QPointF(404, y + lh), 16, kAvatarColours[2], initialsOf(other), family);
        p.setPen(Qt::NoPen);
        p.setBrush(mine ? QColor(30, 136, 229) : th.header);
        p.drawRoundedRect(QRectF(x, y, width, lh * 2), 12, 12);
        d.text(said[i], QPointF(x + 14, y + lh / 2), body, mine ? QColor(Qt::white) : th.text, plain, true);
        d.text(w.time(), QPointF(mine ? x + width - 40 : x + 4, y + lh * 2 + 4), small, th.faint, grey);
        // The bubble is two line heights tall, and the 36 pixels after it hold the time and the
        // gap to the next bubble.
        y += lh * 2 + 36;
    }
    p.end();
    return screen;
}

// A password manager: a search field, then rows with a site icon in a
// coloured square, the site's name, the user name, bullets for the password
// and a copy chip; the selected entry's details at the right.
inline Screen drawVault(const QString& family, int px, bool dark, unsigned seed) {
    const Theme& th = dark ? kDark : kLight;
    Writer w(seed);
    constexpr int kWidth = 1200;
    const QFont body = fontOf(family, px), bold = fontOf(family, px, QFont::DemiBold), small = fontOf(family, px - 1);
    Screen screen;
    begin(screen, kWidth, 720, 1, th);
    QPainter p(&screen.picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    Painter d(screen, p);
    p.setPen(QPen(th.border, 1));
    p.setBrush(th.fieldPaper);
    p.drawRoundedRect(QRectF(24, 20, 660, 36), 8, 8);
    d.icon(0xe8b6, QPointF(34, 28), 20, th.grey);
    d.text(QStringLiteral("Search vault"), QPointF(62, 30), body, th.faint, grey);
    const QStringList sites = {QStringLiteral("GitHub"), QStringLiteral("Mail"), QStringLiteral("Bank of Example"),
                               QStringLiteral("Cloud Console"), QStringLiteral("Airline"), QStringLiteral("Router admin"),
                               QStringLiteral("Payroll"), QStringLiteral("Music")};
    // Runs parallel to sites: the symbol at a place belongs to the site at that place, and the
    // loop over sites relies on there being as many symbols.
    const std::array<char16_t, 8> icons = {0xe86f, 0xe0be, 0xe84f, 0xe2bd, 0xe539, 0xe63e, 0xe227, 0xe405};
    double y = 76;
    for (int i = 0; i < sites.size(); ++i) {
        // Row 2 is the selected one, and the details at the right take their title from sites[2],
        // so the two numbers belong together. The band is as tall as the step between rows and is
        // painted before the row's contents.
        if (i == 2) p.fillRect(QRectF(24, y - 6, 660, 62), th.header);
        p.setPen(Qt::NoPen);
        p.setBrush(kAvatarColours[size_t(i % 6)]);
        p.drawRoundedRect(QRectF(32, y, 40, 40), 8, 8);
        d.icon(icons[size_t(i)], QPointF(40, y + 8), 24, Qt::white);
        d.text(sites[i], QPointF(88, y + 2), bold, th.text, plain);
        // Rows 2 and 5 show a user name with an underscore, such as "jane_doe", in place of an
        // address, and are not flagged as sensitive.
        const QString user = i % 3 == 2 ? w.name().replace(QLatin1Char('.'), QLatin1Char('_')) : w.email();
        d.text(user, QPointF(88, y + 22), small, th.grey, grey, i % 3 != 2);
        // Drawn and not recorded, so the bullets are on the picture without being part of the
        // known text. Their number varies from 10 to 14.
        d.draw(QString(w.number(10, 14), QChar(0x2022)), QPointF(400, y + 10), body, th.text);
        d.chip(QStringLiteral("Copy"), QPointF(600, y + 6), small, th.codePaper, th.text);
        y += 62;
    }
    // Details of the selected entry.
    p.fillRect(QRectF(720, 20, 456, 680), th.codePaper);
    d.text(sites[2], QPointF(740, 36), fontOf(family, px + 5, QFont::DemiBold), th.text, plain);
    const QStringList labels = {QStringLiteral("Username"), QStringLiteral("Password"), QStringLiteral("Website"),
                                QStringLiteral("Phone"), QStringLiteral("Notes"), QStringLiteral("Recovery code")};
    // Runs parallel to labels. Place 1, the password, and place 5, the recovery code, are treated
    // apart by number in the loop below, so entries cannot be reordered freely.
    const QStringList values = {w.email(), QString(12, QChar(0x2022)), QStringLiteral("https://bank.example.com/login"),
                                w.internationalPhone(), QStringLiteral("pin: %1, branch %2").arg(w.number(1000, 9999)).arg(w.number(100, 999)),
                                QStringLiteral("%1-%2-%3").arg(w.hex(4), w.hex(4), w.hex(4))};
    y = 90;
    for (int i = 0; i < labels.size(); ++i) {
        d.text(labels[i], QPointF(740, y), small, th.grey, grey);
        if (i == 1) {
            d.draw(values[i], QPointF(740, y + 22), body, th.text);
            d.icon(0xe8f4, QPointF(1130, y + 20), 20, th.grey);
        } else {
            // The recovery code is recorded but not flagged; the other values that reach this line
            // are flagged as sensitive.
            d.text(values[i], QPointF(740, y + 22), body, th.text, plain, i != 5);
        }
        y += 64;
    }
    p.end();
    return screen;
}

// Contact cards in two columns: avatar, name, role, and rows of icon + value
// with international phone numbers, e-mail addresses and a city.
inline Screen drawContacts(const QString& family, int px, bool dark, unsigned seed) {
    const Theme& th = dark ? kDark : kLight;
    Writer w(seed);
    constexpr int kWidth = 1200;
    const QFont body = fontOf(family, px), bold = fontOf(family, px + 1, QFont::DemiBold), small = fontOf(family, px - 1);
    Screen screen;
    begin(screen, kWidth, 760, 1, th);
    QPainter p(&screen.picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    Painter d(screen, p);
    const QStringList roles = {QStringLiteral("Account manager"), QStringLiteral("Support lead"),
                               QStringLiteral("Finance"), QStringLiteral("Field engineer")};
    const QStringList cities = {QStringLiteral("Paris, France"), QStringLiteral("Berlin, Germany"),
                                QStringLiteral("Amsterdam, Netherlands"), QStringLiteral("Madrid, Spain"),
                                QStringLiteral("Milan, Italy"), QStringLiteral("London, United Kingdom")};
    for (int i = 0; i < 6; ++i) {
        // i % 2 picks the column and i / 2, a whole-number division, the row: card 3 is at (612,
        // 264). Cards of 564 x 220 leave 24 pixels between columns and 20 between rows, and the
        // last row ends at y 724 of 760.
        const double x = 24 + (i % 2) * 588, y = 24 + (i / 2) * 240;
        p.setPen(QPen(th.border, 1));
        p.setBrush(th.fieldPaper);
        p.drawRoundedRect(QRectF(x, y, 564, 220), 12, 12);
        // Kept for the initials, the name and the e-mail address, so that the three agree on a
        // card.
        const QString person = w.person();
        d.avatar(QPointF(x + 44, y + 44), 26, kAvatarColours[size_t(i % 6)], initialsOf(person), family);
        d.text(person, QPointF(x + 84, y + 24), bold, th.text, plain);
        d.text(w.pickText(roles), QPointF(x + 84, y + 48), small, th.grey, grey);
        d.icon(0xe0cd, QPointF(x + 24, y + 90), 18, th.grey);
        d.text(w.internationalPhone(), QPointF(x + 52, y + 90), body, th.text, plain, true);
        d.icon(0xe325, QPointF(x + 24, y + 120), 18, th.grey);
        d.text(w.internationalPhone(), QPointF(x + 52, y + 120), body, th.text, plain, true);
        d.icon(0xe0be, QPointF(x + 24, y + 150), 18, th.grey);
        d.text(w.emailOf(person), QPointF(x + 52, y + 150), body, th.text, plain, true);
        d.icon(0xe0c8, QPointF(x + 24, y + 180), 18, th.grey);
        d.text(w.pickText(cities), QPointF(x + 52, y + 180), body, th.text, plain);
        d.chip(i % 2 ? QStringLiteral("Customer") : QStringLiteral("Partner"), QPointF(x + 440, y + 24), small,
               i % 2 ? QColor(30, 136, 229) : QColor(142, 36, 170), Qt::white);
    }
    p.end();
    return screen;
}

// A dense data grid: a header row, twenty rows of small text in seven
// columns with grid lines, and a coloured status chip in each row.
inline Screen drawGrid(const QString& family, int px, bool dark, unsigned seed) {
    const Theme& th = dark ? kDark : kLight;
    Writer w(seed);
    constexpr int kWidth = 1280;
    const QFont body = fontOf(family, px), bold = fontOf(family, px, QFont::DemiBold), small = fontOf(family, px - 1);
    const double rowHeight = QFontMetricsF(body).height() * 1.7;
    Screen screen;
    // 21 rows are the header and twenty data rows. The table starts at y 24, which leaves 48
    // pixels below it.
    begin(screen, kWidth, int(48 + 21 * rowHeight + 24), 1, th);
    QPainter p(&screen.picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    Painter d(screen, p);
    // Eight edges bound seven columns. The last edge also ends the header band and the grid lines,
    // so the table reaches to 16 pixels from the right side.
    const std::array<double, 8> columns = {16, 86, 236, 496, 636, 766, 906, kWidth - 16};
    const std::array<const char*, 7> heads = {"ID", "Customer", "Email", "IP address", "Amount", "Status", "Updated"};
    const double top = 24;
    p.fillRect(QRectF(16, top, kWidth - 32, rowHeight), th.header);
    // Centres the text in its row: with a font 20 high the row is 34 and the text starts 7 below
    // its top.
    const double textDrop = (rowHeight - QFontMetricsF(body).height()) / 2;
    for (size_t c = 0; c < heads.size(); ++c) d.text(QString::fromLatin1(heads[c]), QPointF(columns[c] + 6, top + textDrop), bold, th.text, table);
    const QStringList states = {QStringLiteral("Paid"), QStringLiteral("Failed"), QStringLiteral("Refunded"), QStringLiteral("Pending")};
    const std::array<QColor, 4> stateColours = {QColor(46, 125, 50), QColor(198, 40, 40), QColor(69, 90, 100), QColor(245, 124, 0)};
    for (int r = 1; r <= 20; ++r) {
        const double ty = top + r * rowHeight + textDrop;
        const QString person = w.person();
        d.text(QString::number(w.number(1000, 9999)), QPointF(columns[0] + 6, ty), body, th.grey, table);
        d.text(person, QPointF(columns[1] + 6, ty), body, th.text, table);
        d.text(w.emailOf(person), QPointF(columns[2] + 6, ty), body, th.text, table, true);
        d.text(w.ip(), QPointF(columns[3] + 6, ty), body, th.text, table, true);
        d.text(QStringLiteral("%1.%2").arg(w.number(1, 9999)).arg(w.number(0, 99), 2, 10, QLatin1Char('0')), QPointF(columns[4] + 6, ty), body, th.text, table);
        // One draw picks both the word and its colour, so a state keeps its colour throughout the
        // grid; the two lists must stay in the same order.
        const int s = w.number(0, 3);
        // The pill holds its word a quarter of a text height down, so the chip is raised to bring
        // the word about level with the row. In the example it moves up 4.2 and so starts 2.8
        // below the top of the row.
        d.chip(states[s], QPointF(columns[5] + 6, ty - textDrop * 0.6), small, stateColours[size_t(s)], Qt::white);
        d.text(w.date() + QLatin1Char(' ') + w.time(), QPointF(columns[6] + 6, ty), body, th.grey, table);
    }
    // The grid comes last, over the header band, and needs its own pen because the chips and texts
    // have changed it.
    p.setPen(QPen(th.border, 1));
    // 21 rows need 22 lines, 0 to 21, so the bottom edge is drawn as well.
    for (int r = 0; r <= 21; ++r) p.drawLine(QPointF(16, top + r * rowHeight), QPointF(kWidth - 16, top + r * rowHeight));
    for (double x : columns) p.drawLine(QPointF(x, top), QPointF(x, top + 21 * rowHeight));
    p.end();
    return screen;
}

}  // namespace pictova::bench::ocr
