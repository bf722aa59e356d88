#include "platform/Fonts.h"
#include "reading/Marks.h"
#include "reading/OCR.h"
#include "reading/TextContrast.h"

#include <QFontInfo>
#include <QtTest>

#include "support/DrawnText.h"

using namespace pictova;
using namespace pictova::testing;

namespace {

const QString kMono = QStringLiteral("DejaVu Sans Mono");

// A line "55" + drawn, read as "55?": each glyph's box over its own cell.
OCR::Line readAsQuestionMark(const QString& drawn, QImage& stretched) {
    const QFont font = fontOf(kMono, 16);
    const QFontMetricsF m(font);
    QImage picture = page(120, 30, false);
    QPainter p(&picture);
    text(p, QStringLiteral("55") + drawn, QPointF(4, 4), font, inkOf(false));
    p.end();
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    stretched = TextContrast::stretchedLocally(grey);
    OCR::Line line;
    line.text = QStringLiteral("55?");
    const double step = m.horizontalAdvance(QLatin1Char('5'));
    for (int i = 0; i < 3; ++i) line.glyphs.append(OCR::Glyph{i, 1, QRectF(4 + i * step, 4 + m.ascent() - m.capHeight(), step, m.capHeight())});
    line.words.append(OCR::Word{0, 3, QRectF(4, 4, 3 * step, m.height()), 0.9});
    line.box = line.words.front().box;
    return line;
}

// Draws the rows one under another, 40 pixels apart, on a light page.
QImage drawnRows(const QStringList& rows, const QFont& font) {
    QImage picture = page(520, 40 * int(rows.size()) + 20, false);
    QPainter p(&picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    for (int i = 0; i < rows.size(); ++i) text(p, rows[i], QPointF(16, 16 + 40 * i), font, inkOf(false));
    p.end();
    return picture;
}

}  // namespace

class MarksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        Fonts::registerAll();
        QCOMPARE(QFontInfo(fontOf(kMono, 16)).family(), kMono);
    }

    // A question mark read after digits is a seven where its ink is one
    // stroke; a real question mark, its dot apart, stays.
    void sevensAmongDigits_data() {
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("expected");
        QTest::newRow("seven") << QStringLiteral("7") << QStringLiteral("557");
        QTest::newRow("question mark") << QStringLiteral("?") << QStringLiteral("55?");
    }
    void sevensAmongDigits() {
        QFETCH(QString, drawn);
        QFETCH(QString, expected);
        QImage stretched;
        OCR::Line line = readAsQuestionMark(drawn, stretched);
        Marks::mendSevens(line, stretched, QPoint());
        QCOMPARE(line.text, expected);
    }

    // After a letter or a space a question mark ends a sentence, whatever its ink.
    void questionsStay() {
        QImage stretched;
        OCR::Line line = readAsQuestionMark(QStringLiteral("7"), stretched);
        line.text = QStringLiteral("5 ?");
        Marks::mendSevens(line, stretched, QPoint());
        QCOMPARE(line.text, QStringLiteral("5 ?"));
    }

    // Small triangles and middle dots that part the steps of a path or the
    // words of a byline, which the recogniser reads as guillemets, arrows
    // and hyphens, are read as themselves; hyphens, pluses and colons stay.
    // Each row names the texts that come back exactly.
    void trianglesAndMiddleDots_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("px");
        QTest::addColumn<QStringList>("exact");
        const QString steps = QString::fromUtf8("Step 1 \u25B8 Step 2 \u25B8 Done"), files = QString::fromUtf8("Files \u25B8 Reports \u25B8 2026");
        const QString dots = QString::fromUtf8("Home \u00B7 Settings \u00B7 Account"), last = QString::fromUtf8("Settings \u00B7 Account");
        QTest::newRow("Inter 13") << "Inter" << 13 << QStringList{steps, files, last};
        QTest::newRow("Inter 16") << "Inter" << 16 << QStringList{steps, files, last};
        QTest::newRow("DejaVu Sans 13") << "DejaVu Sans" << 13 << QStringList{steps, files};
        QTest::newRow("DejaVu Sans Mono 13") << "DejaVu Sans Mono" << 13 << QStringList{steps, files, dots};
        QTest::newRow("DejaVu Sans Mono 16") << "DejaVu Sans Mono" << 16 << QStringList{files, dots};
        QTest::newRow("Liberation Sans 13") << "Liberation Sans" << 13 << QStringList{steps, files};
    }
    void trianglesAndMiddleDots() {
        QFETCH(QString, family);
        QFETCH(int, px);
        QFETCH(QStringList, exact);
        const QFont font = fontOf(family, px);
        QCOMPARE(QFontInfo(font).family(), family);
        const QStringList rows = {
            QString::fromUtf8("Home \u00B7 Settings \u00B7 Account"),
            QString::fromUtf8("Step 1 \u25B8 Step 2 \u25B8 Done"),
            QString::fromUtf8("Files \u25B8 Reports \u25B8 2026"),
            QStringLiteral("name ---- value"),
            QStringLiteral("call +44 20 7946 0958 at 10:30 -> x > y"),
        };
        QStringList read;
        for (const OCR::Line& line : OCR::read(drawnRows(rows, font), false)) read << line.text;
        const QString all = read.join(QLatin1Char('\n'));
        for (const QString& t : exact) QVERIFY2(all.contains(t), qPrintable(t + QStringLiteral(" not in:\n") + all));
        // Each mark once, and none made of the hyphens, the plus, the colon
        // or the arrows of the last rows.
        QVERIFY2(all.count(QChar(0x25B8)) == 4, qPrintable(all));
        QVERIFY2(all.count(QChar(0x00B7)) <= 2, qPrintable(all));
        QVERIFY2(read.last().contains(QStringLiteral("+44 20 7946 0958 at 10:30")), qPrintable(all));
    }
};

QTEST_MAIN(MarksTest)
#include "MarksTest.moc"
