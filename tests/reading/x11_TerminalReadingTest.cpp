// Reading a real terminal: xterm under the test's X server, with its own
// bitmap font and a TrueType face, with and without its scroll bar.
#include "common/XWindows.h"
#include "reading/OCR.h"

#include <QGuiApplication>
#include <QPainter>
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

// A terminal of the test's X server showing `lines` (its cursor hidden, or
// with `cursor` waiting at the start of the row below them), captured once
// every row has been drawn: the text window, and with "-sb" the scroll bar
// beside it. The terminal runs until `xterm` is killed.
QImage terminalShowing(const QStringList& lines, const QStringList& options, int columns, QTemporaryDir& dir, QProcess& xterm,
                       bool cursor = false) {
    QFile text(dir.filePath(QStringLiteral("shown.txt")));
    if (!text.open(QIODevice::WriteOnly)) return {};
    text.write((lines.join(QLatin1Char('\n')) + (cursor ? QStringLiteral("\n") : QString())).toUtf8());
    text.close();
    const QString idFile = dir.filePath(QStringLiteral("shown-id"));
    const int rows = int(lines.size()) + 1;
    xterm.start(QStringLiteral("xterm"), QStringList{QStringLiteral("-geometry"), QStringLiteral("%1x%2+0+0").arg(columns).arg(rows)} + options +
                                             QStringList{QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                         QStringLiteral("%3cat '%1'; echo $WINDOWID > '%2'; exec sleep 600")
                                                             .arg(text.fileName(), idFile, cursor ? QString() : QStringLiteral("printf '\\033[?25l'; "))});
    if (!xterm.waitForStarted()) return {};
    if (!QTest::qWaitFor([&] { return QFileInfo(idFile).size() > 0; }, pictova::testing::kStateWaitMs)) return {};
    QFile idText(idFile);
    if (!idText.open(QIODevice::ReadOnly)) return {};
    const QString id = QStringLiteral("0x%1").arg(idText.readAll().trimmed().toULongLong(), 0, 16);
    QRect area = xWindow(id).rect;
    if (options.contains(QLatin1String("-sb"))) area.adjust(-20, 0, 0, 0);
    area = area.intersected(QGuiApplication::primaryScreen()->geometry());
    if (!QTest::qWaitFor([&] { return lastRowDrawn(grab(area), rows); }, pictova::testing::kStateWaitMs)) return {};
    return grab(area);
}

// The picture of a terminal showing `lines`, as terminalShowing takes it,
// the terminal ended; empty when it did not show.
QImage terminalPicture(const QStringList& lines, const QStringList& options, int columns, bool cursor = false) {
    QTemporaryDir dir;
    QProcess xterm;
    const QImage picture = terminalShowing(lines, options, columns, dir, xterm, cursor);
    xterm.kill();
    xterm.waitForFinished(5000);
    return picture;
}

// The texts of the lines read from `picture`.
QStringList linesOf(const QImage& picture) {
    QStringList read;
    for (const OCR::Line& line : OCR::read(picture, false)) read << line.text;
    return read;
}

// The frame the window manager draws around the top-level window titled
// `title` (left, top, right, bottom), once it has framed it.
QMargins frameOf(const QString& title) {
    const QString info = outputOf(QStringLiteral("xprop"), {QStringLiteral("-name"), title, QStringLiteral("_NET_FRAME_EXTENTS")});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(info);
    if (!m.hasMatch()) return {};
    return QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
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
        QTRY_VERIFY(lastRowDrawn(grab(area), rows));
        const QImage picture = grab(area);
        QStringList read;
        for (const OCR::Line& line : OCR::read(picture, false)) read << line.text;
        xterm.kill();
        xterm.waitForFinished(5000);
        if (read != lines) picture.save(QDir::temp().filePath(QStringLiteral("terminal-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')))));
        QCOMPARE(read, lines);
    }
    // The seven of the terminal's bitmap font, a bar over one slanting
    // stroke, is a seven at a line's end, alone or among digits, where the
    // recogniser took it for a question mark or a number sign; a question
    // mark, its dot apart under the hook, stays one after a digit or alone,
    // and so does a prompt's number sign.
    void sevensAndQuestionMarks_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("bitmap font") << QStringList();
        QTest::newRow("bitmap font, scroll bar") << QStringList{QStringLiteral("-sb")};
        QTest::newRow("DejaVu Sans Mono")
            << QStringList{QStringLiteral("-fa"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("-fs"), QStringLiteral("9")};
    }
    void sevensAndQuestionMarks() {
        QFETCH(QStringList, options);
        const QStringList lines = {
            QStringLiteral("log line 7"),      QStringLiteral("log line 71"),     QStringLiteral("log line 77"),
            QStringLiteral("log line 97"),     QStringLiteral("is it 3?"),        QStringLiteral("was it 17?"),
            QStringLiteral("is that all ?"),   QStringLiteral("log line 177"),    QStringLiteral("retry 7"),
            QStringLiteral("log line 72"),     QStringLiteral("log line 74"),     QStringLiteral("log line 87"),
            QStringLiteral("root@build #"),
        };
        const QImage picture = terminalPicture(lines, options, 24);
        QVERIFY(!picture.isNull());
        QStringList read = linesOf(picture);
        if (read != lines) picture.save(QDir::temp().filePath(QStringLiteral("sevens-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')))));
        QCOMPARE(read, lines);
    }
    // The cursor waits in the row under the last line, a filled cell under
    // its first letters: that line is still read from its first letter.
    void cursorUnderTheLastLine_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("bitmap font, scroll bar") << QStringList{QStringLiteral("-sb")};
        QTest::newRow("bitmap font") << QStringList();
    }
    void cursorUnderTheLastLine() {
        QFETCH(QStringList, options);
        const QStringList lines = {QStringLiteral("log line 39"), QStringLiteral("log line 40"), QStringLiteral("is it 3?"),
                                   QStringLiteral("sk_live_4eC39HqLyjWDarjtT1zdp7dc mail sofia.doe@acme.io")};
        const QImage picture = terminalPicture(lines, options, 60, true);
        QVERIFY(!picture.isNull());
        QStringList read = linesOf(picture);
        QCOMPARE(read.size(), lines.size());
        QCOMPARE(read.mid(0, 3), lines.mid(0, 3));
        QVERIFY2(read.last().startsWith(QLatin1String("sk_live_")) && read.last().endsWith(QLatin1String("sofia.doe@acme.io")), qPrintable(read.last()));
    }
    // Pages of a terminal stacked into one tall picture, as a scrolling
    // capture makes it, are read line for line, as each page is: the short
    // numbers at the lines' ends, which layout analysis puts in a column of
    // their own on so tall a picture, are read with their lines.
    void tallPictureReadLineForLine() {
        constexpr int kPage = 38;
        QStringList lines;
        QList<QImage> pages;
        for (int first = 39; first < 39 + 4 * kPage; first += kPage) {
            QStringList page;
            for (int i = first; i < first + kPage; ++i) page << QStringLiteral("log line %1").arg(i);
            const QImage picture = terminalPicture(page, {}, 24);
            QVERIFY(!picture.isNull());
            // The rows of the page's text, without the empty row under them.
            const int cell = (picture.height() - 4) / (kPage + 1);
            pages << picture.copy(0, 2, picture.width(), kPage * cell);
            lines += page;
        }
        int height = 0;
        for (const QImage& page : std::as_const(pages)) height += page.height();
        QImage tall(pages.front().width(), height, QImage::Format_RGB32);
        QPainter painter(&tall);
        int y = 0;
        for (const QImage& page : std::as_const(pages)) {
            painter.drawImage(0, y, page);
            y += page.height();
        }
        painter.end();
        QStringList read;
        for (const OCR::Line& line : OCR::read(tall, false)) read << line.text;
        if (read != lines) tall.save(QDir::temp().filePath(QStringLiteral("tall-terminal.png")));
        QCOMPARE(read, lines);
    }

    // The period of the terminal's bitmap font, a small cross that reaches a
    // pixel below the line, is read as a period in versions, addresses and
    // file names, not as a comma; a comma, with its tail, stays a comma. Its
    // colon, two such crosses, is a colon in times and addresses, not a
    // three or a question mark.
    void marksOfTheBitmapFont_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("bitmap font") << QStringList();
        QTest::newRow("bitmap font, scroll bar") << QStringList{QStringLiteral("-sb")};
    }
    void marksOfTheBitmapFont() {
        QFETCH(QStringList, options);
        const QStringList lines = {
            QStringLiteral("deploy@build-23:~/orders$ cat .env.production"),
            QStringLiteral("ADMIN_EMAIL=noah.novak@mail.example.org"),
            QStringLiteral("uploading build to 211.89.114.164"),
            QStringLiteral("drwxr-xr-x 5 deploy deploy v2.30.8"),
            QStringLiteral("notified emma.fischer@example.co.uk"),
            QStringLiteral("first, second, third"),
            QStringLiteral("[2026-07-01 08:35] DATABASE_URL=postgres://orders:x9@10.1.2.3:5432/orders"),
        };
        const QImage picture = terminalPicture(lines, options, 80);
        QVERIFY(!picture.isNull());
        const QString read = OCR::recognize(picture, true);
        for (const QString& word : {QStringLiteral(".env.production"), QStringLiteral("noah.novak@mail.example.org"),
                                    QStringLiteral("211.89.114.164"), QStringLiteral("v2.30.8"),
                                    QStringLiteral("emma.fischer"), QStringLiteral("example.co.uk"), QStringLiteral("first, second, third"),
                                    QStringLiteral("08:35"), QStringLiteral("postgres://orders:x9@"), QStringLiteral(":5432/orders")}) {
            QVERIFY2(read.contains(word), qPrintable(word + QStringLiteral(" not in:\n") + read));
        }
    }
    // The "@" of the bitmap faces sits within the line, a ring round a small
    // bowl: between an address's name and host it is read as the "@", in
    // whatever letter the recogniser took it for; a "B" or an "l" that the
    // ink shows as one stays, in a host name as in a word.
    void atSignsOfTheBitmapFont_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("bitmap font") << QStringList();
        QTest::newRow("bitmap font, scroll bar") << QStringList{QStringLiteral("-sb")};
        QTest::newRow("bitmap font twice the size") << QStringList{QStringLiteral("-fn"), QStringLiteral("12x24")};
        QTest::newRow("bitmap font twice the size, scroll bar")
            << QStringList{QStringLiteral("-sb"), QStringLiteral("-fn"), QStringLiteral("12x24")};
    }
    void atSignsOfTheBitmapFont() {
        QFETCH(QStringList, options);
        const QStringList addresses = {
            QStringLiteral("ADMIN_EMAIL=carla.weber@acme.io"),   QStringLiteral("notified tom.baker@example.co.uk"),
            QStringLiteral("reply-to: wei.wong@mail.example.org"), QStringLiteral("owner=hugo.silva@studio.dev"),
            QStringLiteral("cc: ana.lopez@corp.example.net"),    QStringLiteral("SUPPORT=help.desk@bigcorp.com"),
            QStringLiteral("from: ivan.petrov@lab.example.io"),   QStringLiteral("billing@shop.example.de"),
        };
        const QStringList words = {
            QStringLiteral("aws s3 ls s3://myBucket.s3.amazonaws.com"), QStringLiteral("Bill Blake blocked all calls"),
            QStringLiteral("ls -l build.log Bulk.cfg"), QStringLiteral("bucket=myBucket.s3.example.com"),
        };
        const QImage picture = terminalPicture(addresses + words, options, 48);
        QVERIFY(!picture.isNull());
        QStringList read = linesOf(picture);
        const QString all = read.join(QLatin1Char('\n'));
        for (const QString& line : addresses) {
            const QString address = line.section(QLatin1Char(' '), -1).section(QLatin1Char('='), -1);
            QVERIFY2(all.contains(address), qPrintable(address + QStringLiteral(" not in:\n") + all));
        }
        for (const QString& word : {QStringLiteral("myBucket.s3.amazonaws.com"), QStringLiteral("Bill"), QStringLiteral("Blake"),
                                    QStringLiteral("blocked"), QStringLiteral("Bulk.cfg"), QStringLiteral("build.log")}) {
            QVERIFY2(all.contains(word), qPrintable(word + QStringLiteral(" not in:\n") + all));
        }
        QVERIFY2(!all.contains(QLatin1Char('@')) || all.count(QLatin1Char('@')) == addresses.size(), qPrintable(all));
    }

    // The colon of the bitmap faces, two small crosses, is read as a colon
    // before a port, not as the digit the recogniser may take it for
    // ("17325432"); digits beside it, and lines of digits without one,
    // keep their digits.
    void portColonsOfTheBitmapFont_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("bitmap font") << QStringList();
        QTest::newRow("bitmap font, scroll bar") << QStringList{QStringLiteral("-sb")};
        QTest::newRow("bitmap font twice the size") << QStringList{QStringLiteral("-fn"), QStringLiteral("12x24")};
        QTest::newRow("bitmap font twice the size, scroll bar")
            << QStringList{QStringLiteral("-sb"), QStringLiteral("-fn"), QStringLiteral("12x24")};
    }
    void portColonsOfTheBitmapFont() {
        QFETCH(QStringList, options);
        const QStringList hosts = {"201.57.139.82", "88.214.6.173", "145.92.208.31", "19.240.77.156",
                                   "230.8.164.92",  "74.183.25.219", "162.41.98.7",  "53.126.211.48"};
        const QStringList keys = {"Xy7Kp2Qm9Rt4Lw", "bN3vQ8zT1mKc6H", "Rq5WdL2xJ8nFpY", "hT9cM4kZ7wVb2G",
                                  "Pz6Ns3Yq8Ld1Xe", "wK2Rb7Hm5Jt9Qc", "Gd8Lx4Vn1Sz6Tf", "mY3Qk9Wc2Bp7Rh"};
        QStringList lines;
        for (qsizetype i = 0; i < hosts.size(); ++i) lines << QStringLiteral("DATABASE_URL=postgres://orders:%1@%2:5432/orders").arg(keys[i], hosts[i]);
        const QStringList digits = {QStringLiteral("port 5432 pid 31337 uid 1001 ttl 3600"),
                                    QStringLiteral("checksum 8813 2025 1173 5432 0918 size 31337")};
        const QImage picture = terminalPicture(lines + digits, options, 80);
        QVERIFY(!picture.isNull());
        QStringList read = linesOf(picture);
        QVERIFY2(read.size() == lines.size() + digits.size(), qPrintable(read.join(QLatin1Char('\n'))));
        for (qsizetype i = 0; i < lines.size(); ++i) QVERIFY2(read[i].endsWith(QLatin1String(":5432/orders")), qPrintable(read[i]));
        for (qsizetype i = 0; i < digits.size(); ++i) QVERIFY2(!read[lines.size() + i].contains(QLatin1Char(':')), qPrintable(read[lines.size() + i]));
    }

    // A terminal captured as a window, with the frame the window manager
    // draws around it (its title bar above, a thin line along its side), is
    // read line for line: the frame's side is no letter, and a page of short
    // lines in a TrueType face is read line by line, not as one block.
    void framedTerminalReadLineForLine_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("first");
        QTest::newRow("bitmap font, the last lines") << QStringList() << 267;
        QTest::newRow("DejaVu Sans Mono, dark, the first lines")
            << QStringList{QStringLiteral("-fa"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("-fs"), QStringLiteral("9"),
                           QStringLiteral("-bg"), QStringLiteral("#1e1e22"), QStringLiteral("-fg"), QStringLiteral("#e8e8ec")}
            << 1;
    }
    void framedTerminalReadLineForLine() {
        QFETCH(QStringList, options);
        QFETCH(int, first);
        QStringList lines;
        for (int i = first; i < first + 34; ++i) lines << QStringLiteral("log line %1").arg(i);
        const QString title = QStringLiteral("deploy@build: ~/orders (%1)").arg(first);
        QTemporaryDir dir;
        QProcess xterm;
        const QImage text = terminalShowing(lines, options + QStringList{QStringLiteral("-title"), title}, 24, dir, xterm);
        QVERIFY(!text.isNull());
        QMargins frame;
        QTRY_VERIFY_WITH_TIMEOUT(!(frame = frameOf(title)).isNull(), 20000);
        const QString info = outputOf(QStringLiteral("xwininfo"), {QStringLiteral("-name"), title});
        auto value = [&](const char* label) {
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(label))).match(info);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        const QRect client(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
        QVERIFY(client.isValid());
        const QImage picture = grab(client.marginsAdded(frame).intersected(QGuiApplication::primaryScreen()->geometry()));
        QStringList read;
        for (const OCR::Line& line : OCR::read(picture, false)) read << line.text;
        xterm.kill();
        xterm.waitForFinished(5000);
        // The title bar's words come first.
        QVERIFY2(read.size() >= lines.size(), qPrintable(read.join(QLatin1Char('\n'))));
        if (read.mid(read.size() - lines.size()) != lines) picture.save(QDir::temp().filePath(QStringLiteral("framed-terminal-%1.png").arg(first)));
        QCOMPARE(read.mid(read.size() - lines.size()), lines);
    }
};

QTEST_MAIN(TerminalReadingTest)
#include "x11_TerminalReadingTest.moc"
