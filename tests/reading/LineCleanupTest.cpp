// Mending what the recogniser makes of one line by the ink of the line:
// words that are no text, spaces and glyph boxes.

#include "reading/LineCleanup.h"

#include <QPainter>
#include <QtTest>

#include "support/LineFixtures.h"

using namespace pictova;
using namespace pictova::testing;

class LineCleanupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A space read where the ink has no gap for one: the words are one, and
    // where the ink between them is a low flat stroke, that is an underscore.
    void joinSplitWords_data() {
        QTest::addColumn<QString>("between");
        QTest::addColumn<QString>("expected");
        QTest::newRow("an underscore") << "underscore" << "latency_ms=415";
        QTest::newRow("a stroke at the middle") << "hyphen" << "latencyms=415";
        QTest::newRow("a real space") << "nothing" << "latency ms=415";
        QTest::newRow("an underscore a pixel off the letters") << "underscore apart" << "latency_ms=415";
        QTest::newRow("a low dot") << "low dot" << "latency ms=415";
        QTest::newRow("an underscore under the box before") << "underscore under the box before" << "latency_ms=415";
    }
    void joinSplitWords() {
        QFETCH(QString, between);
        QFETCH(QString, expected);
        Fixture f = twoWords(between);
        LineCleanup::joinSplitWords(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
        // Words and glyphs still point into the text.
        for (const OCR::Word& w : std::as_const(f.line.words)) {
            QVERIFY(w.start >= 0 && w.start + w.length <= f.line.text.size());
            QVERIFY(!f.line.text.mid(w.start, w.length).contains(QLatin1Char(' ')));
        }
        QCOMPARE(f.line.words.size(), expected.count(QLatin1Char(' ')) + 1);
        QCOMPARE(f.line.words.last().start + f.line.words.last().length, f.line.text.size());
        for (const OCR::Glyph& g : std::as_const(f.line.glyphs)) QVERIFY(f.line.text.at(g.start) != QLatin1Char(' '));
        // The underscore has its glyph, where it was drawn.
        if (expected.contains(QLatin1Char('_'))) QCOMPARE(f.line.boxFor(7, 1), std::optional<QRectF>(QRectF(80, 10, 8, 20)));
    }

    // On a line with a few word spaces, a space with less than half of their
    // usual gap is none (a narrow letter of a monospace font in a key);
    // gaps as wide as the line is high part columns and set no measure.
    void spacesAreMeasuredByTheLinesOwn_data() {
        QTest::addColumn<QList<int>>("gaps");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a narrow space among wide ones") << QList<int>{8, 8, 3, 8} << "w1 w2 w3w4 w5";
        QTest::newRow("every space narrow") << QList<int>{3, 3, 3, 3} << "w1 w2 w3 w4 w5";
        QTest::newRow("too few spaces to judge") << QList<int>{8, 3} << "w1 w2 w3";
        QTest::newRow("column gaps set no measure") << QList<int>{3, 30, 30, 30} << "w1 w2 w3 w4 w5";
    }
    void spacesAreMeasuredByTheLinesOwn() {
        QFETCH(QList<int>, gaps);
        QFETCH(QString, expected);
        Fixture f = spacedWords(gaps);
        LineCleanup::joinSplitWords(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
        QCOMPARE(f.line.words.size(), expected.count(QLatin1Char(' ')) + 1);
        for (const OCR::Glyph& g : std::as_const(f.line.glyphs)) QVERIFY(f.line.text.at(g.start) != QLatin1Char(' '));
    }

    // Inside a key or token a space must be as wide as a space of the font
    // (a third of the line's height here) and near the line's other word
    // spaces: small text leaves a little room beside some letters, and a key
    // read in two pieces is no key. Words of prose keep their spaces.
    void spacesInsideTokens_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QList<int>>("gaps");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a key alone") << QStringList{"AKIAPST", "JYPMX6NHECFEH"} << QList<int>{2} << "AKIAPSTJYPMX6NHECFEH";
        QTest::newRow("a key between words")
            << QStringList{"Key", "AKIAXHAR4UF", "JKAEPTMVU", "ok"} << QList<int>{5, 3, 5} << "Key AKIAXHAR4UFJKAEPTMVU ok";
        QTest::newRow("a token of both cases") << QStringList{"TkUUwKZct", "zRV6pQ2m"} << QList<int>{2} << "TkUUwKZctzRV6pQ2m";
        QTest::newRow("two keys a space apart")
            << QStringList{"AKIAPST4QX", "JYPMX6NHECFEH"} << QList<int>{5} << "AKIAPST4QX JYPMX6NHECFEH";
        QTest::newRow("a word before a number") << QStringList{"Total", "12345678901"} << QList<int>{2} << "Total 12345678901";
        QTest::newRow("a name before a code") << QStringList{"Invoice", "INV20260319"} << QList<int>{2} << "Invoice INV20260319";
        QTest::newRow("a short code") << QStringList{"AB12", "CD"} << QList<int>{2} << "AB12 CD";
        QTest::newRow("a key in quotes") << QStringList{"KEY=\"9jVGW9W9ky", "ffYwYUV4ir7\""} << QList<int>{2}
                                         << "KEY=\"9jVGW9W9kyffYwYUV4ir7\"";
        QTest::newRow("a key after a name") << QStringList{"secret=GYnBGn", "jZTMt", "ok"} << QList<int>{2, 6}
                                            << "secret=GYnBGnjZTMt ok";
        QTest::newRow("groups of a phone number") << QStringList{"+44", "7700", "900662."} << QList<int>{2, 2}
                                                  << "+44 7700 900662.";
        QTest::newRow("two letters before a code") << QStringList{"ID", "4F2A9C7B3D"} << QList<int>{2} << "ID 4F2A9C7B3D";
    }
    void spacesInsideTokens() {
        QFETCH(QStringList, words);
        QFETCH(QList<int>, gaps);
        QFETCH(QString, expected);
        Fixture f = spacedWords(gaps, words);
        LineCleanup::joinSplitWords(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
        QCOMPARE(f.line.words.size(), expected.count(QLatin1Char(' ')) + 1);
        for (const OCR::Glyph& g : std::as_const(f.line.glyphs)) QVERIFY(f.line.text.at(g.start) != QLatin1Char(' '));
    }

    // Glyphs the recogniser piled up at one place, where a word begins or
    // ends after a space it read, take the places the line's advance gives
    // them; their word reaches as far as they do. A narrow glyph on its own
    // is no pile.
    void settleGlyphBoxes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("piled");  // indices of glyphs piled up
        QTest::addColumn<double>("at");         // their left edge
        QTest::addColumn<QList<double>>("lefts");  // expected left edge of each glyph
        QTest::addColumn<double>("wordLeft");   // of the word holding the pile
        // Glyphs every 8 pixels from x = 10, 6 wide.
        auto places = [](const QString& text) {
            QList<double> lefts;
            for (qsizetype i = 0; i < text.size(); ++i) lefts << 10 + 8.0 * double(i);
            return lefts;
        };
        const QString key = QStringLiteral("live Z8Y6rE40Fyv");
        QTest::newRow("piled where a word begins") << key << QList<int>{5, 6, 7, 8} << 82.0 << places(key) << 50.0;
        const QString tail = QStringLiteral("token ab12cdXY");
        QList<double> tailPlaces = places(tail);
        QTest::newRow("piled where a word ends") << tail << QList<int>{12, 13} << 106.0 << tailPlaces << 58.0;
        QList<double> narrow = places(key);
        narrow[9] = 83.0;
        QTest::newRow("one narrow glyph") << key << QList<int>{9} << 83.0 << narrow << 50.0;
    }
    void settleGlyphBoxes() {
        QFETCH(QString, text);
        QFETCH(QList<int>, piled);
        QFETCH(double, at);
        QFETCH(QList<double>, lefts);
        QFETCH(double, wordLeft);
        GlyphList glyphs;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QString c = text.mid(i, 1);
            const QRectF box = piled.contains(int(i)) ? QRectF(at, 10, 0.5, 12) : QRectF(10 + 8.0 * double(i), 10, 6, 12);
            glyphs.append({c, c == QLatin1String(" ") ? QRectF() : box});
        }
        OCR::Line line = lineOfGlyphs(glyphs);
        const QString before = line.text;
        LineCleanup::settleGlyphBoxes(line);
        QCOMPARE(line.text, before);
        for (const OCR::Glyph& g : std::as_const(line.glyphs)) QCOMPARE(g.box.left(), lefts[g.start]);
        QCOMPARE(line.words.last().box.left(), wordLeft);
        QCOMPARE(line.words.first().box.left(), 10.0);
    }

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
