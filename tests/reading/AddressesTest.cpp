// Mending e-mail and network addresses as read: at signs, periods and
// letters of an address read for others.

#include "reading/Addresses.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtTest>

#include "support/DrawnText.h"
#include "support/LineFixtures.h"

using namespace pictova;
using namespace pictova::testing;

class AddressesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Letters read over the ink of an "@" between an address's name and its
    // host are the "@", where that ink reaches below the line and encloses a
    // counter; drawn as a letter, or where the word is no address, they stay.
    // A letter read over a piece of an "@" read after it goes.
    void mendAtSigns_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<int>("runStart");
        QTest::addColumn<int>("runLength");
        QTest::addColumn<QString>("ink");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fi after a key") << "user=jane.martinfiacme.io" << 16 << 2 << "at" << "user=jane.martin@acme.io";
        QTest::newRow("f") << "noah.wilsonfexample.com" << 11 << 1 << "at" << "noah.wilson@example.com";
        QTest::newRow("l before a long host") << "sofia.rossilcorp.example.net" << 11 << 1 << "at" << "sofia.rossi@corp.example.net";
        QTest::newRow("a letter drawn") << "user=jane.martinfiacme.io" << 16 << 2 << "letter" << "user=jane.martinfiacme.io";
        QTest::newRow("no host") << "user=jane.martinfiacme" << 16 << 2 << "at" << "user=jane.martinfiacme";
        QTest::newRow("an @ read already") << "jane@martinfiacme.io" << 11 << 2 << "at" << "jane@martinfiacme.io";
        QTest::newRow("G") << "jane.doeGexample.co.uk" << 8 << 1 << "at" << "jane.doe@example.co.uk";
        QTest::newRow("ft") << "omar.tanakaftexample.co.uk" << 11 << 2 << "at" << "omar.tanaka@example.co.uk";
        QTest::newRow("G in quotes") << "\"jane.doeGexample.co.uk\")" << 9 << 1 << "at" << "\"jane.doe@example.co.uk\")";
        QTest::newRow("the next box over the ring") << "omar.fischerfmail.example.org" << 12 << 1 << "at, next box over it"
                                                    << "omar.fischer@mail.example.org";
        QTest::newRow("a hook with no counter") << "jane.doeGexample.co.uk" << 8 << 1 << "hook" << "jane.doeGexample.co.uk";
        QTest::newRow("a ring on the line") << "jane.doeGexample.co.uk" << 8 << 1 << "ring on the line" << "jane.doeGexample.co.uk";
        QTest::newRow("a letter over a piece of the @") << "jane.sharmaf@example.com" << 11 << 2 << "at" << "jane.sharma@example.com";
        QTest::newRow("a letter before the @") << "wolf@example.com" << 4 << 1 << "at" << "wolf@example.com";
    }

    void mendAtSigns() {
        QFETCH(QString, read);
        QFETCH(int, runStart);
        QFETCH(int, runLength);
        QFETCH(QString, ink);
        QFETCH(QString, expected);
        Fixture f = monospaceWord(read, runStart, runLength, ink);
        Addresses::mendAtSigns(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, expected);
        QCOMPARE(f.line.words.size(), 1);
        QCOMPARE(f.line.words.first().length, expected.size());
        QCOMPARE(f.line.glyphs.size(), expected.size());
        for (qsizetype k = 0; k < f.line.glyphs.size(); ++k) QCOMPARE(f.line.glyphs[k].start, k);
        // The "@" has one glyph, over the ink of the letter place it takes.
        if (expected != read) QCOMPARE(f.line.boxFor(runStart, 1), std::optional<QRectF>(QRectF(10 + 10 * runStart, 13, 8, 13)));
    }

    // An "@" is a ring round a bowl, the ring passing on the bowl's left and
    // over its top, higher than small letters: so drawn, at one and two
    // pixels a dot, it shows; a "B" (a stem on its counters' left), an "l", a
    // "0", a slashed "0", and an "a" with the next letter's stroke on its
    // left do not.
    void inkShowsAtSign_data() {
        QTest::addColumn<QStringList>("rows");  // nine rows on the line, the last the lowest
        QTest::addColumn<int>("dot");
        QTest::addColumn<bool>("expected");
        const QStringList at = {"..XXXX..", ".X....X.", "X..XX.X.", "X.X..XX.", "X.X..XX.", "X..XX.X.", "X.....X.", ".X......", "..XXXXX."};
        QTest::newRow("@") << at << 1 << true;
        QTest::newRow("@ twice the size") << at << 2 << true;
        QTest::newRow("B") << QStringList{"XXXX..", "X...X.", "X...X.", "X...X.", "XXXX..", "X...X.", "X...X.", "X...X.", "XXXX.."} << 1 << false;
        QTest::newRow("l") << QStringList{".XX...", "..X...", "..X...", "..X...", "..X...", "..X...", "..X...", "..X...", ".XXX.."} << 1 << false;
        QTest::newRow("0") << QStringList{".XXX..", "X...X.", "X...X.", "X...X.", "X...X.", "X...X.", "X...X.", "X...X.", ".XXX.."} << 2 << false;
        QTest::newRow("slashed 0") << QStringList{".XXX..", "X...X.", "X...X.", "X..XX.", "X.X.X.", "XX..X.", "X...X.", "X...X.", ".XXX.."} << 1 << false;
        QTest::newRow("a beside a stroke") << QStringList{"......", "......", "......", "X.XXX.", "X....X", "X.XXXX", "XX...X", "XX...X", "X.XXXX"} << 1 << false;
    }
    void inkShowsAtSign() {
        QFETCH(QStringList, rows);
        QFETCH(int, dot);
        QFETCH(bool, expected);
        QImage stretched(40, 40, QImage::Format_Grayscale8);
        stretched.fill(255);
        const QPoint origin(10, 8);  // the glyph's top-left dot, in the picture at offset (100, 50)
        for (int y = 0; y < rows.size(); ++y) {
            for (int x = 0; x < rows[y].size(); ++x) {
                if (rows[y].at(x) == QLatin1Char('X')) {
                    for (int d = 0; d < dot * dot; ++d) stretched.setPixel(origin.x() + x * dot + d % dot, origin.y() + y * dot + d / dot, 0);
                }
            }
        }
        const QPoint offset(100, 50);
        const LineMeasures::Baseline baseline{double(offset.y() + origin.y() + 9 * dot), 6.0 * dot};
        const QRectF place(offset.x() + origin.x() - dot, offset.y() + 2, 8 * dot + 2 * dot, 9 * dot + 10);
        QCOMPARE(Addresses::inkShowsAtSign(stretched, offset, place, baseline), expected);
    }

    // E-mail addresses in small letters get the l that a capital I or a bar
    // stands for; other text, and addresses with other capitals, stay.
    void mendAddresses_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        QTest::newRow("capital I at the start") << "I.moreau@acme.io" << "l.moreau@acme.io";
        QTest::newRow("a bar at the start") << "|.moreau@acme.io" << "l.moreau@acme.io";
        QTest::newRow("in the host") << "jane@maiI.example.org" << "jane@mail.example.org";
        QTest::newRow("in a sentence") << "I wrote to I.wilson@example.org, as I said"
                                       << "I wrote to l.wilson@example.org, as I said";
        QTest::newRow("other capitals") << "Ines.Iyer@Example.com" << "Ines.Iyer@Example.com";
        QTest::newRow("capitals only") << "IT@ACME.IO" << "IT@ACME.IO";
        QTest::newRow("no address") << "Invoice I-1|2" << "Invoice I-1|2";
    }

    void mendAddresses() {
        QFETCH(QString, read);
        QFETCH(QString, expected);
        OCR::Line line;
        line.text = read;
        line.words = {OCR::Word{0, read.size(), QRectF(0, 0, 100, 20), 0.9}};
        Addresses::mendAddresses(line);
        QCOMPARE(line.text, expected);
        QCOMPARE(line.words.size(), 1);
        QCOMPARE(line.words.first().length, expected.size());
    }

    // The marks of addresses read wrong are mended; lists, schemes, logins
    // and amounts keep theirs. Words and glyphs follow the text.
    void mendAddressMarks_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a comma for a period") << "from 44,12.190.172 at noon" << "from 44.12.190.172 at noon";
        QTest::newRow("a space before a period") << "from 153.1 .254.57" << "from 153.1.254.57";
        QTest::newRow("a space after a period") << "connect (\"93.247.162. 101\", 34455);" << "connect (\"93.247.162.101\", 34455);";
        QTest::newRow("a list of numbers") << "sizes 12, 40, 16, 24" << "sizes 12, 40, 16, 24";
        QTest::newRow("numbered items") << "steps 1. 2. 3. 4" << "steps 1. 2. 3. 4";
        QTest::newRow("a group past 255") << "code 44,12.190.972" << "code 44,12.190.972";
        QTest::newRow("an amount") << "Total 1,234.50 EUR" << "Total 1,234.50 EUR";
        QTest::newRow("an initial with a comma") << "user=e,wilson@acme.io" << "user=e.wilson@acme.io";
        QTest::newRow("an initial with a colon") << "i:sharma@acme.io" << "i.sharma@acme.io";
        QTest::newRow("a scheme") << "mailto:jane@acme.io" << "mailto:jane@acme.io";
        QTest::newRow("a login") << "postgres://orders:x@db.example.com" << "postgres://orders:x@db.example.com";
        QTest::newRow("a bracket before the at sign") << "alice.sharma(@mail.example.org" << "alice.sharma@mail.example.org";
        QTest::newRow("a bracket closed") << "(ops(@acme.io)" << "(ops(@acme.io)";
    }

    void mendAddressMarks() {
        QFETCH(QString, read);
        QFETCH(QString, expected);
        // Each word's glyphs ten pixels apart.
        OCR::Line line = tenPixelWords(read, true);
        Addresses::mendAddressMarks(line);
        Addresses::mendDottedNumbers(line);
        QCOMPARE(line.text, expected);
        QCOMPARE(line.words.size(), expected.split(QLatin1Char(' ')).size());
        for (const OCR::Word& w : std::as_const(line.words)) QVERIFY(!line.text.mid(w.start, w.length).contains(QLatin1Char(' ')));
        QCOMPARE(line.glyphs.size(), expected.size() - expected.count(QLatin1Char(' ')));
        for (const OCR::Glyph& g : std::as_const(line.glyphs)) QVERIFY(line.text.at(g.start) != QLatin1Char(' '));
        QCOMPARE(line.words.last().start + line.words.last().length, line.text.size());
    }

    // Four groups of digits after an at sign or a scheme's "//" are a
    // network address, its periods read as commas or not; lists of numbers
    // elsewhere, groups past 255 and longer runs stay.
    void mendHostNumbers_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        QTest::newRow("after a login") << "postgres://orders:jqtCGhovptnEjN@35,41,56,232:5432/orders" << "postgres://orders:jqtCGhovptnEjN@35.41.56.232:5432/orders";
        QTest::newRow("after a scheme") << "ping http://10,0,12.7/status" << "ping http://10.0.12.7/status";
        QTest::newRow("at the end") << "ssh root@192,168,1,20" << "ssh root@192.168.1.20";
        QTest::newRow("a list") << "sizes 12,40,16,24 px" << "sizes 12,40,16,24 px";
        QTest::newRow("a group past 255") << "root@192,168,1,256" << "root@192,168,1,256";
        QTest::newRow("five groups") << "root@10,0,0,1,5 x" << "root@10,0,0,1,5 x";
    }

    void mendHostNumbers() {
        QFETCH(QString, read);
        QFETCH(QString, expected);
        OCR::Line line = tenPixelWords(read, true);
        Addresses::mendHostNumbers(line);
        QCOMPARE(line.text, expected);
    }

    // Commas between the labels of an address's host are its periods, and
    // an underscore beside a period there goes; lists of addresses, commas
    // before a space and underscores outside a host stay.
    void mendHostMarks_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one comma") << "notified sofia.martin@studio,dev" << "notified sofia.martin@studio.dev";
        QTest::newRow("a trailing comma") << "notified sofia.martin@studio,dev," << "notified sofia.martin@studio.dev,";
        QTest::newRow("every label") << "omar.tanaka@example,co,uk" << "omar.tanaka@example.co.uk";
        QTest::newRow("a comma before a space") << "to jane@acme, bob" << "to jane@acme, bob";
        QTest::newRow("a list of addresses") << "to=jane@acme,bob@acme.io" << "to=jane@acme,bob@acme.io";
        QTest::newRow("a host with a period") << "to=ann@x.io,bob" << "to=ann@x.io,bob";
        QTest::newRow("no name") << "@acme,io" << "@acme,io";
        QTest::newRow("digits after") << "jane@acme,12" << "jane@acme,12";
        QTest::newRow("an underscore before a period") << "notified_omar.fischer@acme_.io" << "notified_omar.fischer@acme.io";
        QTest::newRow("an underscore after a period") << "omar@mail._example.org" << "omar@mail.example.org";
        QTest::newRow("an underscore in the name") << "first_.last@acme.io" << "first_.last@acme.io";
        QTest::newRow("no address") << "see file_.io" << "see file_.io";
    }

    void mendHostMarks() {
        QFETCH(QString, read);
        QFETCH(QString, expected);
        OCR::Line line = tenPixelWords(read, true);
        Addresses::mendHostMarks(line);
        QCOMPARE(line.text, expected);
    }

    // In evenly spaced text, spaces read beside the periods of an address
    // with no place of their own ("~" below) go; spaces that take a place,
    // and such spaces outside addresses, stay.
    void joinSpacedAddresses_data() {
        QTest::addColumn<QString>("places");
        QTest::addColumn<QString>("expected");
        QTest::newRow("around the periods") << "ADMIN_EMAIL=tomas~.~novak@acme.~io" << "ADMIN_EMAIL=tomas.novak@acme.io";
        QTest::newRow("after the host") << "notified omar@acme.~io today" << "notified omar@acme.io today";
        QTest::newRow("a period's box over the letter before") << "ADMIN_EMAIL=tomas.novak@acme^~io" << "ADMIN_EMAIL=tomas.novak@acme.io";
        QTest::newRow("spaces in their places") << "ADMIN_EMAIL=tomas . novak@acme. io" << "ADMIN_EMAIL=tomas . novak@acme. io";
        QTest::newRow("a sentence after an address") << "mail jane@acme.io. Then call" << "mail jane@acme.io. Then call";
        QTest::newRow("no address") << "release v2.~30 built by ops" << "release v2. 30 built by ops";
    }

    void joinSpacedAddresses() {
        QFETCH(QString, places);
        QFETCH(QString, expected);
        // One place every 10 pixels; a "~" is a space read with no place, a
        // "^" a period whose box lies over the letter before it.
        GlyphList glyphs;
        double x = 0;
        for (QChar c : places) {
            if (c == QLatin1Char('~')) {
                glyphs.append({QStringLiteral(" "), QRectF()});
                continue;
            }
            if (c == QLatin1Char('^')) {
                glyphs.append({QStringLiteral("."), QRectF(x - 5, 16, 3, 3)});
                x += 10;
                continue;
            }
            const bool period = c == QLatin1Char('.');
            glyphs.append({QString(c), period ? QRectF(x + 3.5, 16, 3, 3) : QRectF(x + 2, 4, 6, 15)});
            x += 10;
        }
        OCR::Line line = lineOfGlyphs(glyphs);
        Addresses::joinSpacedAddresses(line);
        QCOMPARE(line.text, expected);
        QCOMPARE(line.words.size(), expected.split(QLatin1Char(' ')).size());
        for (const OCR::Word& w : std::as_const(line.words)) QVERIFY(!line.text.mid(w.start, w.length).contains(QLatin1Char(' ')));
    }

    // A gap read as a space between two digits is the period lost there
    // when it holds one dot on the baseline about midway; no ink, a dot by
    // the digit before it with the space after it, a colon's two dots, a
    // comma's tail or a hyphen leave the space.
    void mendPeriodsReadAsSpaces_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("ink");
        QTest::addColumn<int>("gap");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a period lost") << "105 189.223.67" << "dot" << 8 << "105.189.223.67";
        QTest::newRow("a version") << "v2 30.8" << "dot" << 8 << "v2.30.8";
        QTest::newRow("a real space") << "105 189.223.67" << "none" << 8 << "105 189.223.67";
        QTest::newRow("a sentence's end") << "step 2 3 more" << "dot by the digit" << 12 << "step 2 3 more";
        QTest::newRow("a colon") << "12 34 UTC" << "colon" << 8 << "12 34 UTC";
        QTest::newRow("a comma") << "12 34 UTC" << "comma" << 8 << "12 34 UTC";
        QTest::newRow("a hyphen") << "12 34 UTC" << "hyphen" << 8 << "12 34 UTC";
        QTest::newRow("a wide gap") << "105 189.223.67" << "dot" << 24 << "105 189.223.67";
    }

    void mendPeriodsReadAsSpaces() {
        QFETCH(QString, read);
        QFETCH(QString, ink);
        QFETCH(int, gap);
        QFETCH(QString, expected);
        // Glyphs 6 wide and 13 high (y = 12 to the baseline at 25), 2 apart;
        // the first space leaves `gap` pixels between the digits beside it,
        // other spaces 10. A period's dot is 2 x 2 on the baseline.
        QImage stretched(20 + 10 * int(read.size()) + gap, 40, QImage::Format_Grayscale8);
        stretched.fill(255);
        QPainter p(&stretched);
        OCR::Line line;
        line.text = read;
        const qsizetype first = read.indexOf(QLatin1Char(' '));
        double x = 10;
        qsizetype wordStart = 0;
        for (qsizetype i = 0; i <= read.size(); ++i) {
            if (i == read.size() || read.at(i) == QLatin1Char(' ')) {
                line.words.append(OCR::Word{wordStart, i - wordStart, QRectF(), 0.9});
                for (const OCR::Glyph& g : std::as_const(line.glyphs))
                    if (g.start >= wordStart) line.words.last().box = line.words.last().box.united(g.box);
                wordStart = i + 1;
                if (i == first) {
                    const double left = x - 2;  // the right edge of the digit before
                    if (ink == QLatin1String("dot")) p.fillRect(QRectF(left + (gap - 2) / 2.0, 23, 2, 2), Qt::black);
                    if (ink == QLatin1String("dot by the digit")) p.fillRect(QRectF(left + 2, 23, 2, 2), Qt::black);
                    if (ink == QLatin1String("colon")) p.fillRect(QRectF(left + 3, 23, 2, 2), Qt::black), p.fillRect(QRectF(left + 3, 16, 2, 2), Qt::black);
                    if (ink == QLatin1String("comma")) p.fillRect(QRectF(left + 3, 23, 2, 2), Qt::black), p.fillRect(QRectF(left + 3, 25, 1, 3), Qt::black);
                    if (ink == QLatin1String("hyphen")) p.fillRect(QRectF(left + 2, 19, 4, 2), Qt::black);
                    x = left + gap;
                } else {
                    x += 10 - 2;
                }
                continue;
            }
            if (read.at(i) == QLatin1Char('.')) {
                p.fillRect(QRectF(x + 2, 23, 2, 2), Qt::black);
                line.glyphs.append(OCR::Glyph{i, 1, QRectF(x + 2, 23, 2, 2)});
            } else {
                p.fillRect(QRectF(x, 12, 6, 13), Qt::black);
                line.glyphs.append(OCR::Glyph{i, 1, QRectF(x, 12, 6, 13)});
            }
            x += 8;
        }
        p.end();
        for (const OCR::Glyph& g : std::as_const(line.glyphs)) line.box = line.box.united(g.box);
        Addresses::mendPeriodsReadAsSpaces(line, stretched, QPoint());
        QCOMPARE(line.text, expected);
        QCOMPARE(line.words.size(), expected.split(QLatin1Char(' ')).size());
        QCOMPARE(line.glyphs.size(), expected.size() - expected.count(QLatin1Char(' ')));
        for (qsizetype k = 1; k < line.glyphs.size(); ++k) QVERIFY(line.glyphs[k].start > line.glyphs[k - 1].start);
        if (expected != read) QCOMPARE(line.boxFor(first, 1)->height(), 2.0);
    }
};

QTEST_MAIN(AddressesTest)
#include "AddressesTest.moc"
