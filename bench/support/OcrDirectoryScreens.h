// A company directory for the recognition benchmark: people's phone numbers
// as address books and team pages show them. A narrow list at the left with
// a handset drawn close before each number, cards whose icons differ in size,
// colour and distance from their values, a table of office and mobile
// numbers in narrow columns, and recent calls with a round button before each
// number and a copy symbol after it. The numbers are written in their countries' own
// groupings. Texts, layouts and values are made up here.
#pragma once

#include "support/OcrScreens.h"

namespace pictova::bench::ocr {

// A number as it is written in its country, with the country code: the
// groups differ from one country to the next. Each can be dialled (the
// ranges are those in service, or set aside for films in the United States
// and the United Kingdom).
inline QString nationalPhone(Writer& w) {
    auto d = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i) s += QLatin1Char(char('0' + w.number(0, 9)));
        return s;
    };
    switch (w.number(0, 13)) {
    case 0: return QStringLiteral("+33 7 %1 %2 %3 %4").arg(d(2), d(2), d(2), d(2));
    case 1: return QStringLiteral("+49 170 %1 %2").arg(d(3), d(4));
    case 2: return QStringLiteral("+44 20 7946 0%1").arg(d(3));
    case 3: return QStringLiteral("+31 20 %1 %2").arg(d(3), d(4));
    case 4: return QStringLiteral("+46 70 %1 %2 %3").arg(d(3), d(2), d(2));
    case 5: return QStringLiteral("+41 79 %1 %2 %3").arg(d(3), d(2), d(2));
    case 6: return QStringLiteral("+353 87 %1 %2").arg(d(3), d(4));
    case 7: return QStringLiteral("+32 470 %1 %2 %3").arg(d(2), d(2), d(2));
    case 8: return QStringLiteral("+45 2%1 %2 %3 %4").arg(d(1), d(2), d(2), d(2));
    case 9: return QStringLiteral("+48 5%1 %2 %3").arg(d(2), d(3), d(3));
    case 10: return QStringLiteral("+351 91%1 %2 %3").arg(d(1), d(3), d(3));
    case 11: return QStringLiteral("+1 (212) 555-01%1").arg(d(2));
    case 12: return QStringLiteral("+61 4%1 %2 %3").arg(d(2), d(3), d(3));
    default: return QStringLiteral("+81 90 %1 %2").arg(d(4), d(4));
    }
}

// The directory: a narrow list of people, four cards and a table of numbers.
inline Screen drawDirectory(const QString& family, int px, bool dark, unsigned seed) {
    const Theme& th = dark ? kDark : kLight;
    Writer w(seed);
    constexpr int kWidth = 1240;
    const QFont body = fontOf(family, px), bold = fontOf(family, px, QFont::DemiBold), small = fontOf(family, px - 1);
    const double lh = QFontMetricsF(body).height();
    const QColor accent = dark ? QColor(100, 181, 246) : QColor(25, 118, 210);
    Screen screen;
    begin(screen, kWidth, 900, 1, th);
    QPainter p(&screen.picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    Painter d(screen, p);
    // Handsets, a mobile, a pin and a building; drawn in the text's colour
    // or the accent, as large as the text or a little larger.
    const std::array<char16_t, 4> phones = {0xe0b0, 0xe0cd, 0xe324, 0xe325};

    // The list at the left, 250 px wide: name, then a handset close before
    // the number.
    p.fillRect(QRectF(0, 0, 260, 900), th.codePaper);
    d.text(QStringLiteral("People"), QPointF(20, 18), fontOf(family, px + 4, QFont::DemiBold), th.text, plain);
    double y = 60;
    for (int i = 0; i < 9; ++i) {
        d.text(w.person(), QPointF(20, y), bold, th.text, plain);
        const double size = std::round(px * (1.0 + 0.1 * w.number(0, 3)));
        const double gap = w.number(1, 5);
        d.icon(phones[size_t(w.number(0, 1))], QPointF(20, y + lh * 1.2 + (lh - size) / 2), size, th.text);
        d.text(nationalPhone(w), QPointF(20 + size + gap, y + lh * 1.2), body, th.text, plain, true);
        y += lh * 3.2;
    }

    // Four cards: the icons before the values (numbers, an address with a pin
// before it, an e-mail address) differ in size, colour and gap.
    const QStringList streets = {QStringLiteral("Harbour Road, Cork"), QStringLiteral("Mill Lane, Utrecht"),
                                 QStringLiteral("Station Street, Porto"), QStringLiteral("Elm Avenue, Lyon"),
                                 QStringLiteral("Quay Street, Gothenburg"), QStringLiteral("Park Drive, Hamburg")};
    for (int c = 0; c < 4; ++c) {
        const double x = 284 + (c % 2) * 480, top = 20 + (c / 2) * 250;
        p.setPen(QPen(th.border, 1));
        p.setBrush(th.fieldPaper);
        p.drawRoundedRect(QRectF(x, top, 456, 230), 10, 10);
        const QString person = w.person();
        d.text(person, QPointF(x + 20, top + 18), fontOf(family, px + 2, QFont::DemiBold), th.text, plain);
        const QColor ink = c % 2 ? accent : th.text;
        const double size = std::round(px * (1.1 + 0.1 * w.number(0, 4)));
        const double gap = w.number(2, 9);
        double row = top + 18 + lh * 2.2;
        for (int k = 0; k < 3; ++k) {
            d.icon(phones[size_t(w.number(0, 3))], QPointF(x + 20, row + (lh - size) / 2), size, ink);
            d.text(nationalPhone(w), QPointF(x + 20 + size + gap, row), body, th.text, plain, true);
            row += lh * 1.9;
        }
        d.icon(0xe0c8, QPointF(x + 20, row + (lh - size) / 2), size, ink);
        d.text(QStringLiteral("%1 %2").arg(w.number(2, 480)).arg(w.pickText(streets)), QPointF(x + 20 + size + gap, row),
               body, th.text, plain, true);
        row += lh * 1.9;
        d.icon(0xe0be, QPointF(x + 20, row + (lh - size) / 2), size, ink);
        d.text(w.emailOf(person), QPointF(x + 20 + size + gap, row), body, th.text, plain, true);
    }

    // A table of desk and mobile numbers in narrow columns, with a small
    // handset before each mobile number.
    const double tableTop = 540;
    const std::array<double, 5> columns = {284, 474, 644, 854, 1220};
    p.fillRect(QRectF(columns[0], tableTop, columns[4] - columns[0], lh * 1.8), th.header);
    const std::array<const char*, 4> heads = {"Name", "Desk", "Mobile", "Team"};
    for (size_t k = 0; k < heads.size(); ++k)
        d.text(QString::fromLatin1(heads[k]), QPointF(columns[k] + 8, tableTop + lh * 0.4), bold, th.text, table);
    const QStringList teams = {QStringLiteral("Payments"), QStringLiteral("Support"), QStringLiteral("Field service"),
                               QStringLiteral("Finance")};
    for (int r = 1; r <= 5; ++r) {
        const double ry = tableTop + r * lh * 1.8 + lh * 0.4;
        d.text(w.person(), QPointF(columns[0] + 8, ry), body, th.text, table);
        d.text(nationalPhone(w), QPointF(columns[1] + 8, ry), small, th.text, table, true);
        const double size = std::round(px * 0.9);
        d.icon(phones[2], QPointF(columns[2] + 6, ry + (lh - size) / 2), size, th.grey);
        d.text(nationalPhone(w), QPointF(columns[2] + 6 + size + 2, ry), small, th.text, table, true);
        d.text(w.pickText(teams), QPointF(columns[3] + 8, ry), body, th.grey, table);
        p.setPen(QPen(th.border, 1));
        p.drawLine(QPointF(columns[0], ry + lh * 1.4), QPointF(columns[4], ry + lh * 1.4));
    }

    // Recent calls: a white handset on a tinted round button before a number
    // in larger bold type, a copy symbol after it, then when and how long.
    const double callsTop = 760;
    d.text(QStringLiteral("Recent calls"), QPointF(284, callsTop), fontOf(family, px + 2, QFont::DemiBold), th.text, plain);
    const QFont large = fontOf(family, px + 2, QFont::DemiBold);
    const double largeHeight = QFontMetricsF(large).height();
    for (int r = 0; r < 3; ++r) {
        const double ry = callsTop + lh * 2 + r * largeHeight * 2.2;
        const double x = 284 + (r % 2) * 10;
        const double radius = std::round(largeHeight * 0.75);
        p.setPen(Qt::NoPen);
        p.setBrush(kAvatarColours[size_t((r + 1) % 6)]);
        p.drawEllipse(QPointF(x + radius, ry + largeHeight / 2), radius, radius);
        p.setBrush(Qt::NoBrush);
        const double size = std::round(radius * 1.2);
        d.icon(phones[size_t(r % 2)], QPointF(x + radius - size / 2, ry + largeHeight / 2 - size / 2), size, Qt::white);
        const QString number = nationalPhone(w);
        const double at = x + 2 * radius + w.number(3, 8);
        d.text(number, QPointF(at, ry), large, th.text, plain, true);
        const double after = at + QFontMetricsF(large).horizontalAdvance(number) + w.number(3, 8);
        d.icon(0xe14d, QPointF(after, ry + (largeHeight - px) / 2), px, th.grey);
        d.text(QStringLiteral("%1 %2, %3 min").arg(w.date(), w.time()).arg(w.number(1, 59)), QPointF(at + 260, ry + 2), body,
               th.grey, grey);
    }
    p.end();
    return screen;
}

}  // namespace pictova::bench::ocr
