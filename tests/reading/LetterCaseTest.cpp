// Telling a small letter from its capital where the two differ in one part
// only, as the capital K of an identifier ("apiKey") does from a small k.

#include "platform/Fonts.h"
#include "reading/OCR.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtTest>

#include "support/DrawnText.h"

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
};

QTEST_MAIN(LetterCaseTest)
#include "LetterCaseTest.moc"
