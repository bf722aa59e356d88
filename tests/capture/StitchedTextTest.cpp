// The text of a stitched terminal: every line of the page is read from the
// finished picture, the first ones beside the scrollbar's thumb included,
// and no piece of the scrollbar enters a line.

#include "capture/Stitcher.h"
#include "platform/Fonts.h"
#include "reading/OCR.h"

#include <QPainter>
#include <QTest>

#include <algorithm>

using namespace pictova;

namespace {

constexpr int kWidth = 560, kLineHeight = 26, kLines = 100, kFrameHeight = 500, kBar = 14;
constexpr int kPageHeight = kLines * kLineHeight + 8;

// A terminal's page: "log line N" and a few words on white, with a scrollbar at the left
// whose stippled thumb stands where a frame at `top` would show it.
QImage terminal(int top) {
    QImage page(kWidth, kPageHeight, QImage::Format_RGBA8888_Premultiplied);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setFont(Fonts::ui(19));
    p.setPen(Qt::black);
    const char* const words[] = {"ready", "started worker", "done", "waiting for input", "connected", "closed"};
    for (int n = 1; n <= kLines; ++n)
        p.drawText(QPointF(kBar + 8, 4 + n * kLineHeight - 7),
                   QStringLiteral("log line %1 %2").arg(n).arg(QLatin1String(words[(n * 5) % 6])));
    p.end();
    QImage frame = page.copy(0, top, kWidth, kFrameHeight);
    const int thumbTop = top * kFrameHeight / kPageHeight;
    const int thumbLength = kFrameHeight * kFrameHeight / kPageHeight;
    for (int y = 0; y < kFrameHeight; ++y) {
        const bool thumb = y >= thumbTop && y < thumbTop + thumbLength;
        for (int x = 0; x < kBar; ++x)
            frame.setPixelColor(x, y, x == kBar - 1 ? QColor(0, 0, 0) : thumb && (x + y) % 2 ? QColor(0, 0, 0) : Qt::white);
    }
    return frame;
}

}  // namespace

class StitchedTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        Fonts::registerAll();
        if (!OCR::available()) QSKIP("the text recognition engine is not installed");
    }

    void everyLineIsRead() {
        Stitcher s;
        s.scrollbarWidth = 18;
        QList<int> tops;
        for (int top = 0; top + kFrameHeight < kPageHeight; top += 170) tops.append(top);
        tops.append(kPageHeight - kFrameHeight);
        int previous = 0;
        for (int top : tops) {
            const Stitcher::Step step = s.add(terminal(top));
            if (top == 0) {
                QVERIFY(step.kind == Stitcher::Step::Kind::first);
            } else {
                QVERIFY(step.kind == Stitcher::Step::Kind::added);
                QCOMPARE(s.lastShift(), top - previous);
            }
            previous = top;
        }
        const std::optional<QImage> picture = s.image();
        QVERIFY(picture);
        QCOMPARE(picture->height(), kPageHeight);

        const QStringList lines = OCR::recognize(*picture, true).split(QLatin1Char('\n'));
        QStringList missing;
        for (int n = 1; n <= kLines; ++n) {
            const QString expected = QStringLiteral("log line %1 ").arg(n);
            if (!std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(expected); }))
                missing << expected.trimmed();
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not read: ") + missing.join(QStringLiteral(", ")) +
                                               QStringLiteral("\nread: ") + lines.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(StitchedTextTest)
#include "StitchedTextTest.moc"
