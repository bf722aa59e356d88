// Needs an X server with a window manager (Xvfb and openbox). Windows of a
// known colour are shown by helper processes (this program started again
// with --helper), since the program's own windows are never captured.

#include "capture/Capturer.h"
#include "capture/SelectionView.h"
#include "capture/SelectionWindow.h"
#include "common/FakeDesktop.h"
#include "core/Settings.h"
#include "platform/DisplayServer.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <memory>

using namespace pictova;

namespace {

// A window of one colour, by another process.
class Helper {
public:
    // The order of the arguments is what runHelper reads: title, colour, x, y, width, height in
    // argv[2] to argv[7]. The colour travels as text, so QColor(220, 30, 40) goes as "#dc1e28".
    // The constructor doesn't wait for the window, so a test has to poll for it with listed() or
    // onScreen().
    Helper(const QString& title, const QColor& color, const QRect& geometry) {
        process_.setProgram(QCoreApplication::applicationFilePath());
        process_.setArguments({QStringLiteral("--helper"), title, color.name(), QString::number(geometry.x()),
                               QString::number(geometry.y()), QString::number(geometry.width()),
                               QString::number(geometry.height())});
        process_.start();
    }
    // The helper runs its event loop until it is ended from here. Waiting after the kill, for 3 s
    // at most, lets the process end before QProcess is destroyed.
    ~Helper() {
        process_.kill();
        process_.waitForFinished(3000);
    }
    qint64 pid() const { return process_.processId(); }

private:
    QProcess process_;
};

int runHelper(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ProbeApp"));
    // Eight is the program's name, "--helper" and the six values; with fewer, the reads of argv
    // below would run past the end.
    if (argc < 8) return 2;
    QWidget w;
    w.setWindowTitle(QString::fromUtf8(argv[2]));
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(QString::fromLatin1(argv[3])));
    w.setPalette(palette);
    w.setAutoFillBackground(true);
    // This is the place of the inside only; the window manager adds its frame around it, which is
    // why the listed frame may be larger than 400 × 300.
    w.setGeometry(atoi(argv[4]), atoi(argv[5]), atoi(argv[6]), atoi(argv[7]));
    w.show();
    return app.exec();
}

// Takes a new list at each call, so it can be polled while a helper starts up. The title must
// match exactly, and the first match wins.
std::optional<WindowInfo> listed(const QString& title) {
    for (const WindowInfo& w : Capturer::onScreenWindows())
        if (w.title == title) return w;
    return std::nullopt;
}

// The colour the screen shows at a global point now.
QColor onScreen(const QPoint& p) {
    const QImage pixel = DisplayServer::shared().grabArea(QRect(p, QSize(1, 1)), false);
    // A failed grab gives an invalid colour, which equals none of the expected ones, so a polling
    // comparison goes on trying instead of passing.
    return pixel.isNull() ? QColor() : pixel.pixelColor(0, 0);
}

struct Delivery {
    QImage picture;
    QString app, title, kind;
};

// A capturer on the real X server that needs no permission alert and plays no sound.
struct Rig {
    // Members are built in this order and destroyed in reverse: the settings file needs the
    // directory, and the capturer, which is built on the settings and the desktop, goes before
    // both.
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.ini"))};
    pictova::testing::FakeDesktop desktop;
    std::unique_ptr<Capturer> capturer;
    QList<Delivery> captured;

    Rig() {
        settings.setIncludeCursor(false);
        settings.setWindowShadow(true);
        settings.setShowMagnifier(true);
        Capturer::Services s = Capturer::defaultServices(settings);
        // The default services are kept except for these two: permission now depends just on a
        // usable display, and the sound does nothing.
        s.ensurePermission = [] { return DisplayServer::shared().usable(); };
        s.captureSound = [] {};
        capturer = std::make_unique<Capturer>(settings, desktop, DisplayServer::shared(), s);
        // The connection holds the address of this Rig, so a Rig must stay where it was built; the
        // tests keep it as a local variable.
        QObject::connect(capturer.get(), &Capturer::captured,
                         [this](const QImage& picture, const QString& app, const QString& title, const QString& kind,
                                const CaptureOptions&) { captured.append({picture, app, title, kind}); });
    }
    // Null until the capturer has put up an overlay, so that QTRY_VERIFY(rig.view()) can wait for
    // it. With several overlays only the first is used.
    SelectionView* view() const {
        return capturer->overlays().isEmpty() ? nullptr : capturer->overlays().first()->view();
    }
};

// Stands in for a compositing manager: owns the compositor selection and
// keeps every top-level window's picture off screen (the server still
// paints the screen itself).
class FakeCompositor {
public:
    // Uses a connection of its own, apart from Qt's, so that closing it undoes everything done
    // here.
    FakeCompositor() {
        conn_ = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
        window_ = xcb_generate_id(conn_);
        // An input-only window that is never mapped: it is there to own the selection and shows
        // nothing.
        xcb_create_window(conn_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // The number at the end names screen 0, the one whose root is taken above. The length
        // passed below leaves out the terminating zero, which isn't part of an atom's name.
        const char name[] = "_NET_WM_CM_S0";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, sizeof(name) - 1, name), nullptr);
        xcb_set_selection_owner(conn_, window_, atom->atom, XCB_CURRENT_TIME);
        free(atom);
        // With automatic redirection the server keeps each top-level window's full contents, even
        // where another window covers it, and still puts them on the screen itself.
        xcb_composite_redirect_subwindows(conn_, screen->root, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        // A round trip: the server handles a connection's requests in order, so once this answer
        // is in, the selection and the redirection are in force for other connections too. The
        // answer itself isn't needed.
        free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
    }
    // Closing the connection makes the server destroy the window, drop the selection and end the
    // redirection, so later tests run without a compositor.
    ~FakeCompositor() { xcb_disconnect(conn_); }

private:
    xcb_connection_t* conn_;
    xcb_window_t window_;
};

// Blocks until xdotool has ended. A program that can't be started gives a negative code, so a
// missing xdotool counts as a failure too.
bool xdotool(const QStringList& args) {
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

void warpPointer(const QPoint& p) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // With no source window the move is unconditional, and with the root as destination the point
    // is absolute. The protocol carries 16-bit coordinates, hence the casts.
    xcb_warp_pointer(c, XCB_WINDOW_NONE, screen->root, 0, 0, 0, 0, int16_t(p.x()), int16_t(p.y()));
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace

// One red window, shown by another process, serves all the tests. Its place is read once in
// initTestCase, so the tests rely on it staying where it is and may only cover it for a while.
class X11CaptureTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Helper> red_;
    WindowInfo redInfo_;

    // The red window's inside, away from the window manager's frame.
    QPoint redInside() const { return redInfo_.frame.toRect().center() + QPoint(0, 20); }

private Q_SLOTS:
    void initTestCase() {
        Fonts::registerAll();
        QVERIFY2(DisplayServer::shared().usable(), "needs an X display");
        red_ = std::make_unique<Helper>(QStringLiteral("Probe Red"), QColor(220, 30, 40), QRect(300, 200, 400, 300));
        // Being listed comes first, since redInside() needs the frame; a listed window may still
        // be unpainted, so its colour is waited for separately.
        QTRY_VERIFY_WITH_TIMEOUT(listed(QStringLiteral("Probe Red")).has_value(), pictova::testing::kStateWaitMs);
        redInfo_ = *listed(QStringLiteral("Probe Red"));
        QTRY_COMPARE_WITH_TIMEOUT(onScreen(redInside()), QColor(220, 30, 40), pictova::testing::kStateWaitMs);
    }
    void cleanupTestCase() { red_.reset(); }
    // Windows of an earlier test may have covered the red one: it has to be
    // painted again before anything is frozen.
    void init() { QTRY_COMPARE_WITH_TIMEOUT(onScreen(redInside()), QColor(220, 30, 40), pictova::testing::kStateWaitMs); }

    void windowIsListedWithTitleAndApplication() {
        QCOMPARE(redInfo_.app, QStringLiteral("ProbeApp"));
        QCOMPARE(qint64(redInfo_.pid), red_->pid());
        // The window manager's frame is part of the window: at least the 400 × 300 inside.
        QVERIFY(redInfo_.frame.width() >= 400 && redInfo_.frame.height() >= 300);
        // The upper bounds leave less than 40 across and 60 down for the frame, so a much larger
        // rectangle, such as the whole screen, would fail.
        QVERIFY(redInfo_.frame.width() < 440 && redInfo_.frame.height() < 360);

        // A newer window comes first; our own never appears.
        QWidget mine;
        mine.setWindowTitle(QStringLiteral("Mine"));
        mine.resize(300, 200);
        mine.show();
        // Our window has to be on the screen before the list is taken, or its absence from the
        // list would prove nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&mine, pictova::testing::kStateWaitMs));
        Helper blue(QStringLiteral("Probe Blue"), QColor(30, 60, 220), QRect(500, 300, 300, 200));
        QTRY_VERIFY_WITH_TIMEOUT(listed(QStringLiteral("Probe Blue")).has_value(), pictova::testing::kStateWaitMs);
        const QList<WindowInfo> windows = Capturer::onScreenWindows();
        QStringList titles;
        for (const WindowInfo& w : windows) titles << w.title;
        QVERIFY(!titles.contains(QStringLiteral("Mine")));
        // indexOf gives -1 for a missing title: a missing red window fails here, and the blue one
        // was waited for above.
        QVERIFY(titles.indexOf(QStringLiteral("Probe Blue")) < titles.indexOf(QStringLiteral("Probe Red")));
    }

    void displayUnderThePointer() {
        const std::optional<Screen> screen = Capturer::screenUnderMouse();
        QVERIFY(screen);
        QVERIFY(screen->displayID != 0);
        QVERIFY(!screen->localizedName.isEmpty());
        // Holds when the pointer is on the primary screen, as it must be with a single screen.
        QCOMPARE(screen->frame, QRectF(QGuiApplication::primaryScreen()->geometry()));
    }

    void frozenAndChosenWindow() {
        Rig rig;
        rig.capturer->start(CaptureMode::allInOne);
        QTRY_VERIFY(rig.view());
        SelectionView* view = rig.view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window(), pictova::testing::kStateWaitMs));
        // The view works in its own coordinates, so the global point is converted before it is
        // used for pixels or mouse events.
        const QPoint local = view->shot().localPoint(redInside()).toPoint();
        QCOMPARE(view->image().pixelColor(local), QColor(220, 30, 40));
        QTest::mouseMove(view, local);
        QCOMPARE(view->hoveredWindow()->info.title, QStringLiteral("Probe Red"));
        QTest::mouseClick(view, Qt::LeftButton, {}, local);
        QTRY_COMPARE(rig.captured.size(), 1);
        const Delivery& d = rig.captured[0];
        QCOMPARE(d.kind, QStringLiteral("Window"));
        QCOMPARE(d.app, QStringLiteral("ProbeApp"));
        QCOMPARE(d.title, QStringLiteral("Probe Red"));
        QCOMPARE(d.picture.size(), redInfo_.frame.size().toSize());  // cut from the frozen picture
        // The picture starts at the frame's corner, so that corner is subtracted from the global
        // point.
        QCOMPARE(d.picture.pixelColor(redInside() - redInfo_.frame.topLeft().toPoint()), QColor(220, 30, 40));
        QVERIFY(!rig.capturer->busy());
    }

    void draggedArea() {
        Rig rig;
        rig.capturer->start(CaptureMode::allInOne);
        QTRY_VERIFY(rig.view());
        SelectionView* view = rig.view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window(), pictova::testing::kStateWaitMs));
        // Around redInside() the drag runs from -50 to +70 across and from -40 to +40 down, well
        // within the red 400 × 300, so both end corners of the picture must be red.
        const QPoint from = view->shot().localPoint(redInside()).toPoint() - QPoint(50, 40);
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, from + QPoint(60, 40));
        QTest::mouseMove(view, from + QPoint(120, 80));
        // The label has to follow the latest move, not stay at the 60 × 40 of the first one.
        QCOMPARE(view->focusLabel(), QStringLiteral("120 × 80"));
        QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(120, 80));
        QTRY_COMPARE(rig.captured.size(), 1);
        const Delivery& d = rig.captured[0];
        QCOMPARE(d.kind, QStringLiteral("Area"));
        QCOMPARE(d.picture.size(), QSize(120, 80));
        QCOMPARE(d.picture.pixelColor(0, 0), QColor(220, 30, 40));
        // The last pixel of 120 × 80: the point of release is not included, or the size would be
        // 121 × 81.
        QCOMPARE(d.picture.pixelColor(119, 79), QColor(220, 30, 40));
    }

    void escapeCancels() {
        Rig rig;
        rig.capturer->start(CaptureMode::allInOne);
        QTRY_VERIFY(rig.view());
        QVERIFY(QTest::qWaitForWindowExposed(rig.view()->window(), pictova::testing::kStateWaitMs));
        QTest::keyClick(rig.view(), Qt::Key_Escape);
        QVERIFY(rig.capturer->overlays().isEmpty());
        QVERIFY(!rig.capturer->busy());
        // Gives a late delivery time to arrive; checked at once, the empty list would say little.
        QTest::qWait(50);
        QVERIFY(rig.captured.isEmpty());
    }

    void inputFromTheServerReachesTheOverlay() {
        // Real pointer and key events, made by the X server (XTEST), reach
        // the overlay that holds the keyboard and the pointer; the second
        // request of the same capturer works like the first.
        Rig rig;
        const QPoint from = redInside() - QPoint(40, 30);
        for (int round = 0; round < 2; ++round) {
            rig.capturer->start(CaptureMode::allInOne);
            QTRY_VERIFY(rig.view());
            QVERIFY(QTest::qWaitForWindowExposed(rig.view()->window(), pictova::testing::kStateWaitMs));
            // The press is at `from` and the release 90 right and 50 down, which gives the 90 × 50
            // below. The events wait in the queue while xdotool blocks this process and are
            // handled once QTRY_COMPARE runs the event loop.
            QVERIFY(xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1",
                             "mousemove", QString::number(from.x() + 40), QString::number(from.y() + 20),
                             "mousemove", QString::number(from.x() + 90), QString::number(from.y() + 50), "mouseup", "1"}));
            QTRY_COMPARE(rig.captured.size(), round + 1);
            QCOMPARE(rig.captured.last().kind, QStringLiteral("Area"));
            QCOMPARE(rig.captured.last().picture.size(), QSize(90, 50));
            QCOMPARE(rig.captured.last().picture.pixelColor(45, 25), QColor(220, 30, 40));
            // The next start must find the capturer idle, and it may still be finishing when the
            // picture arrives.
            QTRY_VERIFY(!rig.capturer->busy());
        }
        rig.capturer->start(CaptureMode::allInOne);
        QTRY_VERIFY(rig.view());
        QVERIFY(QTest::qWaitForWindowExposed(rig.view()->window(), pictova::testing::kStateWaitMs));
        // No window is named, so the key goes where the server's keyboard input goes: the overlay
        // must really hold it.
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_VERIFY(!rig.capturer->busy());
        QVERIFY(rig.capturer->overlays().isEmpty());
        QCOMPARE(rig.captured.size(), 2);
    }

    void ownWindowsAreLeftOut() {
        QWidget mine(nullptr, Qt::WindowStaysOnTopHint);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(20, 200, 60));
        mine.setPalette(palette);
        mine.setAutoFillBackground(true);
        mine.setGeometry(QRect(redInside() - QPoint(50, 50), QSize(100, 100)));
        mine.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mine, pictova::testing::kStateWaitMs));
        // Green here proves that our window does cover the red one; otherwise red in the capture
        // would show nothing.
        QTRY_COMPARE(onScreen(redInside()), QColor(20, 200, 60));

        Rig rig;
        rig.capturer->start(CaptureMode::screen);
        QTRY_COMPARE(rig.captured.size(), 1);
        const Screen screen = *Capturer::screenUnderMouse();
        QCOMPARE(rig.captured[0].picture.pixelColor(screen.localPoint(redInside()).toPoint()), QColor(220, 30, 40));
        QVERIFY(mine.isVisible());
    }

    void coveredWindowThroughTheCompositor() {
        // A window in front covers part of the red one; captured on its own,
        // the red window comes out whole.
        FakeCompositor compositor;
        QVERIFY(DisplayServer::shared().compositorRunning());
        Helper cover(QStringLiteral("Cover"), QColor(250, 250, 250), QRect(redInside() - QPoint(20, 20), QSize(200, 150)));
        // The grab means something only once the cover is seen on the screen at the very point
        // that must come out red.
        QTRY_COMPARE_WITH_TIMEOUT(onScreen(redInside()), QColor(250, 250, 250), pictova::testing::kStateWaitMs);
        const QImage own = DisplayServer::shared().grabWindow(redInfo_.id, false, true);
        QCOMPARE(own.size(), redInfo_.frame.size().toSize());
        QCOMPARE(own.pixelColor(redInside() - redInfo_.frame.topLeft().toPoint()), QColor(220, 30, 40));
    }

    void pointerDrawnWhenAsked() {
        warpPointer(redInside());
        QTRY_COMPARE(QCursor::pos(), redInside());
        // Starts 2 points above and left of the pointer's position and reaches 21 beyond it, so an
        // arrow drawn down and to the right falls inside.
        const QRect around(redInside() - QPoint(2, 2), QSize(24, 24));
        auto otherThanRed = [](const QImage& image) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) != QColor(220, 30, 40);
            return n;
        };
        // The same area without the pointer must be wholly red, so whatever differs in the next
        // grab is the pointer.
        QCOMPARE(otherThanRed(DisplayServer::shared().grabArea(around, false)), 0);
        QVERIFY(otherThanRed(DisplayServer::shared().grabArea(around, true)) > 10);
    }
};

int main(int argc, char** argv) {
    // Decided before anything else: the helper makes its own QApplication, and the test runner
    // must not get "--helper" as an option.
    if (argc > 1 && qstrcmp(argv[1], "--helper") == 0) return runHelper(argc, argv);
    QApplication app(argc, argv);
    X11CaptureTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "x11_CaptureTest.moc"
