// Taking out of what the recogniser makes of one line the words that are no
// text: avatars, and words that two readings of the same ink both hold.

#include "reading/LineCleanup.h"

#include <QPainter>
#include <QtTest>

#include "support/LineFixtures.h"

using namespace pictova;
using namespace pictova::testing;

class LineCleanupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An avatar before a name, read as tall glyphs glued to it, goes; the
    // name's words and the line keep the height of its letters.
    void dropLeadingShape_data() {
        QTest::addColumn<GlyphList>("glyphs");
        QTest::addColumn<QString>("expected");
        const GlyphList circle = {
            {"(", QRectF(0, 0, 10, 40)}, {"0", QRectF(4, 4, 32, 32)}, {")", QRectF(27, 0, 11, 40)}};
        QTest::newRow("glued to the name") << nameAfter(circle, 46) << "Jonah Okafor";
        QTest::newRow("a word of its own") << nameAfter(circle + GlyphList{{" ", QRectF()}}, 46)
                                          << "Jonah Okafor";
        QTest::newRow("one letter as tall as the circle")
            << nameAfter({{"@", QRectF(0, 0, 34, 36)}}, 46) << "Jonah Okafor";
        QTest::newRow("a tall capital stays") << nameAfter({{"W", QRectF(0, 11, 16, 15)}}, 20) << "WJonah Okafor";
        QTest::newRow("a tall thin mark stays") << nameAfter({{"l", QRectF(0, 0, 3, 40)}}, 8) << "lJonah Okafor";
        QTest::newRow("a wide tall shape stays")
            << nameAfter({{"(", QRectF(0, 0, 40, 38)}, {"m", QRectF(40, 0, 40, 38)}}, 86) << "(mJonah Okafor";
    }
    void dropLeadingShape() {
        QFETCH(GlyphList, glyphs);
        QFETCH(QString, expected);
        OCR::Line line = lineOfGlyphs(glyphs);
        LineCleanup::dropLeadingShape(line);
        QCOMPARE(line.text, expected);
        QCOMPARE(line.words.size(), 2);
        QCOMPARE(line.text.mid(line.words.last().start, line.words.last().length), QStringLiteral("Okafor"));
        for (const OCR::Glyph& g : std::as_const(line.glyphs)) QVERIFY(g.start >= 0 && line.text.at(g.start) != QLatin1Char(' '));
        if (expected.startsWith(QLatin1String("Jonah"))) {
            QCOMPARE(line.words.first().start, 0);
            QCOMPARE(line.words.first().length, 5);
            QCOMPARE(line.words.first().box.height(), 11.0);
            QCOMPARE(line.box.height(), 11.0);
            QCOMPARE(line.boxFor(0, 1), std::optional<QRectF>(QRectF(46, 15, 7, 11)));
        }
    }









    // Of two readings of the same ink, the less confident one's words go,
    // but for a reading that ends inside a word that the other read whole on
    // its row: that word is the other reading's. Each line's letters are ten
    // pixels apart from its place (in letters) on the row.
    void dropRereadings_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("firstPlace");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("secondPlace");
        QTest::addColumn<int>("secondHeight");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("the surer cut at its end") << "code=none user=sotia" << 0 << "user=sofia.fischer@mail.example.org" << 10 << 20
                                                  << QStringList{"code=none", "user=sofia.fischer@mail.example.org"};
        QTest::newRow("the less sure reaching further back") << "a.fischer@mail.example.org code=none" << 9
                                                             << "user=sofia.fischer@mail.example.org" << 0 << 20
                                                             << QStringList{"a.fischer@mail.example.org code=none"};
        QTest::newRow("the whole word reaching lower") << "code=none user=sotia" << 0 << "user=sofia.fischer@mail.example.org" << 10
                                                       << 26 << QStringList{"code=none", "user=sofia.fischer@mail.example.org"};
        QTest::newRow("both whole") << "code=none user=sofia" << 0 << "user=sotia" << 10 << 20 << QStringList{"code=none user=sofia"};
        QTest::newRow("the less sure cut") << "user=sofia.fischer@mail.example.org" << 10 << "code=none user=sotia" << 0 << 20
                                           << QStringList{"user=sofia.fischer@mail.example.org", "code=none"};
        QTest::newRow("a much taller word") << "code=none user=sotia" << 0 << "user=sofia.fischer@mail.example.org" << 10 << 50
                                            << QStringList{"code=none user=sotia"};
    }
    void dropRereadings() {
        QFETCH(QString, first);
        QFETCH(int, firstPlace);
        QFETCH(QString, second);
        QFETCH(int, secondPlace);
        QFETCH(int, secondHeight);
        QFETCH(QStringList, expected);
        // The first reading is the surer; its words are 20 pixels high.
        auto placed = [](const QString& text, int place, double confidence, int height) {
            OCR::Line line = tenPixelWords(text, true);
            for (OCR::Word& w : line.words) {
                w.box.translate(10 * place, 0);
                w.box.setHeight(height);
                w.confidence = confidence;
                line.box = line.box.united(w.box);
            }
            for (OCR::Glyph& g : line.glyphs) g.box.translate(10 * place, 0);
            return line;
        };
        QList<OCR::Line> lines{placed(first, firstPlace, 0.9, 20), placed(second, secondPlace, 0.6, secondHeight)};
        LineCleanup::dropRereadings(lines);
        QStringList texts;
        for (const OCR::Line& line : std::as_const(lines)) {
            texts.append(line.text);
            // Each word's glyphs and text stay together.
            for (const OCR::Word& w : line.words) QVERIFY(!line.text.mid(w.start, w.length).contains(QLatin1Char(' ')));
            QCOMPARE(line.glyphs.size(), line.text.size() - line.text.count(QLatin1Char(' ')));
        }
        QCOMPARE(texts, expected);
    }





};

QTEST_MAIN(LineCleanupTest)
#include "LineCleanupTest.moc"
