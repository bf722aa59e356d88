// Reading the glyphs of keys and names that the recogniser confuses without
// a word list to lean on: zeros and capital O's inside keys, and the capital
// I that begins a name.

#include "reading/OCR.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtTest>

#include "support/DrawnText.h"

using namespace pictova;
using namespace pictova::testing;

namespace {

// Draws the rows one under another, 22 pixels apart, on a light or dark page.
QImage drawn(const QStringList& rows, const QFont& font, bool dark) {
    int width = 0;
    for (const QString& row : rows) width = std::max(width, int(QFontMetricsF(font).horizontalAdvance(row)));
    QImage picture(width + 40, 22 * int(rows.size()) + 30, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(pageOf(dark));
    QPainter p(&picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(inkOf(dark));
    for (int i = 0; i < rows.size(); ++i) p.drawText(QPointF(16, 16 + 22 * i + QFontMetricsF(font).ascent()), rows[i]);
    p.end();
    return picture;
}

QString readAll(const QImage& picture) {
    QStringList texts;
    for (const OCR::Line& line : OCR::read(picture, false)) texts << line.text;
    return texts.join(QLatin1Char('\n'));
}

}  // namespace

class KeyGlyphsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Keys that hold both zeros and capital O's, in programming fonts that
    // mark their zeros (DejaVu Sans Mono, Liberation Mono), one that doesn't
    // (Nimbus Mono PS) and interface fonts, where the O is the wider. Each
    // row names the keys that come back exactly; the others hold misreadings
    // of other kinds.
    void zeroesAndOsInKeys_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("px");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QStringList>("exact");
        const QString relay = QStringLiteral("Tq0iw7KzO4mPb0Nx2cV9rJ"), deploy = QStringLiteral("ghp_k3Ov8QsW1fZ0eHdT6yR0uLp");
        const QString token = QStringLiteral("f7O2xK0wzQm5Oa3Dv0Nh8eG"), live = QStringLiteral("sk_live_Wd4O8hT0ncR2vXy0P5ajGz");
        const QString access = QStringLiteral("AKIAQ7DHUG0XNCRWTB3M");
        QTest::newRow("DejaVu Sans Mono 13, light") << "DejaVu Sans Mono" << 13 << false << QStringList{relay};
        QTest::newRow("DejaVu Sans Mono 13, dark") << "DejaVu Sans Mono" << 13 << true << QStringList{relay};
        QTest::newRow("Liberation Mono 13, light") << "Liberation Mono" << 13 << false << QStringList{live};
        QTest::newRow("Liberation Mono 14, dark") << "Liberation Mono" << 14 << true << QStringList{relay, access};
        QTest::newRow("Nimbus Mono PS 13, light") << "Nimbus Mono PS" << 13 << false << QStringList{relay, deploy};
        QTest::newRow("Inter 13, light") << "Inter" << 13 << false << QStringList{token, access};
        QTest::newRow("Inter 14, dark") << "Inter" << 14 << true << QStringList{relay, token};
        QTest::newRow("Liberation Sans 14, light") << "Liberation Sans" << 14 << false << QStringList{relay, deploy, access};
    }
    void zeroesAndOsInKeys() {
        QFETCH(QString, family);
        QFETCH(int, px);
        QFETCH(bool, dark);
        QFETCH(QStringList, exact);
        const QStringList rows = {
            QStringLiteral("RELAY_SECRET=\"Tq0iw7KzO4mPb0Nx2cV9rJ\""),
            QStringLiteral("export DEPLOY_KEY=ghp_k3Ov8QsW1fZ0eHdT6yR0uLp"),
            QStringLiteral("token: \"f7O2xK0wzQm5Oa3Dv0Nh8eG\""),
            QStringLiteral("secret_key: sk_live_Wd4O8hT0ncR2vXy0P5ajGz"),
            QStringLiteral("const token = \"ghp_HcUDqNwGtrBvkOyzJ5eLmPaX7sDuNO\";"),
            QStringLiteral("API key: AKIAQ7DHUG0XNCRWTB3M"),
        };
        const QString all = readAll(drawn(rows, fontOf(family, px), dark));
        for (const QString& key : exact) QVERIFY2(all.contains(key), qPrintable(key + QStringLiteral(" not in:\n") + all));
    }

    // Ones in hexadecimal secrets and ids, which the recogniser reads as l or
    // i in monospace fonts.
    void onesInHexadecimal_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QStringList>("exact");
        const QString secret = QStringLiteral("e1d9b41c07af1e53d2c81b6f4a09e1d7c3b5f812");
        const QString job = QStringLiteral("1fa7c10e91bd"), trace = QStringLiteral("7c1e0b91d4f1");
        QTest::newRow("Liberation Mono, dark") << "Liberation Mono" << true << QStringList{secret, job, trace};
        QTest::newRow("DejaVu Sans Mono, light") << "DejaVu Sans Mono" << false << QStringList{secret, trace};
        QTest::newRow("Nimbus Mono PS, light") << "Nimbus Mono PS" << false << QStringList{secret, job};
    }
    void onesInHexadecimal() {
        QFETCH(QString, family);
        QFETCH(bool, dark);
        QFETCH(QStringList, exact);
        const QStringList rows = {
            QStringLiteral("SIGNING_SECRET=\"e1d9b41c07af1e53d2c81b6f4a09e1d7c3b5f812\""),
            QStringLiteral("[09:14:22] job 1fa7c10e91bd finished, trace 7c1e0b91d4f1"),
        };
        const QString all = readAll(drawn(rows, fontOf(family, 13), dark));
        for (const QString& hex : exact) QVERIFY2(all.contains(hex), qPrintable(hex + QStringLiteral(" not in:\n") + all));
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

QTEST_MAIN(KeyGlyphsTest)
#include "KeyGlyphsTest.moc"
