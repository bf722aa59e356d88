// The desktop a step recording watches on this system.

#include "capture/Capturer.h"
#include "capture/StepGrabber.h"
#include "capture/StepRecorder.h"
#include "platform/DisplayServer.h"
#include "platform/x11/Accessibility.h"
#include "platform/x11/ClickMonitor.h"

#include <QElapsedTimer>

namespace pictova {

namespace {

// Holds no data members of its own: each override goes to a static platform function or to the
// shared display server, and what must last between calls sits in function-local statics.
class SystemWatchedDesktop final : public StepRecorder::WatchedDesktop {
public:
    bool ensurePermission() override { return Capturer::ensurePermission(); }

    void askAccessibility() override { Accessibility::isTrusted(); }

    QList<Screen> screens() override { return Screens::list(DisplayServer::shared()); }

    // Gives the pointer in the global coordinates the recorder works in, converted by the screen
    // that owns the native position. Null when the server has no pointer position or no listed
    // screen owns it; StepRecorder::clicked then drops the click.
    std::optional<QPointF> pointer() override {
        DisplayServer& server = DisplayServer::shared();
        const std::optional<QPoint> native = server.pointer();
        if (!native) return std::nullopt;
        const std::optional<Screen> owner = Screens::nativeOwner(Screens::list(server), *native);
        if (!owner) return std::nullopt;
        return owner->globalFromNative(QPointF(*native));
    }

    bool pointerOnOwnWindow() override { return ClickMonitor::pointerOnOwnWindow(); }

    // The 32-bit press time is widened here and narrowed again in ownPress; since it came from 32
    // bits, the round trip loses nothing.
    std::optional<qint64> pressTime() override {
        if (const std::optional<quint32> t = ClickMonitor::lastPressTime()) return qint64(*t);
        return std::nullopt;
    }

    bool ownPress(qint64 time) override { return ClickMonitor::ownPress(quint32(time)); }

    void watchOwnPresses(QObject* context, std::function<void(qint64)> seen) override {
        ClickMonitor::watchOwnPresses(context, [seen = std::move(seen)](quint32 time) { seen(qint64(time)); });
    }

    QList<WindowInfo> windows() override { return Capturer::onScreenWindows(); }

    QString frontApp() override { return DisplayServer::shared().activeApplication(); }

    std::optional<StepRecorder::Element> describe(QPointF at) override { return StepRecorder::describeElement(at); }

    void grab(const Screen& display, const QRect& pixels, std::function<void(const QImage&)> done) override {
        // Made at the first grab, and kept for the later ones.
        static StepGrabber grabber(DisplayServer::shared());
        grabber.grab(display, pixels, std::move(done));
    }

    // Null when the monitor could not become active. The monitor is also the context of the
    // connection, so the callback is cut off as soon as the last shared pointer goes.
    std::shared_ptr<void> monitor(std::function<void()> clicked) override {
        auto monitor = std::make_shared<ClickMonitor>();
        if (!monitor->active()) return nullptr;
        QObject::connect(monitor.get(), &ClickMonitor::leftPressed, monitor.get(), std::move(clicked));
        return monitor;
    }

    // Milliseconds since the first call, not a time of day; only the difference between two
    // readings means something, which is how repeats uses it.
    qint64 clock() override {
        static QElapsedTimer since = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return since.elapsed();
    }
};

}  // namespace

// One object for the whole process, made at the first call, so the address a recorder keeps stays
// valid while it runs.
StepRecorder::WatchedDesktop& StepRecorder::systemDesktop() {
    static SystemWatchedDesktop desktop;
    return desktop;
}

}  // namespace pictova
