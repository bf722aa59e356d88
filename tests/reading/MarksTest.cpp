#include "platform/Fonts.h"
#include "reading/Marks.h"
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
};

QTEST_MAIN(MarksTest)
#include "MarksTest.moc"
