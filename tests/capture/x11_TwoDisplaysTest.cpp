// Needs an X server with a window manager (Xvfb and openbox). Two displays
// are defined on the one X screen with xrandr; the selection overlay shows
// on both, the one under the pointer holds the pointer, and a drag made with
// real pointer events (xdotool) on the other display still gives the area.

#include "capture/Capturer.h"
#include "capture/SelectionWindow.h"
#include "common/FakeDesktop.h"
#include "core/Settings.h"
#include "platform/DisplayServer.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <memory>

using namespace pictova;

namespace {

bool run(const QString& program, const QStringList& args) { return QProcess::execute(program, args) == 0; }

void defineDisplays() {
    // The left one takes the screen's output, so that no third display spans both.
    run("xrandr", {"--setmonitor", "pictova-left", "1280/340x1440/190+0+0", "screen"});
    run("xrandr", {"--setmonitor", "pictova-right", "1280/340x1440/190+1280+0", "none"});
}

void removeDisplays() {
    run("xrandr", {"--delmonitor", "pictova-left"});
    run("xrandr", {"--delmonitor", "pictova-right"});
}

}  // namespace

class TwoDisplaysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        Fonts::registerAll();
        QVERIFY2(DisplayServer::shared().usable(), "needs an X display");
        QCOMPARE(QGuiApplication::screens().size(), 2);
    }

    void dragOnTheDisplayAwayFromThePointer() {
        QTemporaryDir dir;
        Settings settings(dir.filePath(QStringLiteral("settings.ini")));
        settings.setIncludeCursor(false);
        settings.setWindowShadow(false);
        settings.setShowMagnifier(true);
        Capturer::Services s = Capturer::defaultServices(settings);
        s.ensurePermission = [] { return true; };
        s.captureSound = [] {};
        pictova::testing::FakeDesktop desktop;
        Capturer capturer(settings, desktop, DisplayServer::shared(), s);
        QList<QImage> captured;
        QObject::connect(&capturer, &Capturer::captured,
                         [&](const QImage& picture, const QString&, const QString&, const QString&,
                             const CaptureOptions&) { captured.append(picture); });

        QVERIFY(run("xdotool", {"mousemove", "300", "300"}));
        capturer.start(CaptureMode::allInOne);
        QTRY_COMPARE(capturer.overlays().size(), 2);
        for (SelectionWindow* w : capturer.overlays()) QVERIFY(QTest::qWaitForWindowExposed(w, pictova::testing::kStateWaitMs));
        QTRY_VERIFY(std::any_of(capturer.overlays().cbegin(), capturer.overlays().cend(),
                                [](const SelectionWindow* w) { return w->holdsInput(); }));

        QVERIFY(run("xdotool", {"mousemove", "1500", "300"}));
        QTest::qWait(100);
        QVERIFY(run("xdotool", {"mousedown", "1"}));
        QTest::qWait(100);
        for (const char* x : {"1550", "1650", "1700"}) {
            QVERIFY(run("xdotool", {"mousemove", x, "400"}));
            QTest::qWait(50);
        }
        QVERIFY(run("xdotool", {"mouseup", "1"}));

        QTRY_COMPARE_WITH_TIMEOUT(captured.size(), 1, pictova::testing::kStateWaitMs);
        QCOMPARE(captured.first().size(), QSize(200, 100));
        QVERIFY(capturer.overlays().isEmpty());
    }
};

int main(int argc, char** argv) {
    // The displays must be there before the application reads them.
    defineDisplays();
    int rc = 0;
    {
        QApplication app(argc, argv);
        TwoDisplaysTest test;
        rc = QTest::qExec(&test, argc, argv);
    }
    removeDisplays();
    return rc;
}

#include "x11_TwoDisplaysTest.moc"
