// Reading the letters of long keys that the recogniser takes for brackets:
// a capital J inside a token, whose hook it reads as a closing brace or
// parenthesis, which cuts the key short for Smart Redact.

#include "platform/Fonts.h"
#include "reading/OCR.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QtTest>

#include "support/DrawnText.h"

using namespace pictova;
using namespace pictova::testing;

namespace {

QImage drawnRows(const QStringList& rows, const QFont& font, bool dark) {
    const QFontMetricsF m(font);
    int width = 0;
    for (const QString& row : rows) width = std::max(width, int(m.horizontalAdvance(row)));
    const int step = int(m.height() * 1.6);
    QImage picture = page(width + 40, step * int(rows.size()) + 30, dark);
    QPainter p(&picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    for (int i = 0; i < rows.size(); ++i) text(p, rows[i], QPointF(16, 16 + step * i), font, inkOf(dark));
    p.end();
    return picture;
}

QString readAll(const QImage& picture) {
    QStringList texts;
    for (const OCR::Line& line : OCR::read(picture, false)) texts << line.text;
    return texts.join(QLatin1Char('\n'));
}

}  // namespace

class KeyLettersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        Fonts::registerAll();
        QCOMPARE(QFontInfo(fontOf(QStringLiteral("DejaVu Sans"), 16)).family(), QStringLiteral("DejaVu Sans"));
    }

    // Code-hosting tokens with capital J's among their letters and digits,
    // in a proportional face whose J hangs below the line in a hook.
    void capitalJInTokens_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("px");
        QTest::addColumn<bool>("dark");
        QTest::newRow("DejaVu Sans 16, light") << "DejaVu Sans" << 16 << false;
        QTest::newRow("DejaVu Sans 16, dark") << "DejaVu Sans" << 16 << true;
        QTest::newRow("DejaVu Sans 14, light") << "DejaVu Sans" << 14 << false;
    }
    void capitalJInTokens() {
        QFETCH(QString, family);
        QFETCH(int, px);
        QFETCH(bool, dark);
        const QStringList tokens = {
            QStringLiteral("ghp_7Jq2mWx9LkJ4vTzR8aNcJ3pYdF6sHbEuJ8wQ"),
            QStringLiteral("ghp_Ja81kQw3ZrT7mJyVb2NcL6xJdP7sE4fUhG9J"),
        };
        const QStringList rows = {
            QStringLiteral("token=") + tokens[0],
            QStringLiteral("export TOKEN=") + tokens[1],
            QStringLiteral("fetch(url, ghp_Ja81kQw3ZrT7mJyVb2NcL6x)"),
            QStringLiteral("print(value) and {key} stay as they are"),
        };
        const QString all = readAll(drawnRows(rows, fontOf(family, px), dark));
        const QStringList lines = all.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), rows.size());
        // Each key is read as one run of its 40 characters, so that a secret
        // found in the line covers all of it, and each J as a J (the case of
        // other letters aside).
        for (int i = 0; i < 2; ++i) {
            const QString prefix = rows[i].left(rows[i].size() - tokens[i].size());
            QVERIFY2(lines[i].startsWith(prefix), qPrintable(lines[i]));
            const QString key = lines[i].mid(prefix.size());
            QVERIFY2(QRegularExpression(QStringLiteral("^ghp_[A-Za-z0-9]{36}$")).match(key).hasMatch(), qPrintable(key));
            for (qsizetype c = 0; c < tokens[i].size(); ++c)
                if (tokens[i].at(c) == QLatin1Char('J')) QVERIFY2(key.at(c).toUpper() == QLatin1Char('J'), qPrintable(key));
        }
        // A bracket that closes a call after a key is no letter.
        QVERIFY2(lines[2].endsWith(QLatin1Char(')')), qPrintable(lines[2]));
        QVERIFY2(lines[3].startsWith(QStringLiteral("print(value) and {key}")), qPrintable(lines[3]));
    }
};

QTEST_MAIN(KeyLettersTest)
#include "KeyLettersTest.moc"
