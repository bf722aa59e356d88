/*
 * Checks the helpers that paint, probe, encode and store the self-test's pictures, and what they
 * write to the log. Pictures are painted on small canvases and read back pixel by pixel, or
 * written to a temporary folder and loaded again. Where silence matters, a counter takes the place
 * of the message handler for the length of a scope; where the wording matters, the exact message
 * is announced to the test framework before the call.
 */
#include "automation/SelfTest.h"
#include "automation/SelfTestKit.h"
#include "platform/Fonts.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace pictova;

namespace {

// Converting to ARGB32 first gives colours that are not multiplied by alpha, which can be compared
// with qRgb and QColor::rgb(). The alpha is part of the value, so a match with an opaque colour
// also proves the pixel opaque.
QRgb at(const QImage& picture, int x, int y) {
    return picture.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

// The darkest pixel of a region, as its grey level.
int darkest(const QImage& picture, const QRect& region) {
    // Converted once for the whole region; going through at() would convert the picture again for
    // each pixel.
    const QImage plain = picture.convertToFormat(QImage::Format_ARGB32);
    // An empty region leaves this at 255, the same as pure white.
    int least = 255;
    // QRect's bottom() and right() are the last row and column inside it, hence the <=.
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) least = std::min(least, qGray(plain.pixel(x, y)));
    return least;
}

// Counts the messages that reach the log while it lives.
struct LogCount {
    // The count is static because a message handler is a plain function and can't carry an object.
    // Messages are swallowed while the object lives, and a second one inside the same scope would
    // set the shared count back to 0.
    static inline int count = 0;
    static void handler(QtMsgType, const QMessageLogContext&, const QString&) { ++count; }
    QtMessageHandler previous;
    LogCount() : previous(qInstallMessageHandler(&handler)) { count = 0; }
    // Puts the earlier handler back, which QTest::ignoreMessage in other tests depends on.
    ~LogCount() { qInstallMessageHandler(previous); }
};

}  // namespace

class SelfTestKitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Fonts::registerAll(); }

    void sampleIsAtLeastOnePixel_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QSize>("size");
        QTest::newRow("zero") << 0 << 0 << QSize(1, 1);
        // Each side is raised to 1 on its own: -5 becomes 1 while the height of 3 stays.
        QTest::newRow("negative width") << -5 << 3 << QSize(1, 3);
        QTest::newRow("tools sample") << 1600 << 1000 << QSize(1600, 1000);
    }

    void sampleIsAtLeastOnePixel() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QSize, size);
        const QImage picture = SelfTest::sample(width, height, 0.6, QStringLiteral("sam@example.com"));
        QCOMPARE(picture.size(), size);
        QCOMPARE(picture.format(), QImage::Format_RGBA8888_Premultiplied);
    }

    void samplePaintsPageHeaderBarsAndLabel() {
        const double hue = 0.33;
        const QImage picture = SelfTest::sample(1400, 900, hue, QStringLiteral("Screen 2"));
        // Saturation and value are floats to suit fromHsvF; the header and the page share the hue
        // and differ in these two.
        const auto hsv = [&](float s, float v) { return QColor::fromHsvF(float(hue), s, v).rgb(); };
        QCOMPARE(at(picture, 5, 5), hsv(0.6f, 0.7f));           // header bar
        QCOMPARE(at(picture, 1300, 100), hsv(0.25f, 0.97f));    // page
        // A grey level from 0 to 1 becomes a byte: 0.55 * 255 = 140.25, so 140, and 0.85 * 255 =
        // 216.75, so 217.
        QCOMPARE(qGray(at(picture, 100, 130)), qRound(0.55 * 255));  // first grey bar
        QCOMPARE(qGray(at(picture, 100, 480)), qRound(0.85 * 255));  // last grey bar
        QCOMPARE(at(picture, 100 + 1400 / 2, 130), hsv(0.25f, 0.97f));  // bars are half the width
        // The label sits around three quarters across and down, in dark grey.
        QVERIFY(darkest(picture, QRect(930, 630, 180, 40)) < 110);
        // The counterpart to the check above: the lower left stays light, so the dark pixels found
        // there do come from the label.
        QVERIFY(darkest(picture, QRect(0, 520, 600, 380)) > 200);
    }

    void alphaProbe_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("alpha");
        QTest::newRow("opaque") << 1 << 1 << 255;
        // Painted over a clear canvas, the half-transparent red keeps its own alpha of 128.
        QTest::newRow("half") << 5 << 1 << 128;
        QTest::newRow("clear") << 8 << 8 << 0;
        QTest::newRow("left of it") << -1 << 1 << 0;
        // In a picture 10 wide the last column is 9, so 10 is the first one outside. Points
        // outside read as clear and don't fail.
        QTest::newRow("right of it") << 10 << 1 << 0;
        QTest::newRow("below it") << 1 << 10 << 0;
    }

    void alphaProbe() {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, alpha);
        QImage picture = SelfTest::canvas(10, 10);
        QPainter p(&picture);
        p.fillRect(QRect(0, 0, 4, 4), Qt::blue);
        p.fillRect(QRect(4, 0, 4, 4), QColor(255, 0, 0, 128));
        // Painting is ended before the picture is read.
        p.end();
        QCOMPARE(SelfTest::alpha(picture, x, y), alpha);
    }

    void boxPaintsTheColourWithRoundedCorners() {
        QImage picture = SelfTest::canvas(200, 100);
        QPainter p(&picture);
        SelfTest::box(p, QRectF(10, 10, 100, 50), 0x123456, 20);
        SelfTest::box(p, QRectF(150, 10, 40, 40), 0xFF3B30, 0);
        p.end();
        QCOMPARE(at(picture, 60, 35), qRgb(0x12, 0x34, 0x56));
        // The pixel lies inside the rectangle, but the corner's circle has its centre at (30, 30),
        // and about 26 away is more than the radius of 20.
        QCOMPARE(SelfTest::alpha(picture, 11, 11), 0);    // cut off by the radius
        QCOMPARE(at(picture, 150, 10), qRgb(0xFF, 0x3B, 0x30));  // square corner
        QCOMPARE(SelfTest::alpha(picture, 5, 5), 0);
    }

    void writeStoresThePictureAsPng() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("1-tools.png"));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The file exists beforehand with other contents, so the write has to replace it.
        old.write("old contents");
        old.close();

        QImage picture = SelfTest::canvas(30, 20);
        picture.fill(QColor(10, 132, 255));
        // One half-transparent pixel shows whether alpha survives the way to the file and back.
        picture.setPixelColor(3, 4, QColor(255, 0, 0, 128));
        LogCount quiet;
        SelfTest::write(picture, file);
        QCOMPARE(LogCount::count, 0);
        QImageReader reader(file);
        QCOMPARE(reader.format(), QByteArray("png"));
        // Two QImages in different formats are not equal even with the same pixels, so the loaded
        // one is brought to the format of the original.
        const QImage back = reader.read().convertToFormat(picture.format());
        QCOMPARE(back, picture);
    }

    // A picture that was not made is logged; one that was made but can't be
    // written (the folder is missing, or a plain file stands in its way) is
    // passed over silently.
    void writeLogsOnlyWhatWasNotMade_data() {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("logged");
        QTest::newRow("no picture") << false << QString() << true;
        // "null" is a marker for an empty QImage and not a folder; "plain" below names the file
        // that the test creates in every row.
        QTest::newRow("null picture") << true << QStringLiteral("null") << true;
        QTest::newRow("folder missing") << true << QStringLiteral("no/such/folder") << false;
        QTest::newRow("folder is a file") << true << QStringLiteral("plain") << false;
    }

    void writeLogsOnlyWhatWasNotMade() {
        QFETCH(bool, picture);
        QFETCH(QString, folder);
        QFETCH(bool, logged);
        QTemporaryDir dir;
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const bool inFolder = !folder.isEmpty() && folder != QLatin1String("null");
        const QString file = dir.filePath(inFolder ? folder + QStringLiteral("/9-scrolling.png")
                                                   : QStringLiteral("9-scrolling.png"));
        std::optional<QImage> image;
        // Three cases come out of this: no picture at all, a picture without pixels, and a real
        // one.
        if (picture) image = folder == QLatin1String("null") ? QImage() : SelfTest::canvas(4, 4);
        LogCount counted;
        SelfTest::write(image, file);
        QCOMPARE(LogCount::count, logged ? 1 : 0);
        QVERIFY(!QFile::exists(file));
        // The listing must hold the plain file and nothing more, which also rules out a newly made
        // "no" folder and a half-written file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"plain"});
    }

    void writeNamesThePictureThatWasNotMade() {
        QTemporaryDir dir;
        // Must come before the call. The test fails if the message doesn't arrive, so this is a
        // check and not just a way to quiet the log. The message has the file's name without its
        // folder.
        QTest::ignoreMessage(QtInfoMsg, "SELFTEST failed: 9-scrolling.png");
        SelfTest::write(std::nullopt, dir.filePath(QStringLiteral("9-scrolling.png")));
    }

    void logWritesTheLineAsItStands() {
        // The percent signs must come through untouched, which they would not if the text were
        // used as a format string.
        QTest::ignoreMessage(QtInfoMsg, "SELFTEST redact password [on]: 100%s %d");
        SelfTest::log(QStringLiteral("SELFTEST redact password [on]: 100%s %d"));
    }

    void pngIsNothingWithoutAPicture() {
        QVERIFY(!SelfTest::png(std::nullopt));
        QVERIFY(!SelfTest::png(QImage()));
        QVERIFY(SelfTest::png(SelfTest::canvas(2, 2)));
    }

    void runIfAskedDoesNothingWithoutTheVariable() {
        // The variable may be set where the tests are started, so it is cleared for this process
        // first.
        qunsetenv("PICTOVA_SELFTEST");
        LogCount quiet;
        QVERIFY(!SelfTest::runIfAsked());
        QCOMPARE(LogCount::count, 0);
    }
};

QTEST_MAIN(SelfTestKitTest)
#include "SelfTestKitTest.moc"
