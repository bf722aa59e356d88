/*
 * Drives a Capturer through whole requests without a real screen. A fake display server supplies
 * monitors, windows and pixels, a fake desktop takes the messages, and input goes straight to the
 * overlay views. Tests that run a request build a Rig, change its server or settings, call start
 * and then wait, since grabbing and delivery go through the event loop. The Rig writes service
 * calls and signals into one log, so their order can be compared. The desktop picture encodes
 * positions in its colours, and whereFrom turns a delivered pixel back into the place it came
 * from.
 */
#include "capture/Capturer.h"
#include "capture/SelectionView.h"
#include "capture/SelectionWindow.h"
#include "common/ChildProcess.h"
#include "common/FakeDesktop.h"
#include "core/Settings.h"
#include "platform/Fonts.h"
#include "platform/widgets/ScreenPermission.h"
#include "support/FakeDisplayServer.h"
#include "support/Input.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace pictova;
using namespace pictova::testing;

namespace {

// view() finds an overlay by these ids, so a test names its display instead of relying on the
// order of the overlays.
constexpr quint32 kLeft = 11, kRight = 22;

// Two displays: "Left" (primary, 800 × 600 pixels at scale 1) and "Right"
// beside it (1600 × 1200 pixels at scale 2, so 800 × 600 points).
struct Rig {
    // The arguments of one captured signal, kept so that a test can look at them after the request
    // is over.
    struct Delivery {
        QImage picture;
        QString app, title, kind;
        CaptureOptions options;
    };

    FakeDisplayServer server;
    FakeDesktop desktop;
    QTemporaryDir dir;
    // The file lies in the temporary folder, which must be declared before this member. The user's
    // own settings stay out of the tests.
    Settings settings{dir.filePath(QStringLiteral("settings.ini"))};
    Capturer::Services services;
    QStringList log;
    // Read at each call of the permission service, so a test can change it after the Rig is built.
    // The same goes for ocrResult.
    bool permit = true;
    QString ocrResult = QStringLiteral("Hello");
    QList<QImage> recognized;
    QList<std::pair<Screen, QRectF>> scrollRequests;
    // The callback of the last scrolling request. A test calls it to play the end of scrolling at
    // a moment of its choice.
    std::function<void(std::optional<QImage>)> scrollDone;
    QList<Delivery> captured;
    QStringList texts;
    // Declared last and so destroyed first, while the settings, desktop and server it was built
    // with still exist.
    std::unique_ptr<Capturer> capturer;

    Rig() {
        // The primary display is listed second, so taking the first entry for the primary one
        // would show up in the tests.
        server.monitorList = {{kRight, QStringLiteral("Right"), QRect(800, 0, 1600, 1200), 2, false},
                              {kLeft, QStringLiteral("Left"), QRect(0, 0, 800, 600), 1, true}};
        // Wide enough for both displays side by side, 800 + 1600 pixels. The left display covers
        // just the upper 600 rows, which leaves an area below it that belongs to no display.
        server.desktop = coordinatePicture({2400, 1200});
        // On the right display, so a screen capture delivers that one unless a test moves the
        // pointer.
        server.pointerAt = QPoint(1000, 300);
        server.active = QStringLiteral("Editor");
        // Logged before the answer is given, so a refused request leaves an entry too.
        services.ensurePermission = [this] {
            log << QStringLiteral("permission");
            return permit;
        };
        // A request without options opens the editor and copies.
        settings.setOpenEditor(true);
        settings.setCopyToClipboard(true);
        settings.setIncludeCursor(false);
        settings.setWindowShadow(true);
        settings.setShowMagnifier(true);
        services.captureSound = [this] { log << QStringLiteral("sound"); };
        // Joins text, symbol and seconds into one entry, such as "message Capturing in
        // 1…|timer|0.9".
        desktop.onMessage = [this](const FakeDesktop::Message& m) {
            log << QStringLiteral("message %1|%2|%3").arg(m.text, m.symbol).arg(m.seconds);
        };
        services.recognizeText = [this](const QImage& picture) {
            recognized << picture;
            return ocrResult;
        };
        // Records the request and returns without calling done, so the capturer stays in its
        // scrolling state until the test ends it.
        services.startScrolling = [this](const Screen& s, const QRectF& r, std::function<void(std::optional<QImage>)> done) {
            scrollRequests.append({s, r});
            scrollDone = std::move(done);
        };
        // Shortens the countdown to milliseconds and drops the settling wait, so the tests don't
        // run in real time.
        services.countdownTickMs = 1;
        services.settleMs = 0;
        make();
    }

    // Builds a capturer from the services as they are now and replaces the earlier one; a test
    // that changes a service calls this again. The connected functions hold this Rig's address, so
    // the Rig must stay where it was created.
    void make() {
        capturer = std::make_unique<Capturer>(settings, desktop, server, services);
        QObject::connect(capturer.get(), &Capturer::captured,
                         [this](const QImage& picture, const QString& app, const QString& title, const QString& kind,
                                const CaptureOptions& options) {
                             log << QStringLiteral("captured ") + kind;
                             captured.append({picture, app, title, kind, options});
                         });
        QObject::connect(capturer.get(), &Capturer::textGrabbed, [this](const QString& text) {
            log << QStringLiteral("text");
            texts << text;
        });
    }

    // The frame is in pixels of the whole desktop, not in points of one display. Windows are added
    // from front to back: the first one wins a click where two overlap.
    void addWindow(quint32 id, QRect native, const QString& app, const QString& title) {
        ClientWindow c;
        c.id = id;
        c.nativeFrame = native;
        c.pid = 77;
        c.app = app;
        c.title = title;
        server.clients.append(c);
    }

    // Gives null when the display has no overlay, so tests wait for the expected number of
    // overlays before they ask for a view.
    SelectionView* view(quint32 display) const {
        for (SelectionWindow* w : capturer->overlays())
            if (w->screen().displayID == display) return w->view();
        return nullptr;
    }
};

}  // namespace

class CapturerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test.
    void initTestCase() { Fonts::registerAll(); }

    // A capturer made without one of its services stops the program, in
    // every build, rather than capturing without it.
    void aMissingServiceIsRefused_data() {
        // Each row is named after the service it takes away, and that name is also what
        // expectRefused is given.
        QTest::addColumn<QString>("member");
        for (const char* member : {"ensurePermission", "captureSound", "recognizeText", "startScrolling"})
            QTest::newRow(member) << QString::fromLatin1(member);
    }
    void aMissingServiceIsRefused() {
        QFETCH(QString, member);
        // The refusal ends the program, so it has to happen in a child process. The parent goes no
        // further than this line.
        if (!inChild()) return expectRefused(QStringLiteral("Capturer"), member);
        Rig rig;
        if (member == QLatin1String("ensurePermission")) rig.services.ensurePermission = nullptr;
        if (member == QLatin1String("captureSound")) rig.services.captureSound = nullptr;
        if (member == QLatin1String("recognizeText")) rig.services.recognizeText = nullptr;
        if (member == QLatin1String("startScrolling")) rig.services.startScrolling = nullptr;
        // The Rig's constructor has already made a capturer with the full set of services, so it
        // is this second one that must be refused.
        rig.make();
    }

    void busyRequestsAreDropped() {
        Rig rig;
        rig.capturer->start(CaptureMode::allInOne);
        // The capturer is busy as soon as start returns, before an overlay exists. That closes the
        // gap in which a second hot key could slip in.
        QVERIFY(rig.capturer->busy());
        QTRY_COMPARE(rig.capturer->overlays().size(), 2);
        rig.capturer->start(CaptureMode::screen);  // a second hot key while choosing
        // Gives a request that was wrongly accepted the time to deliver something.
        QTest::qWait(20);
        QVERIFY(rig.captured.isEmpty());
        QCOMPARE(rig.capturer->overlays().size(), 2);
        // A dropped request doesn't even ask for permission.
        QCOMPARE(rig.log.count(QStringLiteral("permission")), 1);

        // Escape on one overlay closes both and frees the capturer before the key event returns,
        // so no waiting is needed here.
        Input::key(rig.view(kLeft), Qt::Key_Escape);
        QVERIFY(rig.capturer->overlays().isEmpty());
        QVERIFY(!rig.capturer->busy());
        QVERIFY(rig.captured.isEmpty());

        rig.capturer->start(CaptureMode::screen);  // the next request works at once
        QTRY_COMPARE(rig.captured.size(), 1);
        QVERIFY(!rig.capturer->busy());
    }

    void countdown_data() {
        QTest::addColumn<int>("delay");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("3") << 3 << QStringList{"Capturing in 3…", "Capturing in 2…", "Capturing in 1…"};
        QTest::newRow("1") << 1 << QStringList{"Capturing in 1…"};
        QTest::newRow("0") << 0 << QStringList{};
        // A negative delay counts as none: no message, and no second question for permission.
        QTest::newRow("-2") << -2 << QStringList{};
    }
    void countdown() {
        QFETCH(int, delay);
        QFETCH(QStringList, messages);
        Rig rig;
        // Must come before start, because the request takes its options from the settings at that
        // moment.
        rig.settings.setCopyToClipboard(false);
        rig.capturer->start(CaptureMode::screen, delay);
        rig.settings.setCopyToClipboard(true);  // switched on while counting down: too late for this request
        rig.capturer->start(CaptureMode::allInOne);  // dropped
        QTRY_COMPARE(rig.captured.size(), 1);

        // For a delay of 3 the whole log has seven entries: permission, three messages, permission
        // again, sound and captured. The dropped request adds none.
        QStringList expected{QStringLiteral("permission")};
        for (const QString& m : messages) expected << QStringLiteral("message %1|timer|0.9").arg(m);
        if (delay >= 1) expected << QStringLiteral("permission");  // accepted anew after the countdown
        expected << QStringLiteral("sound") << QStringLiteral("captured Screen");
        QCOMPARE(rig.log, expected);
        // The picture arrives after the setting was switched back on, yet still carries the value
        // from the start.
        QVERIFY(!rig.captured[0].options.copy);
        QVERIFY(!rig.capturer->busy());
        QVERIFY(rig.capturer->overlays().isEmpty());
    }

    void permissionMissing() {
        Rig rig;
        rig.permit = false;
        rig.capturer->start(CaptureMode::allInOne);
        // A refusal ends the request within start itself.
        QVERIFY(!rig.capturer->busy());
        QTest::qWait(20);
        QVERIFY(rig.capturer->overlays().isEmpty());
        QCOMPARE(rig.log, QStringList{"permission"});
        // The fake server notes a flag for each grab, so an empty list means the screen wasn't
        // read.
        QCOMPARE(rig.server.grabCursorFlags.size(), 0);
    }

    // The alert isn't shown once and then remembered: two refusals in a row give two alerts, and a
    // usable server gives none.
    void permissionAlertOnEveryCallWithoutX11() {
        FakeDisplayServer server;
        int alerts = 0;
        const auto alert = [&] { ++alerts; };
        QVERIFY(ScreenPermission::ensure(server, alert));
        QCOMPARE(alerts, 0);
        server.isUsable = false;
        QVERIFY(!ScreenPermission::ensure(server, alert));
        QVERIFY(!ScreenPermission::ensure(server, alert));
        QCOMPARE(alerts, 2);
    }

    void nothingFrozen() {
        Rig rig;
        // The rectangles are those of the two displays, so no display can be grabbed and there is
        // nothing to show an overlay on.
        rig.server.failing = {QRect(0, 0, 800, 600), QRect(800, 0, 1600, 1200)};
        rig.capturer->start(CaptureMode::allInOne);
        QTRY_VERIFY(!rig.capturer->busy());
        QVERIFY(rig.capturer->overlays().isEmpty());
        // With overlays to be shown, the user is told about the failure. A failed capture of a
        // single display stays silent, as screenUnderPointerNotFrozen checks.
        QCOMPARE(rig.log.last(), QStringLiteral("message Couldn't capture the screen|exclamationmark.triangle.fill|1.4"));
        QVERIFY(rig.captured.isEmpty());
    }

    // The delivered picture is the grab, or the chosen part of it, converted
    // to premultiplied RGBA8888 with exactly the pixels and resolution Qt's
    // own conversion gives, whatever format the display server hands over.
    void picturesAreTheGrabsConverted_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("area");
        for (const auto& [name, format] : {std::pair{"RGB32", QImage::Format_RGB32},
                                           std::pair{"premultiplied ARGB32", QImage::Format_ARGB32_Premultiplied},
                                           std::pair{"RGB16", QImage::Format_RGB16},
                                           std::pair{"finished", QImage::Format_RGBA8888_Premultiplied}}) {
            // Four formats, each with a whole display and an area, make eight rows.
            QTest::addRow("%s, display", name) << int(format) << false;
            QTest::addRow("%s, area", name) << int(format) << true;
        }
    }
    void picturesAreTheGrabsConverted() {
        QFETCH(int, format);
        QFETCH(bool, area);
        Rig rig;
        // ARGB32 holds unpremultiplied colours, so alpha can be set pixel by pixel below without
        // touching the other channels.
        QImage desktop = coordinatePicture({2400, 1200}).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < desktop.height(); ++y) {  // see-through in places, for the formats that keep it
            auto* line = reinterpret_cast<QRgb*>(desktop.scanLine(y));
            // Every seventh pixel along a row gets an alpha that varies from 0 to 255, so a
            // conversion that rounds differently from Qt's gives different pixels.
            for (int x = 0; x < desktop.width(); ++x)
                if ((x + y) % 7 == 0) line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), (x * 3 + y) % 256);
        }
        // RGB32 and RGB16 have no alpha and drop it here; the premultiplied formats keep it.
        desktop = desktop.convertToFormat(QImage::Format(format));
        // Two different values, so a resolution that is lost or has its axes swapped is noticed.
        desktop.setDotsPerMeterX(5000);
        desktop.setDotsPerMeterY(4000);
        rig.server.desktop = desktop;
        const QRect display(800, 0, 1600, 1200);  // the right display, under the pointer
        QRect expected = display;
        if (area) {
            rig.capturer->start(CaptureMode::allInOne);
            QTRY_COMPARE(rig.capturer->overlays().size(), 2);
            Input::drag(rig.view(kRight), QPointF(10.5, 20), QPointF(700, 410));  // scale 2
            // In pixels the drag runs from 10.5 × 2 = 21 to 700 × 2 = 1400 across, which is 1379
            // wide, and from 40 to 820 down, which is 780 high. The 800 is where the display
            // starts on the desktop.
            expected = QRect(800 + 21, 40, 1379, 780);
        } else {
            rig.capturer->start(CaptureMode::screen);
        }
        QTRY_COMPARE(rig.captured.size(), 1);
        const QImage& picture = rig.captured[0].picture;
        // Cuts first and converts afterwards, with Qt alone, to get the expected pixels.
        const QImage reference = desktop.copy(expected).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        QCOMPARE(picture.format(), QImage::Format_RGBA8888_Premultiplied);
        QCOMPARE(picture.size(), expected.size());
        QVERIFY(picture == reference);
        // Comparing two QImages looks at size, format and pixels but not at the resolution, so
        // that is checked separately.
        QCOMPARE(picture.dotsPerMeterX(), 5000);
        QCOMPARE(picture.dotsPerMeterY(), 4000);
    }

    void screenUnderPointer_data() {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("right display") << QPoint(1000, 300) << "Right" << QSize(1600, 1200) << QPoint(800, 0);
        QTest::newRow("left display") << QPoint(10, 590) << "Left" << QSize(800, 600) << QPoint(0, 0);
        // Below the 600 rows of the left display and left of column 800, where the right one
        // starts.
        QTest::newRow("no display: the primary") << QPoint(300, 900) << "Left" << QSize(800, 600) << QPoint(0, 0);
    }
    void screenUnderPointer() {
        QFETCH(QPoint, pointer);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        QFETCH(QPoint, origin);
        Rig rig;
        rig.server.pointerAt = pointer;
        rig.capturer->start(CaptureMode::screen);
        QTRY_COMPARE(rig.captured.size(), 1);
        const Rig::Delivery& d = rig.captured[0];
        QCOMPARE(d.kind, QStringLiteral("Screen"));
        QCOMPARE(d.title, title);
        // The name comes from the server's active application, as a whole display belongs to no
        // single window.
        QCOMPARE(d.app, QStringLiteral("Editor"));
        QCOMPARE(d.picture.size(), size);
        QCOMPARE(d.picture.format(), QImage::Format_RGBA8888_Premultiplied);
        // The first and the last pixel together pin the cut. For the right display they come from
        // (800, 0) and (2399, 1199).
        QCOMPARE(whereFrom(d.picture.pixel(0, 0)), origin);
        QCOMPARE(whereFrom(d.picture.pixel(size.width() - 1, size.height() - 1)),
                 origin + QPoint(size.width() - 1, size.height() - 1));
        QVERIFY(rig.capturer->overlays().isEmpty());
    }

    void screenUnderPointerNotFrozen() {
        Rig rig;
        // Only the display under the pointer fails. The left one could be read but must not be
        // delivered in its place.
        rig.server.failing = {QRect(800, 0, 1600, 1200)};
        rig.capturer->start(CaptureMode::screen);
        QTRY_VERIFY(!rig.capturer->busy());
        QVERIFY(rig.captured.isEmpty());
        QCOMPARE(rig.log, QStringList{"permission"});  // no message, no sound
    }

    void overlayOnEveryFrozenDisplay_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("windows");
        // The last column is the number of windows the overlay offers. Text grabbing offers none
        // although one lies on the display.
        QTest::newRow("allInOne") << int(CaptureMode::allInOne)
                                  << "Drag for an area · Click a window · Space for full screen · Esc to cancel" << 1;
        QTest::newRow("scrolling") << int(CaptureMode::scrolling)
                                   << "Click the window to scroll, or drag the area that scrolls · Esc to cancel" << 1;
        QTest::newRow("grabText") << int(CaptureMode::grabText) << "Drag over the text to copy · Esc to cancel" << 0;
    }
    void overlayOnEveryFrozenDisplay() {
        QFETCH(int, mode);
        QFETCH(QString, hint);
        QFETCH(int, windows);
        Rig rig;
        rig.server.failing = {QRect(800, 0, 1600, 1200)};  // the right display cannot be read
        rig.addWindow(7, QRect(100, 100, 300, 200), QStringLiteral("Files"), QStringLiteral("Home"));
        rig.capturer->start(CaptureMode(mode));
        // A display that can't be read gets no overlay, and the others go on without it.
        QTRY_COMPARE(rig.capturer->overlays().size(), 1);
        SelectionView* view = rig.view(kLeft);
        QVERIFY(view);
        QCOMPARE(view->windows().size(), windows);
        QCOMPARE(SelectionView::hintText, hint);
        QCOMPARE(view->image().size(), QSize(800, 600));
        QVERIFY(rig.capturer->busy());
        Input::key(view, Qt::Key_Escape);
        QVERIFY(!rig.capturer->busy());
    }

    void areaIsCutAtTheDisplayScale() {
        Rig rig;
        rig.capturer->start(CaptureMode::allInOne);
        QTRY_COMPARE(rig.capturer->overlays().size(), 2);
        // 100.25 × 50 points from (10, 20) on a display of scale 2: 200.5 × 100 pixels, made whole outward.
        Input::drag(rig.view(kRight), QPointF(10, 20), QPointF(110.25, 70));
        // The overlays are gone when the mouse is released, before the picture arrives.
        QVERIFY(rig.capturer->overlays().isEmpty());
        QTRY_COMPARE(rig.captured.size(), 1);
        const Rig::Delivery& d = rig.captured[0];
        QCOMPARE(d.kind, QStringLiteral("Area"));
        QCOMPARE(d.app, QStringLiteral("Editor"));
        // An area has no window to take a title from.
        QCOMPARE(d.title, QString());
        // Across, 20 to 220.5 pixels becomes 20 to 221, so 201 wide. Down, 40 to 140 is whole
        // already, so 100 high.
        QCOMPARE(d.picture.size(), QSize(201, 100));
        QCOMPARE(whereFrom(d.picture.pixel(0, 0)), QPoint(800 + 20, 40));
        QCOMPARE(rig.log.mid(rig.log.size() - 2), (QStringList{"sound", "captured Area"}));
        QVERIFY(!rig.capturer->busy());
    }

    void pictureRectIsIntegralAndCut_data() {
        QTest::addColumn<QRectF>("local");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRect>("pixels");
        // The rectangle is in points, the result in pixels of an 800 × 600 picture: scaled,
        // widened to whole pixels and then cut to the picture.
        QTest::newRow("scale 2") << QRectF(0, 0, 100.25, 50) << 2.0 << QRect(0, 0, 201, 100);
        // 0.3 to 10.3 widens to 0 to 11, and so does 0.6 to 10.6: eleven pixels for a length of
        // ten.
        QTest::newRow("fractional origin") << QRectF(0.3, 0.6, 10, 10) << 1.0 << QRect(0, 0, 11, 11);
        // In doubles 0.1 + 0.2 comes out slightly above 0.3, so rounding up without care could add
        // a third pixel. The edges must stay at 1 and 3.
        QTest::newRow("no rounding error") << QRectF(0.1, 0.1, 0.2, 0.2) << 10.0 << QRect(1, 1, 2, 2);
        QTest::newRow("past the edge") << QRectF(790, 590, 50, 50) << 1.0 << QRect(790, 590, 10, 10);
        // With nothing left inside the picture the result is a null rectangle.
        QTest::newRow("off the picture") << QRectF(900, 0, 50, 50) << 1.0 << QRect();
    }
    void pictureRectIsIntegralAndCut() {
        QFETCH(QRectF, local);
        QFETCH(double, scale);
        QFETCH(QRect, pixels);
        QCOMPARE(Capturer::pictureRect(local, scale, QSize(800, 600)), pixels);
    }

    void window_data() {
        QTest::addColumn<bool>("ownPicture");
        QTest::newRow("captured on its own") << true;
        QTest::newRow("cut from the frozen picture") << false;
    }
    void window() {
        QFETCH(bool, ownPicture);
        Rig rig;
        rig.settings.setWindowShadow(false);
        // 400 × 300 pixels at (900, 100) on the right display: 200 × 150 points at local (50, 50).
        rig.addWindow(7, QRect(900, 100, 400, 300), QStringLiteral("Files"), QStringLiteral("Home"));
        // Covers the whole right display and is added second, so it lies behind the first window
        // at the point clicked.
        rig.addWindow(8, QRect(800, 0, 1600, 1200), QStringLiteral("Browser"), QStringLiteral("News"));
        // 64 × 48 differs from the window's 400 × 300, so the size alone tells which of the two
        // ways was taken.
        QImage own(64, 48, QImage::Format_RGB32);
        own.fill(Qt::red);
        // Without an entry the server has no picture of the window itself, and the capturer falls
        // back to the frozen display.
        if (ownPicture) rig.server.ownPictures.insert(7, own);
        rig.capturer->start(CaptureMode::allInOne);
        QTRY_COMPARE(rig.capturer->overlays().size(), 2);
        SelectionView* view = rig.view(kRight);
        QCOMPARE(view->windows().size(), 2);
        QCOMPARE(view->windows()[0].local, QRectF(50, 50, 200, 150));
        Input::click(view, QPointF(60, 60));  // the front window of the two under the pointer
        QTRY_COMPARE(rig.captured.size(), 1);
        const Rig::Delivery& d = rig.captured[0];
        QCOMPARE(d.kind, QStringLiteral("Window"));
        QCOMPARE(d.app, QStringLiteral("Files"));
        QCOMPARE(d.title, QStringLiteral("Home"));
        // The window's own picture is asked for once in both rows, with the shadow setting passed
        // on, also when the cut has to replace it.
        QCOMPARE(rig.server.windowShadowFlags, QList<bool>{false});
        if (ownPicture) {
            QCOMPARE(d.picture.size(), own.size());
            QCOMPARE(d.picture.pixelColor(10, 10), QColor(Qt::red));
        } else {
            QCOMPARE(d.picture.size(), QSize(400, 300));
            QCOMPARE(whereFrom(d.picture.pixel(0, 0)), QPoint(900, 100));
        }
    }

    void textGrab_data() {
        QTest::addColumn<QString>("recognized");
        QTest::newRow("text") << "Hello";
        // Finding no text is still an answer: the signal comes with an empty string.
        QTest::newRow("no text") << "";
    }
    void textGrab() {
        QFETCH(QString, recognized);
        Rig rig;
        rig.ocrResult = recognized;
        rig.addWindow(7, QRect(100, 100, 300, 200), QStringLiteral("Files"), QStringLiteral("Home"));
        rig.capturer->start(CaptureMode::grabText);
        QTRY_COMPARE(rig.capturer->overlays().size(), 2);
        SelectionView* view = rig.view(kLeft);
        QVERIFY(view->windows().isEmpty());
        // With no window to hit, a plain click stands for the whole display.
        Input::click(view, QPointF(150, 150));  // over the window, but there is no window list
        QTRY_COMPARE(rig.texts.size(), 1);
        QCOMPARE(rig.texts[0], recognized);
        QVERIFY(rig.captured.isEmpty());
        QCOMPARE(rig.recognized.size(), 1);
        QCOMPARE(rig.recognized[0].size(), QSize(800, 600));  // the whole display
        // The sound comes before the text, just as it comes before a delivered picture.
        QCOMPARE(rig.log.mid(rig.log.size() - 2), (QStringList{"sound", "text"}));
        QVERIFY(!rig.capturer->busy());
    }

    void optionsReachTheCallbackUnchanged() {
        Rig rig;
        CaptureOptions opts;
        // The Rig's settings say true for both of these, so the values seen below can only come
        // from the options passed in.
        opts.openEditor = false;
        opts.copy = false;
        opts.border = opts.shadow = opts.redact = true;
        opts.saveFolder = QUrl::fromLocalFile(QStringLiteral("/tmp/shots"));
        opts.saveFormat = QStringLiteral("jpeg");
        opts.preset = QStringLiteral("Docs");
        rig.capturer->start(CaptureMode::screen, 0, opts);
        QTRY_COMPARE(rig.captured.size(), 1);
        QCOMPARE(rig.captured[0].options, opts);
        // The options can still be read from the capturer after the request has ended.
        QCOMPARE(rig.capturer->options(), opts);
    }

    void firstAnswerWins() {
        Rig rig;
        rig.capturer->start(CaptureMode::allInOne);
        QTRY_COMPARE(rig.capturer->overlays().size(), 2);
        // Guarded pointers, because the overlays are deleted while the test still holds their
        // views.
        QPointer<SelectionView> left = rig.view(kLeft), right = rig.view(kRight);
        Input::press(right, QPointF(5, 5), Qt::RightButton);  // cancels
        QVERIFY(!rig.capturer->busy());
        // Cancelling frees the capturer at once but deletes the overlays later, so this view can
        // still receive a key.
        QVERIFY(left);
        Input::key(left, Qt::Key_Space);  // the other overlay is closing: too late
        QTest::qWait(20);
        QVERIFY(rig.captured.isEmpty());
        QVERIFY(!left || !left->isVisible());
    }

    void scrolling_data() {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("an area") << QPointF(10, 10) << QPointF(210, 110) << true;
        // 15 points wide and 100 high: the request ends without a picture and the scrolling
        // service isn't called.
        QTest::newRow("too narrow") << QPointF(10, 10) << QPointF(25, 110) << false;
    }
    void scrolling() {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(bool, handedOver);
        Rig rig;
        rig.capturer->start(CaptureMode::scrolling);
        QTRY_COMPARE(rig.capturer->overlays().size(), 2);
        Input::drag(rig.view(kLeft), from, to);
        if (!handedOver) {
            QTRY_VERIFY(!rig.capturer->busy());
            QVERIFY(rig.scrollRequests.isEmpty());
            return;
        }
        QTRY_COMPARE(rig.scrollRequests.size(), 1);
        QCOMPARE(rig.scrollRequests[0].first.displayID, kLeft);
        // Handed over in points of the chosen display, exactly as dragged.
        QCOMPARE(rig.scrollRequests[0].second, QRectF(from, to));
        // The request isn't over when the overlays have closed; it lasts until the scrolling
        // service calls back.
        QVERIFY(rig.capturer->busy());
        QVERIFY(rig.capturer->scrolling());
        rig.capturer->start(CaptureMode::screen);  // dropped while scrolling
        QImage stitched(200, 900, QImage::Format_RGB32);
        stitched.fill(Qt::blue);
        // Delivers and frees the capturer within this call, so the checks below don't wait.
        rig.scrollDone(stitched);
        QVERIFY(!rig.capturer->busy());
        // One picture and not two: the screen request made during scrolling was dropped, not
        // queued.
        QCOMPARE(rig.captured.size(), 1);
        QCOMPARE(rig.captured[0].kind, QStringLiteral("Scrolling"));
        QCOMPARE(rig.captured[0].app, QStringLiteral("Editor"));
        QCOMPARE(rig.captured[0].picture.size(), QSize(200, 900));
    }

    void scrollingWindowOnNoDisplay() {
        // The window's centre lies on no display: the display under the
        // pointer is taken, and the window meets it too little.
        Rig rig;
        rig.server.monitorList = {{kLeft, QStringLiteral("Left"), QRect(0, 0, 800, 600), 1, true},
                                  {kRight, QStringLiteral("Right"), QRect(800, 0, 800, 600), 1, false}};
        rig.server.pointerAt = QPoint(10, 10);
        // Spans 700 to 900 across and 590 to 890 down. Its centre (800, 740) lies below both
        // displays, and it meets the left one in a strip of just 100 × 10 pixels.
        rig.addWindow(7, QRect(700, 590, 200, 300), QStringLiteral("Files"), QStringLiteral("Home"));
        rig.capturer->start(CaptureMode::scrolling);
        QTRY_COMPARE(rig.capturer->overlays().size(), 2);
        QCOMPARE(rig.view(kLeft)->windows().size(), 1);
        // Inside that strip, so the click does hit the window.
        Input::click(rig.view(kLeft), QPointF(750, 595));
        QTRY_VERIFY(!rig.capturer->busy());
        QVERIFY(rig.scrollRequests.isEmpty());
        QVERIFY(rig.captured.isEmpty());
    }

    void nextRequestShowsTheNewPicture() {
        // Overlay windows serve one request after another; each shows the
        // screen as it was when its own request began.
        Rig rig;
        rig.capturer->start(CaptureMode::allInOne);
        QTRY_COMPARE(rig.capturer->overlays().size(), 2);
        QPointer<SelectionView> first = rig.view(kLeft);
        QCOMPARE(first->image().pixelColor(5, 5), rig.server.desktop.pixelColor(5, 5));
        Input::key(first, Qt::Key_Escape);
        // The deletion is deferred, so this has to wait for the event loop.
        QTRY_VERIFY(!first);  // gone, and its picture with it

        rig.server.desktop.fill(Qt::darkCyan);
        rig.capturer->start(CaptureMode::allInOne);
        QTRY_COMPARE(rig.capturer->overlays().size(), 2);
        SelectionView* second = rig.view(kLeft);
        // The colour was changed between the two requests, so a kept picture from the first one
        // would fail here.
        QCOMPARE(second->image().pixelColor(5, 5), QColor(Qt::darkCyan));
        QVERIFY(second->isVisible());
        // The Escape that ended the first request must not leave the new view already answered.
        QVERIFY(!second->finished());
        Input::drag(second, QPointF(10, 10), QPointF(60, 40));
        QTRY_COMPARE(rig.captured.size(), 1);
        QCOMPARE(rig.captured[0].picture.pixelColor(0, 0), QColor(Qt::darkCyan));
    }

    void ownWindowsAreHiddenWhileGrabbing() {
        Rig rig;
        rig.settings.setIncludeCursor(true);
        QWidget mine;
        mine.resize(200, 100);
        mine.show();
        // The window has to be on screen first, or finding it hidden during the grab would prove
        // nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&mine, pictova::testing::kStateWaitMs));
        QList<bool> visibleAtGrab;
        // -1 means that no grab has happened yet, so the count is taken at the first grab alone.
        int syncsAtGrab = -1;
        rig.server.onGrab = [&] {
            visibleAtGrab << mine.isVisible();
            if (syncsAtGrab < 0) syncsAtGrab = rig.server.syncs;
        };
        rig.capturer->start(CaptureMode::screen);
        QTRY_COMPARE(rig.captured.size(), 1);
        // Two grabs, one per display, although only the display under the pointer is delivered.
        QCOMPARE(visibleAtGrab, (QList<bool>{false, false}));
        QCOMPARE(syncsAtGrab, 1);  // the hiding was carried out before the grab
        QCOMPARE(rig.server.grabCursorFlags, (QList<bool>{true, true}));
        // The window is back by the time the picture has been delivered.
        QVERIFY(mine.isVisible());
    }
};

// Overlays and the test's own window are widgets, so this test needs a full QApplication, which
// this macro creates.
QTEST_MAIN(CapturerTest)
#include "CapturerTest.moc"
