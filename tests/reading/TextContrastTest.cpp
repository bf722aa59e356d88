// Grey pictures prepared for the recognition engine: the stretched copy that
// layout analysis sees, and the lines of ink that it may leave out.

#include "platform/Fonts.h"
#include "reading/OCR.h"
#include "reading/TextContrast.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtTest>

#include "support/DrawnText.h"

using namespace pictova;
using namespace pictova::testing;

namespace {

// The share of pixels of a rectangle of a stretched picture that are ink.
double inkShare(const QImage& stretched, const QRect& r) {
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) ink += stretched.pixelColor(x, y).value() < 128;
    }
    return double(ink) / double(r.width() * r.height());
}

}  // namespace

class TextContrastTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Fonts::registerAll(); }

    // A bar of a darker grey along the page's edge (a status bar) carries text
    // of its own: beside the text the bar is paper, not ink, so the text does
    // not run into one dark blob with the bar's edge. Its letters stay ink.
    void aDarkerBarIsPaper_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("bar");
        QTest::newRow("grey bar") << 224 << 165;
        QTest::newRow("darker bar") << 250 << 150;
    }
    void aDarkerBarIsPaper() {
        QFETCH(int, page);
        QFETCH(int, bar);
        // The bar's top lies a few rows into a row of blocks, where the page
        // above outweighs it.
        QImage grey(600, 126, QImage::Format_Grayscale8);
        grey.fill(page);
        QPainter p(&grey);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont font = fontOf(QStringLiteral("Inter"), 12);
        text(p, QStringLiteral("Build finished in 42 seconds"), QPointF(40, 30), font, Qt::black);
        p.fillRect(QRect(0, 102, 600, 24), QColor(bar, bar, bar));
        text(p, QStringLiteral("Ln 4, Col 29  UTF-8  TypeScript"), QPointF(360, 107), font, Qt::black);
        p.end();
        const QImage stretched = TextContrast::stretchedLocally(grey);
        QVERIFY(!stretched.isNull());
        // The bar's paper above, below and beside its text...
        QCOMPARE(inkShare(stretched, QRect(360, 103, 200, 2)), 0.0);
        QCOMPARE(inkShare(stretched, QRect(340, 104, 16, 20)), 0.0);
        // ...and its letters and the page's still ink.
        QVERIFY(inkShare(stretched, QRect(360, 107, 180, 12)) > 0.1);
        QVERIFY(inkShare(stretched, QRect(40, 30, 150, 12)) > 0.1);
    }

    // A tile of that grey with dark initials, two blocks wide, is no bar: it
    // stays a shape, as layout analysis has always seen it beside the page.
    void aTileStaysAShape() {
        QImage grey(300, 120, QImage::Format_Grayscale8);
        grey.fill(224);
        QPainter p(&grey);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.fillRect(QRect(40, 40, 30, 30), QColor(150, 150, 150));
        text(p, QStringLiteral("PW"), QPointF(46, 55), fontOf(QStringLiteral("Inter"), 10), Qt::black);
        text(p, QStringLiteral("Priya Wilson"), QPointF(80, 48), fontOf(QStringLiteral("Inter"), 12), Qt::black);
        p.end();
        const QImage stretched = TextContrast::stretchedLocally(grey);
        QVERIFY(inkShare(stretched, QRect(44, 48, 22, 4)) > 0.9);
    }

    // Read whole: the status bar of an editor in a dark theme.
    void textOnABarBelowADarkPage() {
        QImage picture(900, 254, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(QColor(30, 30, 34));
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QFont code = fontOf(QStringLiteral("Liberation Mono"), 13);
        const QStringList source = {QStringLiteral("export function connect(region) {"),
                                    QStringLiteral("  return createClient({ region });"), QStringLiteral("}")};
        for (int i = 0; i < source.size(); ++i) text(p, source[i], QPointF(60, 40 + 22 * i), code, QColor(220, 220, 226));
        p.fillRect(QRectF(0, 230, 900, 24), QColor(21, 101, 192));
        const QString status = QStringLiteral("Ln 4, Col 29  UTF-8  TypeScript");
        text(p, status, QPointF(640, 235), fontOf(QStringLiteral("Inter"), 12), Qt::white);
        p.end();
        QStringList texts;
        for (const OCR::Line& l : OCR::read(picture, false)) texts << l.text.simplified();
        QVERIFY2(texts.contains(status.simplified()), qPrintable(texts.join(QLatin1String(" | "))));
    }

    // Lines of one character that layout analysis left out: line numbers in
    // a gutter and a closing brace are found; a filled square, a bar and a
    // ring far taller than the lines are not.
    void singleCharacters() {
        QImage ink(500, 260, QImage::Format_Grayscale8);
        ink.fill(255);
        QPainter p(&ink);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QFont code = fontOf(QStringLiteral("Liberation Mono"), 13);
        const QFontMetricsF m(code);
        QList<QRectF> known;
        QList<QRect> characters;
        for (int i = 0; i < 6; ++i) {
            const double y = 20 + 22 * i;
            text(p, QStringLiteral("value_%1 = compute(%1);").arg(i), QPointF(80, y), code, Qt::black);
            known.append(QRectF(80, y, m.horizontalAdvance(QStringLiteral("value_0 = compute(0);")), m.height()));
            text(p, QString::number(i + 1), QPointF(40, y), code, Qt::black);
            characters.append(QRect(40, int(y), int(m.horizontalAdvance(QLatin1Char('0'))) + 1, int(m.height())));
        }
        text(p, QStringLiteral("}"), QPointF(80, 152), code, Qt::black);
        characters.append(QRect(80, 152, int(m.horizontalAdvance(QLatin1Char('}'))) + 1, int(m.height())));
        // An outlined icon (a mobile phone) just before a line that was found.
        text(p, QStringLiteral("+44 7700 900231"), QPointF(100, 226), code, Qt::black);
        known.append(QRectF(100, 226, m.horizontalAdvance(QStringLiteral("+44 7700 900231")), m.height()));
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(84.5, 227.5, 8, 12), 2, 2);
        p.setPen(Qt::NoPen);
        p.fillRect(QRect(300, 180, 11, 11), Qt::black);  // a filled square
        p.fillRect(QRect(340, 178, 2, 14), Qt::black);   // a bar
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(QRect(440, 170, 40, 40));  // a ring
        p.end();
        const QList<QRect> found = TextContrast::inkLinesOutside(ink, known);
        for (const QRect& c : std::as_const(characters)) {
            const bool hit = std::any_of(found.begin(), found.end(), [&](const QRect& f) { return c.contains(f.center()); });
            QVERIFY2(hit, qPrintable(QStringLiteral("nothing found at %1,%2").arg(c.x()).arg(c.y())));
        }
        for (const QRect& f : found) {
            QVERIFY2(f.right() < 290, qPrintable(QStringLiteral("found at %1,%2").arg(f.x()).arg(f.y())));
            QVERIFY2(!f.intersects(QRect(84, 227, 10, 14)), "the icon was taken for a line");
        }
    }

    // Two or three characters alone on their row (a two-digit line number in
    // a gutter, a closing "};"), narrower than a line is wide: found too. A
    // filled square with a speck beside it is no character.
    void shortRuns_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("px");
        QTest::addColumn<QString>("run");
        QTest::newRow("Nimbus Mono PS 14, 18") << "Nimbus Mono PS" << 14 << "18";
        QTest::newRow("Nimbus Mono PS 14, 30") << "Nimbus Mono PS" << 14 << "30";
        QTest::newRow("Liberation Mono 13, };") << "Liberation Mono" << 13 << "};";
        QTest::newRow("DejaVu Sans Mono 12, 11") << "DejaVu Sans Mono" << 12 << "11";
    }
    void shortRuns() {
        QFETCH(QString, family);
        QFETCH(int, px);
        QFETCH(QString, run);
        QImage ink(500, 240, QImage::Format_Grayscale8);
        ink.fill(255);
        QPainter p(&ink);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QFont code = fontOf(family, px);
        const QFontMetricsF m(code);
        QList<QRectF> known;
        for (int i = 0; i < 5; ++i) {
            const double y = 20 + 24 * i;
            const QString line = QStringLiteral("  total_%1 += weights[%1];").arg(i);
            text(p, line, QPointF(120, y), code, Qt::black);
            // Layout analysis gives a line's box about its ink.
            known.append(m.tightBoundingRect(line).translated(120, y + m.ascent()));
        }
        text(p, run, QPointF(60, 150), code, Qt::black);
        const QRect expected(60, 150, int(m.horizontalAdvance(run)) + 1, int(m.height()));
        p.fillRect(QRect(300, 188, 11, 11), Qt::black);
        p.fillRect(QRect(313, 194, 3, 5), Qt::black);
        p.end();
        const QList<QRect> found = TextContrast::inkLinesOutside(ink, known);
        const bool hit = std::any_of(found.begin(), found.end(), [&](const QRect& f) { return expected.contains(f.center()); });
        QVERIFY2(hit, qPrintable(QStringLiteral("nothing found at %1,%2").arg(expected.x()).arg(expected.y())));
        for (const QRect& f : found) QVERIFY2(f.bottom() < 185, qPrintable(QStringLiteral("found at %1,%2").arg(f.x()).arg(f.y())));
    }

    // Two-digit line numbers (10 to 41) in a diff's or an editor's gutter,
    // where layout analysis left them out: each is found as a line, though narrower
    // than a line of words. Marks that are no characters (filled blocks, bars)
    // and an icon of two pieces just before a found line are not.
    void shortNumbersInAGutter_data() {
        QTest::addColumn<QString>("family");
        QTest::newRow("Nimbus Mono PS") << "Nimbus Mono PS";
        QTest::newRow("Liberation Mono") << "Liberation Mono";
        QTest::newRow("DejaVu Sans Mono") << "DejaVu Sans Mono";
    }
    void shortNumbersInAGutter() {
        QFETCH(QString, family);
        QImage ink(520, 760, QImage::Format_Grayscale8);
        ink.fill(255);
        QPainter p(&ink);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QFont code = fontOf(family, 13);
        const QFontMetricsF m(code);
        QList<QRectF> known;
        QList<QRect> numbers;
        for (int i = 0; i < 32; ++i) {
            const double y = 20 + 21.3 * i;
            const QString number = QString::number(10 + i);
            const QString line = QStringLiteral("  retries: %1").arg(i % 10);
            text(p, line, QPointF(150, y), code, Qt::black);
            // Layout analysis gives a line's ink, as tight as it lies.
            known.append(m.tightBoundingRect(line).translated(150, y + m.ascent()));
            text(p, number, QPointF(80, y), code, Qt::black);
            numbers.append(QRect(80, int(y), int(m.horizontalAdvance(number)) + 1, int(m.height())));
        }
        // An outlined icon of two pieces just before a line that was found.
        text(p, QStringLiteral("+44 7700 900231"), QPointF(120, 700), code, Qt::black);
        known.append(m.tightBoundingRect(QStringLiteral("+44 7700 900231")).translated(120, 700 + m.ascent()));
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(98.5, 701.5, 7, 11), 2, 2);
        p.drawLine(QPointF(108.5, 703), QPointF(108.5, 711));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.fillRect(QRect(380, 702, 5, 9), Qt::black);  // filled blocks
        p.fillRect(QRect(387, 702, 5, 9), Qt::black);
        p.fillRect(QRect(440, 702, 2, 9), Qt::black);  // bars
        p.fillRect(QRect(446, 702, 2, 9), Qt::black);
        p.end();
        const QList<QRect> found = TextContrast::inkLinesOutside(TextContrast::stretchedLocally(ink), known);
        QStringList missed;
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            const QRect& n = numbers[i];
            if (std::none_of(found.begin(), found.end(), [&](const QRect& f) { return n.contains(f.center()); })) {
                missed << QString::number(10 + i);
            }
        }
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("not found: ") + missed.join(QLatin1Char(' '))));
        for (const QRect& f : found) {
            QVERIFY2(f.bottom() < 698, qPrintable(QStringLiteral("found at %1,%2").arg(f.x()).arg(f.y())));
        }
    }

    // A lone hyphen a space before a line ("- name:" in a list) widens the
    // line's reading to take it in; other marks before a line do not.
    void dashBeforeALine_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a hyphen a space before") << "hyphen" << true;
        QTest::newRow("nothing") << "nothing" << false;
        QTest::newRow("a block") << "block" << false;
        QTest::newRow("a low stroke") << "underscore" << false;
        QTest::newRow("a hyphen after other ink") << "word and hyphen" << false;
        QTest::newRow("a hyphen far before") << "far hyphen" << false;
    }
    void dashBeforeALine() {
        QFETCH(QString, before);
        QFETCH(bool, taken);
        QImage ink(240, 40, QImage::Format_Grayscale8);
        ink.fill(255);
        QPainter p(&ink);
        const QRect line(120, 10, 80, 12);  // the letters layout analysis found
        p.fillRect(line, Qt::black);
        if (before == QLatin1String("hyphen")) p.fillRect(QRect(103, 16, 6, 1), Qt::black);
        if (before == QLatin1String("block")) p.fillRect(QRect(103, 13, 6, 6), Qt::black);
        if (before == QLatin1String("underscore")) p.fillRect(QRect(103, 21, 6, 1), Qt::black);
        if (before == QLatin1String("word and hyphen")) {
            p.fillRect(QRect(103, 16, 6, 1), Qt::black);
            p.fillRect(QRect(92, 10, 7, 12), Qt::black);
        }
        if (before == QLatin1String("far hyphen")) p.fillRect(QRect(80, 16, 6, 1), Qt::black);
        p.end();
        const int reach = 6;
        const int more = TextContrast::dashBefore(ink, line, reach);
        const int start = line.left() - reach - more;  // where the reading starts
        if (taken) QVERIFY2(start <= 103 && start >= 96, qPrintable(QString::number(start)));
        else QCOMPARE(more, 0);
    }

    // A call button or an avatar at the start of a line, far taller than
    // its text and a little apart from it, is left out of the line's
    // reading; a mark as tall as the text or an outline is not.
    void textAfterAShape_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QRect>("text");  // null: the line is read whole
        QTest::newRow("a round button") << "disc" << QRect(40, 15, 102, 12);
        QTest::newRow("a square avatar") << "square" << QRect(40, 15, 102, 12);
        QTest::newRow("nothing") << "nothing" << QRect();
        QTest::newRow("a bullet") << "bullet" << QRect();
        QTest::newRow("a ring") << "ring" << QRect();
    }
    void textAfterAShape() {
        QFETCH(QString, before);
        QFETCH(QRect, text);
        QImage ink(200, 40, QImage::Format_Grayscale8);
        ink.fill(255);
        QPainter p(&ink);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int x = 40; x < 140; x += 8) p.fillRect(QRect(x, 15, 6, 12), Qt::black);  // the letters
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        if (before == QLatin1String("disc")) p.drawEllipse(QRect(8, 5, 30, 30));
        if (before == QLatin1String("square")) p.fillRect(QRect(8, 5, 30, 30), Qt::black);
        if (before == QLatin1String("bullet")) p.drawEllipse(QRect(28, 17, 8, 8));
        if (before == QLatin1String("ring")) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Qt::black, 2));
            p.drawEllipse(QRect(8, 5, 30, 30));
        }
        p.end();
        const QRect found = TextContrast::textAfterShape(ink, QRect(8, 5, 140, 31));
        if (text.isNull()) QVERIFY2(found.isNull(), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(found.x()).arg(found.y()).arg(found.width()).arg(found.height())));
        if (text.isNull()) return;
        // The letters' rows and right end; from the paper after the shape.
        QCOMPARE(found.top(), text.top());
        QCOMPARE(found.bottom(), text.bottom());
        QCOMPARE(found.right(), text.right());
        QVERIFY2(found.left() >= 37 && found.left() <= text.left(), qPrintable(QString::number(found.left())));
    }

    // A name row that layout analysis left out, beside a round avatar two to
    // three times as tall as its small letters and a space or two apart from
    // them: the row is found on its own, as tall as its letters, and the
    // avatar is no part of it.
    void aRowBesideAnAvatar_data() {
        QTest::addColumn<double>("radius");
        QTest::newRow("a message's avatar") << 20.0;
        QTest::newRow("a table row's avatar") << 10.5;
    }
    void aRowBesideAnAvatar() {
        QFETCH(double, radius);
        QImage ink(500, 120, QImage::Format_Grayscale8);
        ink.fill(255);
        QPainter p(&ink);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(58 - radius, 42), radius, radius);
        const QFont name = fontOf(QStringLiteral("Noto Sans"), 12);
        text(p, QStringLiteral("Priya Wilson  03:40"), QPointF(70, 34), name, Qt::black);
        p.end();
        const QList<QRect> found = TextContrast::inkLinesOutside(ink, {});
        const QRectF row(70, 34, QFontMetricsF(name).horizontalAdvance(QStringLiteral("Priya Wilson  03:40")), QFontMetricsF(name).height());
        const bool alone = std::any_of(found.begin(), found.end(), [&](const QRect& f) {
            return f.left() >= 68 && f.height() < row.height() + 2 && QRectF(f).intersects(row);
        });
        QVERIFY(alone);
        for (const QRect& f : found) QVERIFY2(f.left() > 58 || f.right() < 70, qPrintable(QStringLiteral("%1,%2 %3x%4").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height())));
    }
};

QTEST_MAIN(TextContrastTest)
#include "TextContrastTest.moc"
