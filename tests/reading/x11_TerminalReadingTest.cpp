// Reading a real terminal: xterm under the test's X server, with its own
// bitmap font and a TrueType face, with and without its scroll bar.
#include "common/XWindows.h"
#include "reading/OCR.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace pictova;
using namespace pictova::testing;

namespace {

QImage grab(const QRect& r) {
    return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

// Whether the last row of text shows ink (xterm has drawn the lines).
bool lastRowDrawn(const QImage& picture, int rows) {
    if (picture.isNull()) return false;
    const int cell = (picture.height() - 4) / rows;
    const int top = 2 + (rows - 2) * cell;
    const QRgb paper = picture.pixel(picture.width() - 3, picture.height() - 3);
    for (int y = top; y < top + cell; ++y)
        for (int x = 20; x < picture.width() - 2; ++x)
            if (picture.pixel(x, y) != paper) return true;
    return false;
}

}  // namespace

class TerminalReadingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The terminal's own bitmap font is installed (scripts/deps).
        QVERIFY(outputOf(QStringLiteral("xlsfonts"), {QStringLiteral("-fn"), QStringLiteral("-misc-fixed-medium-r-semicondensed--13-*-iso10646-1")})
                    .contains(QLatin1String("misc-fixed")));
    }

    // "log line 1" to "log line 40" in a terminal, captured as a whole
    // window, read line for line: the scroll bar beside them is no text, the
    // short numbers at their ends are kept, and the sevens of the bitmap
    // font are sevens.
    void logLinesReadLineForLine_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("bitmap font") << QStringList();
        QTest::newRow("bitmap font, scroll bar") << QStringList{QStringLiteral("-sb")};
        QTest::newRow("DejaVu Sans Mono, scroll bar")
            << QStringList{QStringLiteral("-sb"), QStringLiteral("-fa"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("-fs"), QStringLiteral("9")};
        QTest::newRow("dark, scroll bar") << QStringList{QStringLiteral("-sb"), QStringLiteral("-bg"), QStringLiteral("#1e1e22"),
                                                         QStringLiteral("-fg"), QStringLiteral("#e8e8ec")};
    }
    void logLinesReadLineForLine() {
        QFETCH(QStringList, options);
        QTemporaryDir dir;
        QStringList lines;
        for (int i = 1; i <= 40; ++i) lines << QStringLiteral("log line %1").arg(i);
        QFile text(dir.filePath(QStringLiteral("log.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(lines.join(QLatin1Char('\n')).toUtf8());
        text.close();
        const QString idFile = dir.filePath(QStringLiteral("id"));
        const int rows = int(lines.size()) + 1;
        QProcess xterm;
        xterm.start(QStringLiteral("xterm"), QStringList{QStringLiteral("-geometry"), QStringLiteral("24x%1+0+0").arg(rows)} + options +
                                                 QStringList{QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                             QStringLiteral("printf '\\033[?25l'; cat '%1'; echo $WINDOWID > '%2'; exec sleep 600")
                                                                 .arg(text.fileName(), idFile)});
        QVERIFY(xterm.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(idFile).size() > 0, 20000);
        QFile idText(idFile);
        QVERIFY(idText.open(QIODevice::ReadOnly));
        const QString id = QStringLiteral("0x%1").arg(idText.readAll().trimmed().toULongLong(), 0, 16);
        // The text window and the scroll bar beside it: the window's parent.
        QRect area = xWindow(id).rect;
        if (options.contains(QLatin1String("-sb"))) area.adjust(-20, 0, 0, 0);
        area = area.intersected(QGuiApplication::primaryScreen()->geometry());
        QTRY_VERIFY_WITH_TIMEOUT(lastRowDrawn(grab(area), rows), 20000);
        const QImage picture = grab(area);
        QStringList read;
        for (const OCR::Line& line : OCR::read(picture, false)) read << line.text;
        xterm.kill();
        xterm.waitForFinished(5000);
        if (read != lines) picture.save(QDir::temp().filePath(QStringLiteral("terminal-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')))));
        QCOMPARE(read, lines);
    }
};

QTEST_MAIN(TerminalReadingTest)
#include "x11_TerminalReadingTest.moc"
