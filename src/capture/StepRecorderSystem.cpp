// The step recorder's services on this system.

#include "capture/Capturer.h"
#include "capture/StepGrabber.h"
#include "capture/StepRecorder.h"
#include "platform/DisplayServer.h"
#include "platform/widgets/HUD.h"
#include "platform/x11/Accessibility.h"
#include "platform/x11/ClickMonitor.h"

#include <QElapsedTimer>

namespace pictova {

StepRecorder::Services StepRecorder::withSystemDefaults(Services s) {
    if (!s.ensurePermission) s.ensurePermission = [] { return Capturer::ensurePermission(); };
    if (!s.askAccessibility) s.askAccessibility = [] { Accessibility::isTrusted(); };
    if (!s.screens) s.screens = [] { return Screens::list(DisplayServer::shared()); };
    if (!s.pointer) {
        s.pointer = []() -> std::optional<QPointF> {
            DisplayServer& server = DisplayServer::shared();
            const std::optional<QPoint> native = server.pointer();
            if (!native) return std::nullopt;
            const std::optional<Screen> owner = Screens::nativeOwner(Screens::list(server), *native);
            if (!owner) return std::nullopt;
            return owner->globalFromNative(QPointF(*native));
        };
    }
    if (!s.pointerOnOwnWindow) s.pointerOnOwnWindow = [] { return ClickMonitor::pointerOnOwnWindow(); };
    if (!s.pressTime) {
        s.pressTime = []() -> std::optional<qint64> {
            if (const std::optional<quint32> t = ClickMonitor::lastPressTime()) return qint64(*t);
            return std::nullopt;
        };
    }
    if (!s.ownPress) s.ownPress = [](qint64 time) { return ClickMonitor::ownPress(quint32(time)); };
    if (!s.watchOwnPresses) {
        s.watchOwnPresses = [](QObject* context, std::function<void(qint64)> seen) {
            ClickMonitor::watchOwnPresses(context, [seen = std::move(seen)](quint32 time) { seen(qint64(time)); });
        };
    }
    if (!s.windows) s.windows = [] { return Capturer::onScreenWindows(); };
    if (!s.frontApp) s.frontApp = [] { return DisplayServer::shared().activeApplication(); };
    if (!s.describe) s.describe = [](QPointF at) { return describeElement(at); };
    if (!s.grab) {
        s.grab = [](const Screen& display, const QRect& pixels, std::function<void(const QImage&)> done) {
            static StepGrabber grabber(DisplayServer::shared());
            grabber.grab(display, pixels, std::move(done));
        };
    }
    if (!s.monitor) {
        s.monitor = [](std::function<void()> clicked) -> std::shared_ptr<void> {
            auto monitor = std::make_shared<ClickMonitor>();
            if (!monitor->active()) return nullptr;
            QObject::connect(monitor.get(), &ClickMonitor::leftPressed, monitor.get(), std::move(clicked));
            return monitor;
        };
    }
    if (!s.message) s.message = [](const QString& t, const QString& sym, double sec) { HUD::show(t, sym, sec); };
    if (!s.clock) {
        s.clock = [] {
            static QElapsedTimer since = [] {
                QElapsedTimer t;
                t.start();
                return t;
            }();
            return since.elapsed();
        };
    }
    return s;
}

}  // namespace pictova
