// Needs an X server with a window manager (Xvfb and openbox): a window shows
// a tall generated page, and a scrolling capture driven by auto-scroll (real
// wheel clicks through XTest, real grabs of the screen) must give back the
// page, pixel for pixel.

#include "capture/ScrollingSession.h"
#include "platform/DisplayServer.h"
#include "platform/Screens.h"
#include "platform/SyntheticInput.h"
#include "support/Pages.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

using namespace pictova;
using namespace pictova::testing;

namespace {

constexpr QImage::Format kFormat = QImage::Format_RGBA8888_Premultiplied;

// A window that scrolls a tall page with the wheel, as a document viewer
// would. No scrollbars, so that what it shows is the page alone.
class PageWindow : public QScrollArea {
public:
    explicit PageWindow(const QImage& page) {
        auto* label = new QLabel;
        label->setPixmap(QPixmap::fromImage(page));
        label->setFixedSize(page.size());
        setWidget(label);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWindowTitle(QStringLiteral("A long page"));
    }
    // The shown part of the page in global points.
    QRect shown() const { return QRect(viewport()->mapToGlobal(QPoint(0, 0)), viewport()->size()); }
};

QImage grab(const QRect& native) {
    return DisplayServer::shared().grabArea(native, false).convertToFormat(kFormat);
}

// Shows the page in `window` at `geometry` (global points), waits until the
// screen shows its top, and runs an auto-scroll capture of what it shows.
struct Run {
    std::optional<QImage> picture;
    int calls = 0;
    bool panelInsideArea = false;
};

Run autoScrollCapture(PageWindow& window, const QImage& page, const QRect& geometry) {
    Run run;
    DisplayServer& server = DisplayServer::shared();
    window.setGeometry(geometry);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return run;

    const QList<Screen> screens = Screens::list(server);
    std::optional<Screen> display;
    QRect local;
    // Wait until the window manager has placed the window and the screen
    // shows the top of the page.
    auto ready = [&] {
        const QRect shown = window.shown();
        display = Screens::underPoint(screens, QPointF(shown.center()));
        if (!display || display->scale != 1)
            return false;
        local = display->localRect(QRectF(shown)).toAlignedRect();
        const QRect native = local.translated(display->nativeRect.topLeft());
        return grab(native) == page.copy(0, 0, shown.width(), shown.height());
    };
    if (!QTest::qWaitFor(ready, 10000))
        return run;

    ScrollingSession::Desktop desktop = ScrollingSession::desktop();
    desktop.hideScrollbar = [] { return false; };
    ScrollingSession session(
        *display, QRectF(local),
        [&](std::optional<QImage> p) {
            ++run.calls;
            run.picture = std::move(p);
        },
        desktop);
    session.start();
    run.panelInsideArea = session.panelWindow()->geometry().intersects(session.globalArea());
    if (!QTest::qWaitFor([&] { return session.height() > 0; }, 10000))
        return run;
    session.toggleAuto();
    // It stops by itself at the end of the page.
    const bool ended = QTest::qWaitFor([&] { return run.calls > 0; }, 120000);
    Q_UNUSED(ended);  // the caller checks the calls
    return run;
}

}  // namespace

class ScrollingCaptureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(DisplayServer::shared().usable());
        QVERIFY(SyntheticInput::available());
    }

    // The panel goes below the area; the border lies around it.
    void capturesAScrollingWindow() {
        const QImage page = texturedPage(420, 1500, 17);
        PageWindow window(page);
        const Run run = autoScrollCapture(window, page, QRect(200, 150, 420, 320));
        QVERIFY(!run.panelInsideArea);
        QCOMPARE(run.calls, 1);
        QVERIFY(run.picture);
        QCOMPARE(*run.picture, page);
    }

    // A window that fills the screen leaves the panel no room outside the
    // area: it is hidden for every grab and never shows in the picture.
    void capturesAWholeScreenWindow() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QImage page = texturedPage(screen.width(), screen.height() * 2 + 300, 18);
        PageWindow window(page);
        window.setWindowFlag(Qt::FramelessWindowHint);
        const Run run = autoScrollCapture(window, page, screen);
        QVERIFY(run.panelInsideArea);
        QCOMPARE(run.calls, 1);
        QVERIFY(run.picture);
        QCOMPARE(*run.picture, page);
    }
};

QTEST_MAIN(ScrollingCaptureTest)
#include "x11_ScrollingCaptureTest.moc"
