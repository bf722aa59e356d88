// Telling a small letter from its capital where the two differ in one part
// only, as the capital K of an identifier ("apiKey") does from a small k, or
// are drawn alike (l, I and L), and a capital I from the T it is read as.

#include "platform/Fonts.h"
#include "reading/LetterCase.h"
#include "reading/OCR.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtTest>

#include "support/DrawnText.h"
#include "support/LineFixtures.h"

using namespace pictova;
using namespace pictova::testing;

namespace {

// Reads `rows` drawn one under the other in `font`, light or dark, and gives
// the text of all lines read, joined by spaces.
QString readRows(const QStringList& rows, const QFont& font, bool dark) {
    const QFontMetricsF metrics(font);
    double width = 0;
    for (const QString& row : rows) width = std::max(width, metrics.horizontalAdvance(row));
    const double step = metrics.height() * 1.4;
    QImage picture(int(width) + 60, int(step * rows.size()) + 40, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(pageOf(dark));
    QPainter p(&picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(dark ? QColor(220, 220, 226) : QColor(35, 35, 40));
    for (int i = 0; i < rows.size(); ++i) p.drawText(QPointF(24, 20 + i * step + metrics.ascent()), rows[i]);
    p.end();
    QStringList texts;
    for (const OCR::Line& line : OCR::read(picture, false)) texts << line.text;
    return texts.join(QLatin1Char(' '));
}

}  // namespace

class LetterCaseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        Fonts::registerAll();
        QVERIFY2(OCR::available(), "the English recognition data is missing");
    }

    // Keys of a configuration in code: the K of "apiKey" and "secretKey" is
    // a capital, the k's of "hooks" and "track" are small.
    void capitalKInCode_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("px");
        QTest::addColumn<bool>("dark");
        QTest::newRow("DejaVu Sans Mono 12, light") << "DejaVu Sans Mono" << 12 << false;
        QTest::newRow("Liberation Mono 13, dark") << "Liberation Mono" << 13 << true;
        QTest::newRow("Liberation Mono 14, light") << "Liberation Mono" << 14 << false;
        QTest::newRow("Nimbus Mono PS 14, light") << "Nimbus Mono PS" << 14 << false;
    }
    void capitalKInCode() {
        QFETCH(QString, family);
        QFETCH(int, px);
        QFETCH(bool, dark);
        const QStringList rows = {
            QStringLiteral("  apiKey: \"Zr8TqW3mNd6xPv2H\","),
            QStringLiteral("  secretKey: process.env.SECRET,"),
            QStringLiteral("  hooks: [\"track\", \"notify\"],"),
        };
        const QString all = readRows(rows, fontOf(family, px), dark);
        QVERIFY2(all.contains(QStringLiteral("apiKey:")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("secretKey:")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("hooks:")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("track")), qPrintable(all));
    }

    // In an interface font a small k stays small, beside an i's dot too.
    void smallKStays_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("dark");
        QTest::newRow("Liberation Sans, light") << "Liberation Sans" << false;
        QTest::newRow("Inter, light") << "Inter" << false;
        QTest::newRow("Inter, dark") << "Inter" << true;
    }
    void smallKStays() {
        QFETCH(QString, family);
        QFETCH(bool, dark);
        const QStringList rows = {QStringLiteral("Yuki Moreau asked for the Network keys"), QStringLiteral("Thank you, Mika")};
        const QString all = readRows(rows, fontOf(family, 13), dark);
        for (const QString& word : {QStringLiteral("Yuki"), QStringLiteral("asked"), QStringLiteral("Network"), QStringLiteral("keys"),
                                    QStringLiteral("Thank"), QStringLiteral("Mika")}) {
            QVERIFY2(all.contains(word), qPrintable(word + QStringLiteral(" in: ") + all));
        }
    }

    // A glyph read as L, or an l and an L read over one letter's place, is
    // the letter its ink shows: a small l where the stem stands in the middle
    // of its place, a capital L where it stands at the left. Unevenly spaced
    // letters, whose places are not known, stay as they were read.
    void mendSmallL_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<int>("at");
        QTest::addColumn<bool>("pair");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<bool>("even");
        QTest::addColumn<QString>("expected");
        QTest::newRow("L inside a key") << "sk_Live_ab7" << 3 << false << "l" << true << "sk_live_ab7";
        QTest::newRow("L drawn") << "sk_Live_ab7" << 3 << false << "L" << true << "sk_Live_ab7";
        QTest::newRow("L first in the word") << "Level=DEBUG" << 0 << false << "l" << true << "level=DEBUG";
        QTest::newRow("L last in the word") << "request_url=L" << 12 << false << "l" << true << "request_url=l";
        QTest::newRow("both over an l") << "sk_lLive_ab7" << 3 << true << "l" << true << "sk_live_ab7";
        QTest::newRow("both over an L") << "sk_lLive_ab7" << 3 << true << "L" << true << "sk_Live_ab7";
        QTest::newRow("uneven letters") << "sk_Live_ab7" << 3 << false << "l" << false << "sk_Live_ab7";
    }

    void mendSmallL() {
        QFETCH(QString, read);
        QFETCH(int, at);
        QFETCH(bool, pair);
        QFETCH(QString, drawn);
        QFETCH(bool, even);
        QFETCH(QString, expected);
        Fixture f = upright(read, at, pair, drawn, even);
        const QRectF place = f.line.glyphs[at].box.united(f.line.glyphs[pair ? at + 1 : at].box);
        LetterCase::mendSmallL(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
        QCOMPARE(f.line.words.size(), 1);
        QCOMPARE(f.line.words.first().length, expected.size());
        QCOMPARE(f.line.glyphs.size(), expected.size());
        for (qsizetype k = 0; k < f.line.glyphs.size(); ++k) QCOMPARE(f.line.glyphs[k].start, k);
        QCOMPARE(f.line.boxFor(at, 1), std::optional<QRectF>(place));
    }

    // A small l standing alone before a word is the pronoun I; other l's stay.
    void mendPronounI_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in a sentence") << "Hello, l was charged twice" << "Hello, I was charged twice";
        QTest::newRow("first word") << "l have sent it" << "I have sent it";
        QTest::newRow("before an apostrophe") << "Thanks, l'm away" << "Thanks, I'm away";
        QTest::newRow("after a number") << "add 5 l of water" << "add 5 l of water";
        QTest::newRow("before a capital") << "column l Total" << "column l Total";
        QTest::newRow("last word") << "press l" << "press l";
        QTest::newRow("inside a word") << "lower level" << "lower level";
    }

    void mendPronounI() {
        QFETCH(QString, read);
        QFETCH(QString, expected);
        OCR::Line line = tenPixelWords(read, false);
        LetterCase::mendPronounI(line);
        QCOMPARE(line.text, expected);
    }

    // A line of capitals drawn in a font, read with each I as a T: the I's
    // (with bars at top and foot in the programming fonts, a bare stem in
    // DejaVu Sans) come back as I's, and the T's, among them the typewriter
    // T of Nimbus Mono PS on its foot serif, stay T's. Light text on a dark
    // page is drawn as such and turned over, and the ink stretched, as the
    // reading does.
    void capitalIsReadAsT_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("px");
        QTest::addColumn<bool>("dark");
        for (const char* family : {"Liberation Mono", "DejaVu Sans Mono", "Nimbus Mono PS", "DejaVu Sans"}) {
            for (int px : {12, 13, 14, 16}) {
                for (bool dark : {false, true}) {
                    QTest::addRow("%s %d, %s", family, px, dark ? "dark" : "light") << QString::fromLatin1(family) << px << dark;
                }
            }
        }
    }

    void capitalIsReadAsT() {
        QFETCH(QString, family);
        QFETCH(int, px);
        QFETCH(bool, dark);
        const QString drawnText = QStringLiteral("AKIA7QTX EMAIL_TTL TIDE ID"), read = QString(drawnText).replace(QLatin1Char('I'), QLatin1Char('T'));
        const QFont font = testing::fontOf(family, px);
        const QFontMetricsF metrics(font);
        Fixture f;
        f.stretched = stretchedLine(drawnText, font, px, dark);
        // Each glyph's box is its own ink's, as the recogniser gives it.
        const double baseline = px + metrics.ascent();
        for (qsizetype i = 0; i < read.size(); ++i) {
            if (read.at(i) == QLatin1Char(' ')) continue;
            const QRectF ink = metrics.tightBoundingRect(drawnText.at(i));
            f.line.glyphs.append(OCR::Glyph{i, 1, ink.translated(20 + metrics.horizontalAdvance(drawnText.left(i)), baseline)});
        }
        f.line.text = read;
        f.line.box = QRectF(20, baseline - metrics.capHeight(), metrics.horizontalAdvance(drawnText), metrics.capHeight());
        LetterCase::mendCapitalIsReadAsT(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, drawnText);
    }

    // A name that begins with a capital I, beside words whose small l's must
    // stay: in fonts whose ascenders stand above the capitals (DejaVu Sans,
    // Noto Sans), where the ink tells even before a vowel ("Ian"), and in one
    // whose don't (Inter).
    void capitalIInNames_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("px");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("inkTells");
        QTest::newRow("Inter 13, light") << "Inter" << 13 << false << false;
        QTest::newRow("Inter 14, dark") << "Inter" << 14 << true << false;
        QTest::newRow("DejaVu Sans 13, light") << "DejaVu Sans" << 13 << false << true;
        QTest::newRow("DejaVu Sans 14, dark") << "DejaVu Sans" << 14 << true << true;
        QTest::newRow("Noto Sans 13, dark") << "Noto Sans" << 13 << true << true;
    }

    void capitalIInNames() {
        QFETCH(QString, family);
        QFETCH(int, px);
        QFETCH(bool, dark);
        QFETCH(bool, inkTells);
        QStringList rows = {
            QStringLiteral("Priya Iyer"),
            QStringLiteral("Marek Iyer"),
            QStringLiteral("Show less"),
            QStringLiteral("Dana left the channel"),
            QStringLiteral("Page layout"),
        };
        if (inkTells) rows << QStringLiteral("Ian Holbrook, HR");
        const QString all = readAll(drawn(rows, fontOf(family, px), dark));
        for (const QString& row : rows) QVERIFY2(all.contains(row), qPrintable(row + QStringLiteral(" not in:\n") + all));
    }
};

QTEST_MAIN(LetterCaseTest)
#include "LetterCaseTest.moc"
