// Reading the parts of everyday screens that trip a reader up: avatars with
// initials beside names, icons before values and long monospace log lines.

#include "platform/Fonts.h"
#include "reading/OCR.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtTest>

#include "support/DrawnText.h"

using namespace pictova;
using namespace pictova::testing;

namespace {

// A coloured circle with white initials, as chats and tickets show people.
void avatar(QPainter& p, QPointF centre, double radius, QColor fill, const QString& initials) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
    const QFont f = fontOf(QStringLiteral("Inter"), int(radius * 0.8), QFont::DemiBold);
    const QFontMetricsF m(f);
    text(p, initials, centre - QPointF(m.horizontalAdvance(initials) / 2, (m.ascent() + m.descent()) / 2), f, Qt::white);
}

QStringList textsOf(const QList<OCR::Line>& lines) {
    QStringList out;
    for (const OCR::Line& l : lines) out << l.text;
    return out;
}

// Words whose boxes lie mostly (over half of the smaller) on another word's.
QStringList readTwice(const QList<OCR::Line>& lines) {
    QList<QPair<QString, QRectF>> words;
    for (const OCR::Line& l : lines) {
        for (const OCR::Word& w : l.words) words.append({l.text.mid(w.start, w.length), w.box});
    }
    auto area = [](const QRectF& r) { return r.isEmpty() ? 0.0 : r.width() * r.height(); };
    QStringList twice;
    for (qsizetype i = 0; i < words.size(); ++i) {
        for (qsizetype j = 0; j < i; ++j) {
            const double smaller = std::min(area(words[i].second), area(words[j].second));
            if (smaller > 0 && area(words[i].second.intersected(words[j].second)) > 0.5 * smaller) {
                twice << words[j].first + QStringLiteral(" / ") + words[i].first;
            }
        }
    }
    return twice;
}

}  // namespace

class ScreenReadingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        Fonts::registerAll();
        QVERIFY2(OCR::available(), "the English recognition data is missing");
    }

    // A message in a conversation: an avatar whose circle spans the name row
    // and the first row of the message. Both rows are read, each once, and
    // nothing of the circle is glued to them.
    void rowsBesideAnAvatar_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("circle");
        QTest::newRow("light, blue") << false << QColor(30, 136, 229);
        QTest::newRow("light, green") << false << QColor(67, 160, 71);
        QTest::newRow("dark, purple") << true << QColor(142, 36, 170);
    }
    void rowsBesideAnAvatar() {
        QFETCH(bool, dark);
        QFETCH(QColor, circle);
        QImage picture = page(640, 150, dark);
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QString name = QStringLiteral("Alice Rossi");
        const QString said = QStringLiteral("Thank you! The second charge came from IP 22.182.39.136 at 11:40.");
        const QString after = QStringLiteral("My account number is 91607937, if that helps.");
        avatar(p, QPointF(50, 58), 18, circle, QStringLiteral("AR"));
        text(p, name, QPointF(80, 40), fontOf(QStringLiteral("Inter"), 13, QFont::DemiBold), inkOf(dark));
        text(p, said, QPointF(80, 62), fontOf(QStringLiteral("Inter"), 13), inkOf(dark));
        text(p, after, QPointF(80, 84), fontOf(QStringLiteral("Inter"), 13), inkOf(dark));
        p.end();

        const QList<OCR::Line> lines = OCR::read(picture, false);
        const QStringList texts = textsOf(lines);
        QVERIFY2(texts.contains(name), qPrintable(texts.join(QLatin1String(" | "))));
        QVERIFY2(texts.contains(said), qPrintable(texts.join(QLatin1String(" | "))));
        QVERIFY2(texts.contains(after), qPrintable(texts.join(QLatin1String(" | "))));
        QVERIFY2(readTwice(lines).isEmpty(), qPrintable(readTwice(lines).join(QLatin1String(", "))));
    }

    // A round avatar with initials right before a name on one row, as tables
    // of people show them: the name is read without the circle, and its line
    // is as high as its letters.
    void avatarBeforeAName_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("gap");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<bool>("dark");
        QTest::newRow("Inter 14, large circle") << "Inter" << 14 << 16.0 << 10.0 << "JO" << false;
        QTest::newRow("Inter 14, large circle, dark") << "Inter" << 14 << 16.0 << 10.0 << "JO" << true;
        QTest::newRow("Inter 13, close") << "Inter" << 13 << 12.0 << 6.0 << "O" << false;
        QTest::newRow("DejaVu Sans 13") << "DejaVu Sans" << 13 << 12.0 << 8.0 << "LF" << false;
        QTest::newRow("Noto Sans 14, dark") << "Noto Sans" << 14 << 14.0 << 6.0 << "D" << true;
        QTest::newRow("Liberation Sans 12") << "Liberation Sans" << 12 << 11.0 << 6.0 << "MR" << false;
    }
    void avatarBeforeAName() {
        QFETCH(QString, family);
        QFETCH(int, size);
        QFETCH(double, radius);
        QFETCH(double, gap);
        QFETCH(QString, initials);
        QFETCH(bool, dark);
        QImage picture = page(420, 80, dark);
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QString name = QStringLiteral("Jonah Okafor");
        const QFont font = fontOf(family, size);
        const QFontMetricsF m(font);
        avatar(p, QPointF(40, 40), radius, QColor(47, 145, 199), initials);
        text(p, name, QPointF(40 + radius + gap, 40 - (m.ascent() + m.descent()) / 2), font, dark ? inkOf(dark) : QColor(51, 65, 85));
        p.end();
        const QList<OCR::Line> lines = OCR::read(picture, false);
        QCOMPARE(textsOf(lines), QStringList{name});
        QVERIFY2(lines.first().box.height() < 1.5 * (m.ascent() + m.descent()), qPrintable(QString::number(lines.first().box.height())));
    }

    // Light words on a tinted band along the picture's top or bottom edge (a
    // breadcrumb whose tallest letters the edge cuts, an editor's status
    // bar), above or below a page of dark text: read like the page's.
    void lightTextOnABandAtTheEdge_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("top");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QColor>("band");
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<double>("cut");  // pixels of the letters above the edge
        QTest::newRow("breadcrumb, slate band") << "Inter" << true << 26 << QColor(52, 73, 94) << QColor(200, 206, 214) << 1.0;
        QTest::newRow("breadcrumb, blue band") << "Noto Sans" << true << 22 << QColor(30, 90, 160) << QColor(220, 228, 240) << 1.0;
        QTest::newRow("status bar") << "Inter" << false << 24 << QColor(30, 136, 229) << QColor(Qt::white) << 0.0;
        QTest::newRow("status bar, purple") << "DejaVu Sans" << false << 22 << QColor(104, 58, 183) << QColor(235, 235, 240) << 0.0;
    }
    void lightTextOnABandAtTheEdge() {
        QFETCH(QString, family);
        QFETCH(bool, top);
        QFETCH(int, depth);
        QFETCH(QColor, band);
        QFETCH(QColor, ink);
        QFETCH(double, cut);
        const QString words = QStringLiteral("Settings, Members and roles, Overview");
        QImage picture = page(900, 200, false);
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QFont small = fontOf(family, 12), body = fontOf(family, 14);
        const QFontMetricsF m(small);
        const double bandTop = top ? 0 : picture.height() - depth;
        p.fillRect(QRectF(120, bandTop, picture.width() - 120, depth), band);
        // At the top the capitals' tops lie `cut` pixels above the edge.
        const double y = top ? -cut - (m.ascent() - m.capHeight()) : bandTop + (depth - m.ascent() - m.descent()) / 2;
        text(p, words, QPointF(560, y), small, ink);
        const QString body1 = QStringLiteral("The review of the quarterly budget is due on Friday.");
        const QString body2 = QStringLiteral("Send the figures to the finance team before noon.");
        text(p, body1, QPointF(140, 70), body, inkOf(false));
        text(p, body2, QPointF(140, 100), body, inkOf(false));
        p.end();
        const QStringList texts = textsOf(OCR::read(picture, false));
        // A capital that the edge cuts may come back small ("workspace"):
        // the words are what search and Simplify need.
        QVERIFY2(texts.contains(words, Qt::CaseInsensitive), qPrintable(texts.join(QLatin1String(" | "))));
        QVERIFY2(texts.contains(body1), qPrintable(texts.join(QLatin1String(" | "))));
    }

    // Status chips: light words on small coloured pills, too small for the
    // page's blocks to judge, beside text on the page. Both are read, also on
    // a dark page (where the pill is lighter than the page) and on short,
    // rounder chips.
    void wordsOnChips_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<bool>("dark");
        QTest::newRow("Inter, green") << "Inter" << "Refunded" << QColor(46, 125, 50) << false;
        QTest::newRow("DejaVu Sans, red") << "DejaVu Sans" << "High priority" << QColor(198, 40, 40) << false;
        QTest::newRow("Liberation Sans, blue") << "Liberation Sans" << "Customer" << QColor(30, 136, 229) << false;
        QTest::newRow("Inter, orange, short") << "Inter" << "VIP" << QColor(245, 124, 0) << false;
        QTest::newRow("Noto Sans, red, dark page") << "Noto Sans" << "Failed" << QColor(198, 40, 40) << true;
        QTest::newRow("Noto Sans, orange, dark page") << "Noto Sans" << "Pending" << QColor(245, 124, 0) << true;
    }
    void wordsOnChips() {
        QFETCH(QString, family);
        QFETCH(QString, word);
        QFETCH(QColor, fill);
        QFETCH(bool, dark);
        QImage picture = page(520, 90, dark);
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QFont font = fontOf(family, 13);
        const QFontMetricsF m(font);
        const QString label = QStringLiteral("Order 613323 status");
        text(p, label, QPointF(24, 36), font, inkOf(dark));
        const QRectF pill(240, 36 - m.height() * 0.25, m.horizontalAdvance(word) + m.height(), m.height() * 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        text(p, word, QPointF(pill.left() + m.height() / 2, 36), font, Qt::white);
        p.end();

        const QStringList texts = textsOf(OCR::read(picture, false));
        QVERIFY2(texts.contains(label), qPrintable(texts.join(QLatin1String(" | "))));
        QVERIFY2(texts.contains(word), qPrintable(texts.join(QLatin1String(" | "))));
    }

    // A table's status column: dark chips in rows close together, so that the
    // page's blocks of light text cut through them. Each chip is read whole.
    void chipsInAColumn() {
        QImage picture = page(360, 150, false);
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QFont font = fontOf(QStringLiteral("Liberation Sans"), 12);
        const QFontMetricsF m(font);
        const QString word = QStringLiteral("Refunded");
        for (int row = 0; row < 4; ++row) {
            const double y = 17 + 25 * row;
            text(p, QStringLiteral("%1.%2").arg(4595 + 37 * row).arg(10 + row), QPointF(24, y), font, inkOf(false));
            const QRectF pill(160, y - m.height() * 0.3, m.horizontalAdvance(word) + m.height(), m.height() * 1.5);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(69, 90, 100));
            p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
            text(p, word, QPointF(pill.left() + m.height() / 2, y), font, Qt::white);
        }
        p.end();

        const QStringList texts = textsOf(OCR::read(picture, false));
        QCOMPARE(texts.count(word), 4);
    }

    // A password list's rows: a password as bullets and a small "Copy" on a
    // pill barely darker than the page. At this size the word's letters
    // touch; it is still read.
    void smallWordWithTouchingLetters_data() {
        QTest::addColumn<QString>("family");
        QTest::newRow("Inter") << "Inter";
        QTest::newRow("Liberation Sans") << "Liberation Sans";
    }
    void smallWordWithTouchingLetters() {
        QFETCH(QString, family);
        QImage picture = page(420, 140, false);
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QFont font = fontOf(family, 12), body = fontOf(family, 13);
        const QFontMetricsF m(font);
        for (int row = 0; row < 2; ++row) {
            const double y = 20 + 62 * row;
            text(p, QString(12 - row, QChar(0x2022)), QPointF(24, y + 10), body, inkOf(false));
            const QRectF pill(224, y + 6, m.horizontalAdvance(QStringLiteral("Copy")) + m.height(), m.height() * 1.5);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(243, 244, 246));
            p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
            text(p, QStringLiteral("Copy"), QPointF(pill.left() + m.height() / 2, pill.top() + m.height() * 0.25), font, inkOf(false));
        }
        p.end();

        const QStringList texts = textsOf(OCR::read(picture, false));
        QVERIFY2(texts.count(QStringLiteral("Copy")) == 2, qPrintable(texts.join(QLatin1String(" | "))));
    }

    // A small l or a capital I that the recogniser first reads as a bar
    // ("|.moreau@", "| was") comes out as a letter.
    void noBarsAmongLetters_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("px");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("said");
        QTest::newRow("Noto Sans, dark") << "Noto Sans" << 14 << true << "You can reach me at l.moreau@acme.io or on +44 7700 900753.";
        QTest::newRow("Liberation Sans, light") << "Liberation Sans" << 12 << false << "l.haddad@acme.io";
        QTest::newRow("Inter, light") << "Inter" << 13 << false << "Hello, I was charged twice for order 390117 on 2026-07-26.";
    }
    void noBarsAmongLetters() {
        QFETCH(QString, family);
        QFETCH(int, px);
        QFETCH(bool, dark);
        QFETCH(QString, said);
        const QFont font = fontOf(family, px);
        QImage picture = page(int(QFontMetricsF(font).horizontalAdvance(said)) + 60, 60, dark);
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        text(p, said, QPointF(24, 20), font, inkOf(dark));
        p.end();

        const QString read = textsOf(OCR::read(picture, false)).join(QLatin1Char(' '));
        QVERIFY2(!read.contains(QLatin1Char('|')), qPrintable(read));
        // The text as drawn, with l and I taken as one: some fonts draw them alike.
        QCOMPARE(QString(read).replace(QLatin1Char('I'), QLatin1Char('l')), QString(said).replace(QLatin1Char('I'), QLatin1Char('l')));
    }

    // A light window on a dark desktop, captured with the desktop around it:
    // its title bar begins with an icon, so the window's outline steps at the
    // icon's end. Every line of the terminal inside is read whole, its
    // numbers included, wherever the window stands.
    void windowOnADarkDesktop_data() {
        QTest::addColumn<QPoint>("at");
        QTest::newRow("at 100, 60") << QPoint(100, 60);
        QTest::newRow("at 93, 47") << QPoint(93, 47);
        QTest::newRow("at 131, 70") << QPoint(131, 70);
    }
    void windowOnADarkDesktop() {
        QFETCH(QPoint, at);
        const QFont font = fontOf(QStringLiteral("DejaVu Sans Mono"), 11);
        QStringList rows;
        for (int n = 14; n <= 40; ++n) rows << QStringLiteral("log line %1").arg(n);
        QImage picture = page(700, 560, true);
        picture.fill(Qt::black);
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QRect window(at, QSize(380, 460));
        p.fillRect(window, Qt::white);
        // The title bar, its icon at the left and its title after it.
        p.fillRect(QRect(window.topLeft(), QSize(window.width(), 20)), QColor(214, 214, 214));
        p.fillRect(QRect(window.topLeft() + QPoint(4, 2), QSize(16, 16)), QColor(200, 40, 30));
        p.fillRect(QRect(window.topLeft() + QPoint(8, 6), QSize(8, 8)), QColor(20, 60, 160));
        const double pitch = QFontMetricsF(font).height() + 2;
        for (int i = 0; i < rows.size(); ++i) text(p, rows[i], QPointF(window.left() + 18, window.top() + 26 + pitch * i), font, Qt::black);
        p.end();

        QStringList read = textsOf(OCR::read(picture, false));
        read.removeIf([](const QString& t) { return !t.startsWith(QLatin1String("log")); });
        QCOMPARE(read, rows);
    }

    // A log viewer's rows: a time stamp and a long key=value line in a
    // monospace font. Layout analysis finds the stamp and the rest as two
    // stretches that overlap; each word is still read once.
    void longMonospaceLinesAreReadOnce_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("dark");
        QTest::newRow("DejaVu Sans Mono, light") << "DejaVu Sans Mono" << false;
        QTest::newRow("Liberation Mono, dark") << "Liberation Mono" << true;
    }
    void longMonospaceLinesAreReadOnce() {
        QFETCH(QString, family);
        QFETCH(bool, dark);
        const QStringList rows = {
            QStringLiteral("2026-03-18 05:13:32.369 level=DEBUG request_id=453bc6cf6c9e method=POST "
                           "path=/api/payments status=204 amount=12.62 currency=EUR user=ravi.tanaka@mail.example.org"),
            QStringLiteral("2026-03-14 14:29:42.765 level=ERROR request_id=eaa9822b3556 method=POST "
                           "path=/api/refunds client_ip=95.163.166.148 retry_count=3 client=ios"),
        };
        const QFont font = fontOf(family, 12);
        QImage picture = page(int(QFontMetricsF(font).horizontalAdvance(rows[0])) + 40, 80, dark);
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        for (int i = 0; i < rows.size(); ++i) text(p, rows[i], QPointF(16, 16 + 20 * i), font, inkOf(dark));
        p.end();

        const QList<OCR::Line> lines = OCR::read(picture, false);
        QVERIFY2(readTwice(lines).isEmpty(), qPrintable(readTwice(lines).join(QLatin1String(", "))));
        const QString all = textsOf(lines).join(QLatin1Char(' '));
        QCOMPARE(all.count(QStringLiteral("status=204")), 1);
        QCOMPARE(all.count(QStringLiteral("level=")), 2);
        QVERIFY2(all.contains(QStringLiteral("client_ip=95.163.166.148")), qPrintable(all));
    }

    // A shell's prompt, in bold green, ends in a dollar sign, whose stroke
    // runs above the capitals and below the baseline; the recogniser takes it
    // for an S glued to the folder's name. A real S beside it stays an S.
    void promptDollarSigns_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("dark");
        QTest::newRow("Liberation Mono, dark") << "Liberation Mono" << true;
        QTest::newRow("Liberation Mono, light") << "Liberation Mono" << false;
        QTest::newRow("DejaVu Sans Mono, dark") << "DejaVu Sans Mono" << true;
    }
    void promptDollarSigns() {
        QFETCH(QString, family);
        QFETCH(bool, dark);
        const QStringList rows = {
            QStringLiteral("ops@relay-31:~/invoices$ tail -n 40 logs/INVOICES"),
            QStringLiteral("ops@relay-31:~/invoices$ cp NOTES.md STATUS.md"),
        };
        const QFont font = fontOf(family, 13, QFont::Bold);
        const QColor green = dark ? QColor(120, 200, 120) : QColor(30, 120, 40);
        QImage picture = page(int(QFontMetricsF(font).horizontalAdvance(rows[0])) + 40, 80, dark);
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        for (int i = 0; i < rows.size(); ++i) text(p, rows[i], QPointF(16, 16 + 22 * i), font, green);
        p.end();

        const QString all = textsOf(OCR::read(picture, false)).join(QLatin1Char(' '));
        QCOMPARE(all.count(QStringLiteral("~/invoices$ ")), 2);
        QVERIFY2(all.contains(QStringLiteral("INVOICES")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("NOTES.md STATUS.md")), qPrintable(all));
    }

    // A block of code closed by "};" alone on its row: the brace and the
    // semicolon are read as they stand, not as letters or a digit.
    void closingBraceAlone_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("px");
        QTest::addColumn<bool>("dark");
        QTest::newRow("Liberation Mono 12, light") << "Liberation Mono" << 12 << false;
        QTest::newRow("Liberation Mono 14, light") << "Liberation Mono" << 14 << false;
        QTest::newRow("Liberation Mono 14, dark") << "Liberation Mono" << 14 << true;
        QTest::newRow("DejaVu Sans Mono 13, light") << "DejaVu Sans Mono" << 13 << false;
    }
    void closingBraceAlone() {
        QFETCH(QString, family);
        QFETCH(int, px);
        QFETCH(bool, dark);
        const QStringList rows = {QStringLiteral("export const limits = {"), QStringLiteral("  retries: 3,"),
                                  QStringLiteral("  timeoutMs: 2500,"), QStringLiteral("};"), QString(),
                                  QStringLiteral("export default limits;")};
        const QFont font = fontOf(family, px);
        const double step = QFontMetricsF(font).height() * 1.4;
        QImage picture = page(640, int(step * rows.size()) + 40, dark);
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        for (int i = 0; i < rows.size(); ++i) text(p, rows[i], QPointF(80, 20 + i * step), font, inkOf(dark));
        p.end();
        const QStringList texts = textsOf(OCR::read(picture, false));
        QVERIFY2(texts.contains(QStringLiteral("};")), qPrintable(texts.join(QStringLiteral(" | "))));
        QVERIFY2(texts.contains(QStringLiteral("export default limits;")), qPrintable(texts.join(QStringLiteral(" | "))));
    }

    // References in a workflow or a shell script ("${{ secrets.KEY }}",
    // "${NAME:-default}") on a diff's tinted rows: in a small Liberation Mono
    // the dollar's stroke shows only a pixel below the feet, yet before a
    // brace it is a dollar sign. An S before a brace without one stays.
    void dollarSignsBeforeBraces_data() {
        QTest::addColumn<int>("px");
        QTest::addColumn<bool>("dark");
        for (int px : {12, 13}) {
            for (bool dark : {false, true}) {
                QTest::newRow(qPrintable(QStringLiteral("%1 px, %2").arg(px).arg(dark ? "dark" : "light"))) << px << dark;
            }
        }
    }
    void dollarSignsBeforeBraces() {
        QFETCH(int, px);
        QFETCH(bool, dark);
        const QStringList rows = {
            QStringLiteral("SIGNING_KEY: ${{ secrets.SIGNING_KEY }}"),
            QStringLiteral("LOG_LEVEL: ${LOG_LEVEL:-info}"),
            QStringLiteral("struct S{ int id; };"),
        };
        const QFont font = fontOf(QStringLiteral("Liberation Mono"), px);
        const QColor tint = dark ? QColor(22, 56, 36) : QColor(228, 253, 234);
        QImage picture = page(520, 30 + 32 * int(rows.size()), dark);
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        for (int i = 0; i < rows.size(); ++i) {
            p.fillRect(QRectF(8, 14 + 32 * i, 504, 22), tint);
            text(p, rows[i], QPointF(40, 18 + 32 * i), font, inkOf(dark));
        }
        p.end();

        const QStringList read = textsOf(OCR::read(picture, false));
        QCOMPARE(read.size(), rows.size());
        QCOMPARE(read[0], rows[0]);
        QVERIFY2(read[1].startsWith(QStringLiteral("LOG_LEVEL: ${LOG_LEVEL:")), qPrintable(read[1]));
        QCOMPARE(read[2], rows[2]);
    }

    // The items of a list in a workflow file, each begun by a lone hyphen a
    // space before its key: the hyphen is read with the line.
    void listItemsKeepTheirDashes_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("dark");
        QTest::newRow("DejaVu Sans Mono, light") << "DejaVu Sans Mono" << false;
        QTest::newRow("Liberation Mono, dark") << "Liberation Mono" << true;
        QTest::newRow("Nimbus Mono PS, light") << "Nimbus Mono PS" << false;
    }
    void listItemsKeepTheirDashes() {
        QFETCH(QString, family);
        QFETCH(bool, dark);
        const QStringList rows = {
            QStringLiteral("steps:"),
            QStringLiteral("  - uses: actions/checkout@v4"),
            QStringLiteral("  - name: publish_artifacts"),
            QStringLiteral("  - uses: docker/login-action@v3"),
        };
        const QFont font = fontOf(family, 13);
        QImage picture = page(520, 30 + 24 * int(rows.size()), dark);
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        for (int i = 0; i < rows.size(); ++i) text(p, rows[i], QPointF(40, 16 + 24 * i), font, inkOf(dark));
        p.end();

        const QStringList read = textsOf(OCR::read(picture, false));
        QCOMPARE(read.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i) QCOMPARE(read[i], rows[i].trimmed());
    }

    // A diff's hunk headers: grey monospace text on a tinted row that begins
    // with "@@". At small sizes the rings of the two at signs run together
    // into dense ink, yet they are part of the text, not a symbol before it.
    void hunkHeadersKeepTheirAtSigns_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("dark");
        QTest::newRow("Liberation Mono, dark") << "Liberation Mono" << true;
        QTest::newRow("Liberation Mono, light") << "Liberation Mono" << false;
        QTest::newRow("DejaVu Sans Mono, dark") << "DejaVu Sans Mono" << true;
    }
    void hunkHeadersKeepTheirAtSigns() {
        QFETCH(QString, family);
        QFETCH(bool, dark);
        const QStringList rows = {
            QStringLiteral("@@ -41,6 +41,8 @@ services:"),
            QStringLiteral("@@ -97,7 +99,9 @@ def rotate(keys):"),
            QStringLiteral("@@ -12,5 +12,5 @@"),
        };
        const QFont font = fontOf(family, 13);
        const QColor tint = dark ? QColor(30, 42, 68) : QColor(219, 241, 253);
        const QColor grey = dark ? QColor(140, 148, 160) : QColor(96, 104, 116);
        QImage picture = page(480, 30 + 40 * int(rows.size()), dark);
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        for (int i = 0; i < rows.size(); ++i) {
            p.fillRect(QRectF(8, 14 + 40 * i, 464, 22), tint);
            text(p, rows[i], QPointF(40, 18 + 40 * i), font, grey);
        }
        p.end();

        const QStringList read = textsOf(OCR::read(picture, false));
        QCOMPARE(read.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i) QCOMPARE(read[i], rows[i]);
    }
};

QTEST_MAIN(ScreenReadingTest)
#include "ScreenReadingTest.moc"
