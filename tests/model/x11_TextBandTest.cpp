// The line of text under a flat stroke, found on a real terminal's pixels.

#include "model/TextBand.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <vector>

using namespace pictova;

namespace {

// Runs a program and gives its standard output ("" when it failed).
QString output(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// The runs of rows holding dark ink, top to bottom, as inclusive ranges.
std::vector<std::pair<int, int>> inkRows(const QImage& picture) {
    std::vector<std::pair<int, int>> rows;
    for (int y = 0; y < picture.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < picture.width() && !ink; ++x) ink = qGray(picture.pixel(x, y)) < 128;
        if (!ink) continue;
        if (!rows.empty() && rows.back().second == y - 1)
            rows.back().second = y;
        else
            rows.emplace_back(y, y);
    }
    return rows;
}

}  // namespace

class TextBandTest : public QObject {
    Q_OBJECT

    QProcess terminal;
    QRect frame;

    QImage grab() const {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

private Q_SLOTS:
    void initTestCase() {
        const QString title = QStringLiteral("pictova-text-band-%1").arg(QCoreApplication::applicationPid());
        terminal.start(QStringLiteral("xterm"),
                       {"-geometry", "60x5+30+30", "-bg", "white", "-fg", "black", "-title", title, "-e", "sh", "-c",
                        "printf 'Quarterly report: pay by Friday\\n\\nSecond line (gjpqy)\\n'; sleep 600"});
        QVERIFY(terminal.waitForStarted(20000));
        QString id;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(id = output("xdotool", {"search", "--onlyvisible", "--name", title}).section('\n', 0, 0)).isEmpty(), 30000);
        // Where the window manager has put it: the same place twice running.
        const auto place = [&] {
            QMap<QString, int> g;
            for (const QString& line : output("xdotool", {"getwindowgeometry", "--shell", id}).split('\n'))
                g.insert(line.section('=', 0, 0), line.section('=', 1).toInt());
            // Inside the terminal window, clear of any frame around it.
            return QRect(g.value("X"), g.value("Y"), g.value("WIDTH"), g.value("HEIGHT")).adjusted(2, 2, -2, -2);
        };
        QRect before;
        QTRY_VERIFY_WITH_TIMEOUT((before = frame, frame = place(), frame == before && frame.isValid()), 30000);
        QVERIFY(frame.width() > 100 && frame.height() > 40);
        // Both lines are on screen (the third has the cursor after it).
        QImage last;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QImage now = grab();
                const bool settled = now == last && inkRows(now).size() >= 2;
                last = now;
                return settled;
            }(),
            30000);
    }
    void cleanupTestCase() {
        terminal.kill();
        terminal.waitForFinished(5000);
    }

    // A stroke through either line covers that line's ink and nothing of the
    // other; a stroke over the blank line between them finds none.
    void coversTheTerminalsLines() {
        const QImage picture = grab();
        const auto rows = inkRows(picture);
        QVERIFY(rows.size() >= 2);
        for (size_t i = 0; i < 2; ++i) {
            const auto [top, bottom] = rows[i];
            for (int y : {top + 1, (top + bottom) / 2, bottom - 1}) {
                const auto band = TextBand::rowsAround(picture, 0, picture.width() - 1, y, 160);
                QVERIFY2(band, qPrintable(QStringLiteral("line %1 at row %2").arg(i).arg(y)));
                QVERIFY(band->first <= top && band->second >= bottom);
                QVERIFY2(band->second - band->first <= bottom - top + 4,
                         qPrintable(QStringLiteral("band %1..%2, ink %3..%4").arg(band->first).arg(band->second).arg(top).arg(bottom)));
                if (i == 0) QVERIFY(band->second < rows[1].first);
                else QVERIFY(band->first > rows[0].second);
            }
        }
        const int blank = (rows[0].second + rows[1].first) / 2;
        QVERIFY(!TextBand::rowsAround(picture, 0, picture.width() - 1, blank, 160));
    }
};

QTEST_MAIN(TextBandTest)
#include "x11_TextBandTest.moc"
