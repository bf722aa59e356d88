#include "platform/Screens.h"
#include "platform/x11/XcbPictures.h"

#include <QTest>

using namespace pictova;

namespace {

Screen screen(QRect native, double scale, quint32 id = 1) {
    return Screens::fromMonitors({Monitor{id, QStringLiteral("M"), native, scale, true}}).first();
}

ClientWindow client(quint32 id, QRect frame) {
    ClientWindow c;
    c.id = id;
    c.nativeFrame = frame;
    c.pid = 4242;
    c.app = QStringLiteral("App%1").arg(id);
    c.title = QStringLiteral("Title %1").arg(id);
    return c;
}

}  // namespace

Q_DECLARE_METATYPE(ClientWindow)

class ScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void localRect_data() {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QRectF>("global");
        QTest::addColumn<QRectF>("local");
        // A second display right of a 1440 × 900 primary one, 180 points higher at its top.
        QTest::newRow("second display") << QRectF(1440, -180, 1920, 1080) << QRectF(1500, 300, 200, 100)
                                        << QRectF(60, 480, 200, 100);
        QTest::newRow("primary display") << QRectF(0, 0, 1440, 900) << QRectF(1500, 300, 200, 100)
                                         << QRectF(1500, 300, 200, 100);
        QTest::newRow("left of the display, not clipped")
            << QRectF(1440, 0, 800, 600) << QRectF(1000, -50, 300, 40) << QRectF(-440, -50, 300, 40);
    }
    void localRect() {
        QFETCH(QRectF, frame);
        QFETCH(QRectF, global);
        QFETCH(QRectF, local);
        Screen s;
        s.frame = frame;
        QCOMPARE(s.localRect(global), local);
        QCOMPARE(s.localPoint(global.topLeft()), local.topLeft());
    }

    void displaysFromMonitors() {
        const QList<Monitor> monitors = {
            {7, QStringLiteral("Side"), QRect(2560, 0, 1920, 1080), 1, false},
            {3, QStringLiteral("Main"), QRect(0, 0, 2560, 1440), 2, true},
            {9, QStringLiteral("Off"), QRect(0, 0, 0, 0), 1, false},
        };
        const QList<Screen> screens = Screens::fromMonitors(monitors);
        QCOMPARE(screens.size(), 2);
        QCOMPARE(screens[0].displayID, 3u);  // the primary display comes first
        QCOMPARE(screens[0].frame, QRectF(0, 0, 1280, 720));
        QCOMPARE(screens[0].scale, 2.0);
        QCOMPARE(screens[1].localizedName, QStringLiteral("Side"));
        QCOMPARE(screens[1].frame, QRectF(2560, 0, 1920, 1080));
        // A root-window point on the scaled display keeps the display's origin.
        QCOMPARE(screens[0].globalFromNative(QPointF(2000, 1000)), QPointF(1000, 500));
        QCOMPARE(Screens::globalFromNative(screens, QRect(200, 100, 400, 300)), QRectF(100, 50, 200, 150));
        QCOMPARE(Screens::globalFromNative(screens, QRect(2660, 10, 40, 50)), QRectF(2660, 10, 40, 50));
    }

    void displayUnderPoint() {
        const QList<Screen> screens = Screens::fromMonitors({
            {1, QStringLiteral("A"), QRect(0, 0, 1440, 900), 1, true},
            {2, QStringLiteral("B"), QRect(1440, 0, 1920, 1080), 1, false},
        });
        QCOMPARE(Screens::underPoint(screens, {1439, 10})->displayID, 1u);
        QCOMPARE(Screens::underPoint(screens, {1440, 10})->displayID, 2u);  // a shared edge belongs to one
        QCOMPARE(Screens::underPoint(screens, {1500, 1000})->displayID, 2u);
        QCOMPARE(Screens::underPoint(screens, {100, 1000})->displayID, 1u);  // on no display: the primary
        QVERIFY(!Screens::underPoint({}, {0, 0}));
    }

    void windowFilter_data() {
        QTest::addColumn<ClientWindow>("entry");
        QTest::addColumn<bool>("listed");
        const ClientWindow base = client(5, QRect(100, 100, 300, 200));
        auto with = [&](auto change) {
            ClientWindow c = base;
            change(c);
            return c;
        };
        QTest::newRow("ordinary") << base << true;
        QTest::newRow("panel layer") << with([](ClientWindow& c) { c.normalLayer = false; }) << false;
        QTest::newRow("own process") << with([](ClientWindow& c) { c.pid = 1000; }) << false;
        QTest::newRow("no process named") << with([](ClientWindow& c) { c.pid.reset(); }) << true;
        QTest::newRow("40 wide") << with([](ClientWindow& c) { c.nativeFrame.setWidth(40); }) << false;
        QTest::newRow("41 wide") << with([](ClientWindow& c) { c.nativeFrame.setWidth(41); }) << true;
        QTest::newRow("40 high") << with([](ClientWindow& c) { c.nativeFrame.setHeight(40); }) << false;
        QTest::newRow("alpha 0.05") << with([](ClientWindow& c) { c.opacity = 0.05; }) << false;
        QTest::newRow("alpha 0.06") << with([](ClientWindow& c) { c.opacity = 0.06; }) << true;
        QTest::newRow("minimised") << with([](ClientWindow& c) { c.onScreen = false; }) << false;
        QTest::newRow("no window number") << with([](ClientWindow& c) { c.id = 0; }) << false;
    }
    void windowFilter() {
        QFETCH(ClientWindow, entry);
        QFETCH(bool, listed);
        const QList<Screen> screens = {screen(QRect(0, 0, 1920, 1080), 1)};
        const QList<WindowInfo> out = Screens::capturable({entry}, 1000, screens);
        QCOMPARE(out.size(), listed ? 1 : 0);
        if (listed) {
            QCOMPARE(out[0].id, entry.id);
            QCOMPARE(out[0].app, entry.app);
            QCOMPARE(out[0].title, entry.title);
            QCOMPARE(out[0].pid, entry.pid.value_or(0));
            QCOMPARE(out[0].frame, QRectF(entry.nativeFrame));
        }
    }

    void windowListKeepsOrderAndScales() {
        // On a display of scale 2 a window of 60 × 300 pixels is 30 points wide: too small.
        const QList<Screen> screens = {screen(QRect(0, 0, 2560, 1440), 2)};
        const QList<ClientWindow> list = {client(1, QRect(200, 200, 400, 400)), client(2, QRect(0, 0, 60, 300)),
                                          client(3, QRect(100, 100, 1000, 800))};
        const QList<WindowInfo> out = Screens::capturable(list, 1000, screens);
        QCOMPARE(out.size(), 2);
        QCOMPARE(out[0].id, 1u);
        QCOMPARE(out[0].frame, QRectF(100, 100, 200, 200));
        QCOMPARE(out[1].id, 3u);
    }

    void pixelLayouts_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<quint32>("redMask");
        QTest::addColumn<quint32>("blueMask");
        QTest::addColumn<bool>("lsbFirst");
        QTest::addColumn<QByteArray>("pixel");  // bytes of one pixel as the server sends it
        QTest::addColumn<uint>("argb");
        QTest::newRow("24-bit xRGB") << 24 << 0xff0000u << 0xffu << true << QByteArray("\x30\x20\x10\x00", 4)
                                     << 0xff102030u;
        QTest::newRow("24-bit xBGR") << 24 << 0xffu << 0xff0000u << true << QByteArray("\x30\x20\x10\x7f", 4)
                                     << 0xff302010u;
        QTest::newRow("most significant byte first")
            << 24 << 0xff0000u << 0xffu << false << QByteArray("\x00\x10\x20\x30", 4) << 0xff102030u;
        QTest::newRow("32-bit keeps alpha") << 32 << 0xff0000u << 0xffu << true << QByteArray("\x20\x20\x20\x80", 4)
                                            << 0x80202020u;
    }
    void pixelLayouts() {
        QFETCH(int, depth);
        QFETCH(quint32, redMask);
        QFETCH(quint32, blueMask);
        QFETCH(bool, lsbFirst);
        QFETCH(QByteArray, pixel);
        QFETCH(uint, argb);
        XcbSession::PixelLayout l;
        l.depth = depth;
        l.bitsPerPixel = 32;
        l.scanlinePad = 32;
        l.redMask = redMask;
        l.greenMask = 0xff00;
        l.blueMask = blueMask;
        l.lsbFirst = lsbFirst;
        // Three pixels wide, two rows: the second row starts at byte 12.
        const QByteArray data = pixel.repeated(6);
        const QImage image = XcbPictures::fromZPixmap(reinterpret_cast<const uchar*>(data.constData()),
                                                      size_t(data.size()), 3, 2, l);
        QCOMPARE(image.size(), QSize(3, 2));
        // The words as stored, premultiplied where there is alpha.
        QCOMPARE(reinterpret_cast<const QRgb*>(image.constScanLine(1))[2], QRgb(argb));
        QVERIFY(XcbPictures::fromZPixmap(reinterpret_cast<const uchar*>(data.constData()), size_t(data.size() - 1), 3, 2, l)
                    .isNull());
    }

    void unknownLayoutGivesNothing() {
        XcbSession::PixelLayout l;
        l.depth = 15;
        l.bitsPerPixel = 16;
        l.redMask = 0x7c00;
        l.greenMask = 0x03e0;
        l.blueMask = 0x001f;
        const QByteArray data(64, '\0');
        QVERIFY(XcbPictures::fromZPixmap(reinterpret_cast<const uchar*>(data.constData()), size_t(data.size()), 4, 2, l)
                    .isNull());
    }
};

QTEST_GUILESS_MAIN(ScreensTest)
#include "ScreensTest.moc"
