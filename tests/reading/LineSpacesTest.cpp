// Spaces judged on lines drawn with a real font: a slash set apart by
// spaces that was read into one word, digits with narrow ink that are no
// words apart, and spaces read beside the narrow marks of evenly spaced code
// where none is drawn, or beside narrow letters of a monospace line; and on
// lines of blocks, spaces judged by the gaps in the ink and glyph boxes far
// off their ink.

#include "common/Faces.h"
#include "platform/Fonts.h"
#include "reading/LineMeasures.h"
#include "reading/LineSpaces.h"
#include "reading/Marks.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtTest>

#include "support/LineFixtures.h"

using namespace pictova;
using namespace pictova::testing;

namespace {

// A line drawn as `drawn` in `font` on a stretched picture (black on white,
// from x = 20, y = 10) and read as `read`: each character read has the glyph
// box of its place in the drawing; spaces read where none is drawn take no
// place.
Fixture drawnLine(const QString& drawn, const QString& read, const QFont& font) {
    Fixture f;
    const QFontMetricsF m(font);
    f.stretched = QImage(int(m.horizontalAdvance(drawn)) + 40, 40, QImage::Format_Grayscale8);
    f.stretched.fill(255);
    QPainter p(&f.stretched);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPointF(20, 10 + m.ascent()), drawn);
    p.end();
    OCR::Line& line = f.line;
    line.text = read;
    line.box = QRectF(20, 10, m.horizontalAdvance(drawn), m.height());
    qsizetype at = 0, wordStart = 0;
    for (qsizetype i = 0; i <= read.size(); ++i) {
        if (i == read.size() || read.at(i) == QLatin1Char(' ')) {
            line.words.append(OCR::Word{wordStart, i - wordStart, QRectF(), 0.9});
            wordStart = i + 1;
            while (at < drawn.size() && i < read.size() && drawn.at(at) == QLatin1Char(' ')) ++at;
            continue;
        }
        at = drawn.indexOf(read.at(i), at);
        const double x = 20 + m.horizontalAdvance(drawn.left(at));
        line.glyphs.append(OCR::Glyph{i, 1, QRectF(x, 10, m.horizontalAdvance(drawn.at(at)), m.height())});
        ++at;
    }
    for (OCR::Word& w : line.words) {
        for (const OCR::Glyph& g : std::as_const(line.glyphs))
            if (g.start >= w.start && g.start < w.start + w.length) w.box = w.box.united(g.box);
    }
    return f;
}

// The bounds of the ink (darker than mid grey) inside `box`; empty where
// there is none.
QRect inkIn(const QImage& stretched, const QRectF& box) {
    const QRect r = box.toAlignedRect().intersected(stretched.rect());
    QRect ink;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (stretched.pixelColor(x, y).value() < 128) ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// Each glyph's box shrunk to the columns of its ink and the line's and the
// words' boxes to the rows of the line's ink, as the recogniser gives them:
// a narrow "1" gets a narrow box.
void boxesToInk(Fixture& f) {
    int top = f.stretched.height(), bottom = -1;
    for (OCR::Glyph& g : f.line.glyphs) {
        const QRect ink = inkIn(f.stretched, g.box);
        if (ink.isEmpty()) continue;
        g.box = QRectF(ink.left(), g.box.top(), ink.width(), g.box.height());
        top = std::min(top, ink.top());
        bottom = std::max(bottom, ink.bottom());
    }
    f.line.box = QRectF();
    for (OCR::Glyph& g : f.line.glyphs) g.box = QRectF(g.box.left(), top, g.box.width(), bottom + 1 - top);
    for (OCR::Word& w : f.line.words) {
        w.box = QRectF();
        for (const OCR::Glyph& g : std::as_const(f.line.glyphs))
            if (g.start >= w.start && g.start < w.start + w.length) w.box = w.box.united(g.box);
        f.line.box = f.line.box.united(w.box);
    }
}

}  // namespace

class LineSpacesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Fonts::registerAll(); }

    // A slash read into one word with its neighbours gets back the spaces
    // drawn on either side of it ("Home / Projects"); a slash drawn without
    // spaces, in a path or an address, stays in its word.
    void spacedSlashes_data() {
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("read");
        QTest::newRow("breadcrumb") << "Home / Projects / Q4 launch" << "Home/Projects/Q4 launch";
        QTest::newRow("one side read") << "Workspace / Members / Ravi Novak" << "Workspace/Members/ Ravi Novak";
        QTest::newRow("path") << "open config/payments.yaml now" << "open config/payments.yaml now";
        QTest::newRow("address") << "see https://acme.io/docs today" << "see https://acme.io/docs today";
    }
    void spacedSlashes() {
        QFETCH(QString, drawn);
        QFETCH(QString, read);
        QFont font = pictova::testing::namedFont(QStringLiteral("Noto Sans"));
        font.setPixelSize(13);
        Fixture f = drawnLine(drawn, read, font);
        OCR::Line& line = f.line;
        const QImage& stretched = f.stretched;
        LineSpaces::splitJoinedWords(line, stretched, QPoint());
        QCOMPARE(line.text, drawn);
        // Each word has a place of its own: no box lies over half on the next.
        for (qsizetype i = 1; i < line.words.size(); ++i) {
            const QRectF a = line.words[i - 1].box, b = line.words[i].box;
            const QRectF both = a.intersected(b);
            QVERIFY(both.isEmpty() || both.width() < 0.5 * std::min(a.width(), b.width()));
        }
    }

    // A narrow digit leaves a wide gap in the ink of its place; no space
    // goes in there. Where digits stand a space apart, one goes in.
    void narrowDigits_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("read");
        QTest::newRow("a date, 12 px") << "Noto Sans" << 12 << "2026-09-13 19:08:43 from 97.176.108.157"
                                       << "2026-09-13 19:08:43 from 97.176.108.157";
        QTest::newRow("an address, 13 px") << "Noto Sans" << 13 << "2026-09-13 19:08:43 from 97.176.108.157"
                                           << "2026-09-13 19:08:43 from 97.176.108.157";
        QTest::newRow("ones in an amount") << "Inter" << 14 << "Total 1,111.15 USD" << "Total 1,111.15 USD";
        QTest::newRow("a space drawn") << "Noto Sans" << 13 << "Call +1 415 555 0132 now" << "Call +1415 555 0132 now";
    }
    void narrowDigits() {
        QFETCH(QString, family);
        QFETCH(int, size);
        QFETCH(QString, drawn);
        QFETCH(QString, read);
        QFont font = pictova::testing::namedFont(family);
        font.setPixelSize(size);
        Fixture f = drawnLine(drawn, read, font);
        boxesToInk(f);
        LineSpaces::splitJoinedWords(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, drawn);
    }

    // In evenly spaced text a space read between glyphs one letter's step
    // apart is none ("\"status\": \"ok\""); spaces drawn stay.
    void spacesInEvenlySpacedText_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("read");
        const QString mono = QStringLiteral("DejaVu Sans Mono");
        QTest::newRow("json") << mono << 13 << "{\"status\":\"ok\",\"uptime\":945383}" << "{\"status\": \"ok\", \"uptime\" :945383}";
        QTest::newRow("before a comma") << mono << 13 << "secret: '33b87c6558f1',"
                                        << "secret: '33b87c6558f1' ,";
        QTest::newRow("spaces drawn") << mono << 13 << "retries: 4, timeoutMs: 1413," << "retries: 4, timeoutMs: 1413,";
        // A key of capitals and digits in an interface font steps almost
        // evenly; the space after the colon is real.
        QTest::newRow("a key in an interface font") << "Inter" << 30 << "Token: ghp_B7dR2nQ8hT4fG9eJ3aY6dN4bH2rD8tE4gF7q"
                                                    << "Token: ghp_B7dR2nQ8hT4fG9eJ3aY6dN4bH2rD8tE4gF7q";
    }
    void spacesInEvenlySpacedText() {
        QFETCH(QString, family);
        QFETCH(int, size);
        QFETCH(QString, drawn);
        QFETCH(QString, read);
        QFont font = pictova::testing::namedFont(family);
        font.setPixelSize(size);
        Fixture f = drawnLine(drawn, read, font);
        LineSpaces::joinSplitWords(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, drawn);
    }

    // Where a few boxes stand a little off their places, so that the step
    // holds for most of the line but not nearly all of it, a space read after
    // a mark is still judged by counting places from the start of its word.
    // A space drawn stays, and so does one after a sentence in an interface
    // font, whose letters keep no step.
    void spacesInLooselyEvenText_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("read");
        const QString mono = QStringLiteral("DejaVu Sans Mono");
        QTest::newRow("an address") << mono << "jane.rossi@acme.io" << "jane. rossi@acme.io";
        QTest::newRow("an address with a space drawn") << mono << "jane. rossi@acme.io" << "jane. rossi@acme.io";
        QTest::newRow("a sentence") << "Noto Sans" << "Saved to disk. Next run at noon" << "Saved to disk. Next run at noon";
    }
    void spacesInLooselyEvenText() {
        QFETCH(QString, family);
        QFETCH(QString, drawn);
        QFETCH(QString, read);
        QFont font = pictova::testing::namedFont(family);
        font.setPixelSize(13);
        Fixture f = drawnLine(drawn, read, font);
        boxesToInk(f);
        // Every other glyph of the last word an eighth of a place off.
        const double place = QFontMetricsF(font).horizontalAdvance(QLatin1Char('x'));
        const OCR::Word& last = f.line.words.last();
        for (OCR::Glyph& g : f.line.glyphs) {
            if (g.start > last.start && (g.start - last.start) % 2 == 1) g.box.translate(0.125 * place, 0);
        }
        QVERIFY(!LineMeasures::strictlyEvenStep(f.line) || family != QLatin1String("DejaVu Sans Mono"));
        LineSpaces::joinSplitWords(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, drawn);
    }

    // In a monospace line a space takes a place of its own. A space read
    // beside a narrow letter, where the glyphs on either side stand in
    // neighbouring places, is none ("Xr 7m", "examp le"), and the room a
    // narrow mark leaves in its place splits nothing ("postgres ://",
    // "105 .229"), even where the line's only space read is such a one.
    // Spaces drawn stay, and one drawn but read away comes back.
    void spacesInMonospaceLines_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("join");  // the read spaces judged first, then the joined words
        const QString url = QStringLiteral("DATABASE_URL=postgres://orders:gAVUdoKjwpXr7m@105.229.227.84:5432/orders");
        const QString mail = QStringLiteral("ADMIN_EMAIL=yuki.sharma@example.co.uk");
        const QString family = QStringLiteral("Liberation Mono");
        for (const int size : {13, 16}) {
            const QByteArray name = QByteArray::number(size) + " px: ";
            QTest::newRow(name + "space beside a narrow letter in a key")
                << family << size << url << QString(url).replace(QStringLiteral("r7m"), QStringLiteral("r 7m")) << true;
            QTest::newRow(name + "space in a host name")
                << family << size << mail << QString(mail).replace(QStringLiteral("examp"), QStringLiteral("examp ")) << true;
            QTest::newRow(name + "marks of an address left whole")
                << family << size << url << QString(url).replace(QStringLiteral("r7m"), QStringLiteral("r 7m")) << false;
            QTest::newRow(name + "marks of a mail address left whole")
                << family << size << mail << QString(mail).replace(QStringLiteral("examp"), QStringLiteral("examp ")) << false;
            QTest::newRow(name + "spaces drawn") << family << size << "deploy@build-44: ~/services$ ls -l releases/"
                                                 << "deploy@build-44: ~/services$ ls -l releases/" << true;
            QTest::newRow(name + "a space read away") << family << size << "deploy@build-44: ~/services$ ls -l releases/"
                                                      << "deploy@build-44: ~/services$ ls -lreleases/" << false;
        }
    }
    void spacesInMonospaceLines() {
        QFETCH(QString, family);
        QFETCH(QString, drawn);
        QFETCH(QString, read);
        QFETCH(int, size);
        QFETCH(bool, join);
        QFont font = pictova::testing::namedFont(family);
        font.setPixelSize(size);
        Fixture f = drawnLine(drawn, read, font);
        boxesToInk(f);
        QVERIFY(LineMeasures::monospaceStep(f.line));
        if (join) {
            LineSpaces::joinSplitWords(f.line, f.stretched, QPoint());
            QCOMPARE(f.line.text, drawn);
        } else {
            // Only the space read in a word of the line stays: the rest of the
            // line is as drawn.
            LineSpaces::splitJoinedWords(f.line, f.stretched, QPoint());
            QCOMPARE(f.line.text, read.contains(QStringLiteral("-lr")) ? drawn : read);
        }
    }

    // Counted in places, the glyphs of a line in an interface font keep no
    // monospace step, however evenly its digits step.
    void monospaceStepOfProportionalLines_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<bool>("monospace");
        QTest::newRow("digit groups, Noto Sans") << "Noto Sans" << "+44 7700 900662 1111 2222" << false;
        QTest::newRow("digit groups, Inter") << "Inter" << "+44 7700 900662 1111 2222" << false;
        QTest::newRow("address, Noto Sans") << "Noto Sans" << "staging: 105.229.227.84:5432" << false;
        QTest::newRow("address, Liberation Mono") << "Liberation Mono" << "staging: 105.229.227.84:5432" << true;
    }
    void monospaceStepOfProportionalLines() {
        QFETCH(QString, family);
        QFETCH(QString, drawn);
        QFETCH(bool, monospace);
        QFont font = pictova::testing::namedFont(family);
        font.setPixelSize(13);
        Fixture f = drawnLine(drawn, drawn, font);
        boxesToInk(f);
        QCOMPARE(LineMeasures::monospaceStep(f.line).has_value(), monospace);
    }

    // The lower dot of a colon whose box was read astray, over the letter
    // before it, is no period run into the letters after it.
    void colonDotsAreNoPeriods_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("read");
        for (const QString& family : {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")}) {
            const QByteArray name = family.toUtf8() + ": ";
            QTest::newRow(name + "colon before a key") << family << "postgres://orders:gAVUdoKjwpXr7m@105.229.227.84"
                                                       << "postgres://orders:gAVUdoKjwpXr7m@105.229.227.84";
            QTest::newRow(name + "colon before a password") << family << "mysql://admin:ZpQ7xkWq@db.internal"
                                                            << "mysql://admin:ZpQ7xkWq@db.internal";
        }
    }
    void colonDotsAreNoPeriods() {
        QFETCH(QString, family);
        QFETCH(QString, drawn);
        QFETCH(QString, read);
        QFont font = pictova::testing::namedFont(family);
        font.setPixelSize(13);
        Fixture f = drawnLine(drawn, read, font);
        boxesToInk(f);
        QCOMPARE(read, drawn);
        const double place = QFontMetricsF(font).horizontalAdvance(QLatin1Char('x'));
        const qsizetype colon = read.indexOf(QLatin1Char(':'), read.indexOf(QStringLiteral("//")));
        const auto glyph = std::find_if(f.line.glyphs.begin(), f.line.glyphs.end(), [&](const OCR::Glyph& g) { return g.start == colon; });
        QVERIFY(glyph != f.line.glyphs.end());
        // Each glyph's box to the rows of its own ink, as the recogniser
        // gives them: the marks are measured against the baseline.
        for (OCR::Glyph& g : f.line.glyphs) {
            const QRect ink = inkIn(f.stretched, g.box);
            if (!ink.isEmpty()) g.box = QRectF(g.box.left(), ink.top(), g.box.width(), ink.height());
        }
        // The colon's box a narrow one at the end of the letter before it.
        const QRectF before = std::prev(glyph)->box;
        glyph->box = QRectF(before.right() - 0.3 * place, glyph->box.top(), 0.3 * place, glyph->box.height());
        Marks::restoreMarks(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, drawn);
    }

    // The recogniser's boxes may crowd around a narrow mark, the mark's box
    // out of its place over the letter before it, so that the mark seems to
    // stand apart from what follows: counted in places from the start of
    // its word, a space read there is none. A space drawn stays.
    void spacesBesideCrowdedMarks_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("read");
        QTest::addColumn<int>("moved");     // the glyph whose box is out of place
        QTest::addColumn<double>("shift");  // by so many places to the left
        for (const QString& family : {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono")}) {
            for (const int size : {12, 13}) {
                const QByteArray name = QStringLiteral("%1 %2: ").arg(family).arg(size).toUtf8();
                QTest::newRow(name + "colon before a default")
                    << family << size << "env: ${TARGET_ENV:-staging}" << "env: ${TARGET_ENV: -staging}" << 17 << 0.6;
                QTest::newRow(name + "colon before a key") << family << size << "{\"retries\":3}" << "{\"retries\": 3}" << 10 << 0.7;
                QTest::newRow(name + "space drawn")
                    << family << size << "env: ${TARGET_ENV: -staging}" << "env: ${TARGET_ENV: -staging}" << 17 << 0.6;
                QTest::newRow(name + "space drawn after a key") << family << size << "{\"retries\": 3}" << "{\"retries\": 3}" << 10 << 0.7;
            }
        }
    }
    void spacesBesideCrowdedMarks() {
        QFETCH(QString, drawn);
        QFETCH(QString, read);
        QFETCH(int, moved);
        QFETCH(double, shift);
        QFETCH(QString, family);
        QFETCH(int, size);
        QFont font = pictova::testing::namedFont(family);
        font.setPixelSize(size);
        Fixture f = drawnLine(drawn, read, font);
        const double place = QFontMetricsF(font).horizontalAdvance(QLatin1Char('x'));
        const auto glyph = std::find_if(f.line.glyphs.begin(), f.line.glyphs.end(), [&](const OCR::Glyph& g) { return g.start == moved; });
        QVERIFY(glyph != f.line.glyphs.end());
        QVERIFY(QStringView(u":").contains(read.at(moved)));
        glyph->box.translate(-shift * place, 0);
        for (OCR::Word& w : f.line.words) {
            w.box = QRectF();
            for (const OCR::Glyph& g : std::as_const(f.line.glyphs))
                if (g.start >= w.start && g.start < w.start + w.length) w.box = w.box.united(g.box);
        }
        LineSpaces::joinSplitWords(f.line, f.stretched, QPoint());
        QCOMPARE(f.line.text, drawn);
    }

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
        LineSpaces::joinSplitWords(f.line, f.stretched, QPoint());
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
        LineSpaces::joinSplitWords(f.line, f.stretched, QPoint());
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
        LineSpaces::joinSplitWords(f.line, f.stretched, QPoint());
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
        LineSpaces::settleGlyphBoxes(line);
        QCOMPARE(line.text, before);
        for (const OCR::Glyph& g : std::as_const(line.glyphs)) QCOMPARE(g.box.left(), lefts[g.start]);
        QCOMPARE(line.words.last().box.left(), wordLeft);
        QCOMPARE(line.words.first().box.left(), 10.0);
    }
};

QTEST_MAIN(LineSpacesTest)
#include "LineSpacesTest.moc"
