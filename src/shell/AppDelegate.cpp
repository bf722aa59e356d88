#include "shell/AppDelegate.h"

#include "shell/Product.h"
#include "shell/StatusMenu.h"
#include "shell/TrayPicture.h"

#include "app/AppCommands.h"

#include "capture/Capturer.h"
#include "capture/StepGuideMaker.h"
#include "capture/StepRecorder.h"
#include "core/Desktop.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "model/Redactor.h"
#include "platform/DisplayServer.h"
#include "reading/OCR.h"
#include "platform/Required.h"
#include "platform/Fonts.h"
#include "platform/SingleInstance.h"
#include "platform/Sound.h"
#include "platform/widgets/Presence.h"
#include "platform/widgets/ScreenPermission.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>
#include <QWidget>

#include <cstdio>

namespace pictova {

namespace {

// Step recordings on the step recorder, watching the system's desktop with
// the delegate's step services; their messages go to the delegate's desktop.
class RecorderSteps final : public AppDelegate::Steps {
public:
    RecorderSteps(AppDelegate& delegate, Desktop& desktop) : delegate_(delegate), desktop_(desktop) {}
    bool recording() const override { return StepRecorder::current() != nullptr; }
    void start() override {
        StepRecorder::start(StepRecorder::systemDesktop(), desktop_, delegate_.stepServices());
    }
    void finish() override {
        if (StepRecorder* r = StepRecorder::current()) r->finish();
    }

private:
    AppDelegate& delegate_;
    Desktop& desktop_;
};

// Runs `then` once, on the turn of the event loop after `window` was first
// painted, or after `patienceMs` should it not be painted by then; without
// a window, on the next turn. Nothing runs once `context` is gone.
void afterFirstPaint(QWidget* window, QObject* context, int patienceMs, std::function<void()> then) {
    if (!window) {
        QTimer::singleShot(0, context, std::move(then));
        return;
    }
    class Watch final : public QObject {
    public:
        Watch(QWidget* w, QObject* context, int patienceMs, std::function<void()> then)
            : QObject(context), window_(w), then_(std::move(then)) {
            w->installEventFilter(this);
            patience_.setSingleShot(true);
            connect(&patience_, &QTimer::timeout, this, &Watch::fire);
            patience_.start(patienceMs);
        }
        bool eventFilter(QObject* watched, QEvent* event) override {
            // The paint itself comes first; the rest runs once it is done.
            if (watched == window_ && event->type() == QEvent::Paint)
                QMetaObject::invokeMethod(this, &Watch::fire, Qt::QueuedConnection);
            return false;
        }

    private:
        void fire() {
            if (!then_) return;
            patience_.stop();
            if (window_) window_->removeEventFilter(this);
            const std::function<void()> then = std::move(then_);
            then_ = nullptr;
            deleteLater();
            then();
        }
        QPointer<QWidget> window_;
        std::function<void()> then_;
        QTimer patience_;
    };
    new Watch(window, context, patienceMs, std::move(then));
}

}  // namespace

AppDelegate::Services AppDelegate::withDefaults(Services s) {
    if (!s.steps) {
        ownSteps_ = std::make_unique<RecorderSteps>(*this, session_.desktop);
        s.steps = ownSteps_.get();
    }
    if (!s.startCapture)
        s.startCapture = [this](CaptureMode mode, int delay, std::optional<CaptureOptions> options) {
            capturer_->start(mode, delay, std::move(options));
        };
    if (!s.showAbout)
        s.showAbout = [] { QMessageBox::about(nullptr, QStringLiteral("About Pictova"), aboutText()); };
    if (!s.stopBackgroundReading) s.stopBackgroundReading = [] { OCR::stopBackground(); };
    if (!s.now) s.now = [] { return QDateTime::currentMSecsSinceEpoch() / 1000.0; };
    if (!s.findPrivate)
        s.findPrivate = [](const QImage& picture) -> std::optional<QList<Annotation>> {
            if (!OCR::available()) return std::nullopt;
            return Redactor::annotations(Redactor::find(picture), false);
        };
    if (!s.instancePath) s.instancePath = SingleInstance::defaultPath();
    return s;
}

StepRecorder::Services AppDelegate::stepServices() {
    StepRecorder::Services steps;
    steps.makeGuide = [self = QPointer<AppDelegate>(this), &library = library_, &desktop = session_.desktop,
                       assistant = s_.assistant](const QList<StepRecorder::Step>& recorded) {
        StepGuideMaker::Services guide;
        guide.openEditor = [self](const QUuid& id) {
            if (self) Q_EMIT self->editorRequested(id);
        };
        guide.assistant = assistant;
        StepGuideMaker::make(recorded, library, desktop, guide);
    };
    steps.stepSound = [&settings = settings_] {
        if (settings.playSound()) Sound::playCapture();
    };
    return steps;
}

AppDelegate::AppDelegate(Runs runs, Library& library, Settings& settings, Session session, Services services,
                         Windows& windows, AppCommands& commands, QObject* parent)
    : QObject(parent),
      runs_(std::move(runs)),
      library_(library),
      settings_(settings),
      session_(session),
      windows_(windows),
      commands_(commands),
      capturer_(new Capturer(settings_, session_.desktop, DisplayServer::shared(), Capturer::defaultServices(settings_),
                             this)),
      hotKeys_(std::make_unique<HotKeys>(session_.keys)) {
    require(services.checkForUpdates, "AppDelegate", "checkForUpdates");
    require(services.openGuides, "AppDelegate", "openGuides");
    s_ = withDefaults(std::move(services));
    connect(commands_.about, &QAction::triggered, this, &AppDelegate::showAbout);
    connect(commands_.checkForUpdates, &QAction::triggered, this, &AppDelegate::menuUpdates);
    connect(commands_.settings, &QAction::triggered, this, &AppDelegate::menuSettings);
    connect(commands_.quit, &QAction::triggered, this, &AppDelegate::quit);
    connect(commands_.newCapture, &QAction::triggered, this, &AppDelegate::menuCapture);
    connect(commands_.openLibrary, &QAction::triggered, this, &AppDelegate::menuLibrary);
    connect(commands_.guides, &QAction::triggered, this, &AppDelegate::menuGuides);
    debounce_.setSingleShot(true);
    debounce_.setInterval(s_.debounceMs);
    connect(&debounce_, &QTimer::timeout, this, &AppDelegate::registerShortcuts);
    QTimer::singleShot(0, this, &AppDelegate::finishLaunching);
}

AppDelegate::~AppDelegate() {
    hotKeys_.reset();
    if (statusItem_) statusItem_->hide();
}

void AppDelegate::finishLaunching() {
    if (mode_ != Mode::pending) return;
    if (runs_.selfTest && runs_.selfTest()) {
        mode_ = Mode::selfTest;
        QCoreApplication::exit(0);
        return;
    }
    if ((runs_.recipes && runs_.recipes()) || (runs_.uiShots && runs_.uiShots())) {
        mode_ = Mode::documentation;
        return;
    }
    // One application per user and display: a second start hands over.
    if (!s_.instancePath->isEmpty()) {
        instance_ = new SingleInstance(*s_.instancePath, this);
        const SingleInstance::Answer answer = instance_->askRunning();
        if (answer != SingleInstance::Answer::none) {
            mode_ = Mode::handedOff;
            // One that is there but gives no answer is not taken over.
            if (answer == SingleInstance::Answer::notAnswering) std::fputs(SingleInstance::notAnsweringText(), stderr);
            QCoreApplication::exit(answer == SingleInstance::Answer::answered ? 0 : 1);
            return;
        }
        instance_->listen([this] { handleReopen(); });
    }
    mode_ = Mode::normal;
    launchNormally();
}

void AppDelegate::launchNormally() {
    // The tray icon comes first. While the tray takes it in, the capturer
    // and the hot keys are set up, so that the keys work from the moment the
    // icon shows; everything else waits until the icon has been painted.
    QWidget* const iconWindow = makeStatusItem();

    road_ = new CaptureRoad(library_, settings_, session_.desktop, s_.findPrivate, this);
    connect(road_, &CaptureRoad::editorRequested, this, &AppDelegate::editorRequested);
    connect(capturer_, &Capturer::captured, road_, &CaptureRoad::handleCapture);
    connect(capturer_, &Capturer::textGrabbed, road_, &CaptureRoad::textGrabbed);

    registerShortcuts();
    // Any burst of changes to presets or shortcuts registers once, a moment
    // after the last one.
    connect(&settings_, &Settings::presetsChanged, &debounce_, qOverload<>(&QTimer::start));
    connect(&settings_, &Settings::shortcutsChanged, &debounce_, qOverload<>(&QTimer::start));

    // Quitting, or the session ending, saves what the editors hold.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!editorsClosed_) windows_.closeAllEditors();
        editorsClosed_ = true;
        s_.stopBackgroundReading();
    });
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this] {
            windows_.closeAllEditors();
        });

    afterFirstPaint(iconWindow, this, s_.iconPatienceMs, [this] { finishSetUp(); });
}

void AppDelegate::finishSetUp() {
    if (ready_ || mode_ != Mode::normal) return;
    // The menus and the capture overlay draw with the application's faces.
    Fonts::registerAll();

    StatusMenu::attach(*statusMenu_, *this, statusItem_);
    // The tray's colours may change while the application runs.
    connect(statusMenu_.get(), &QMenu::aboutToShow, this, &AppDelegate::refreshTrayPicture);

    checkForUpdatesIfDue();
    updateTimer_ = new QTimer(this);
    updateTimer_->setInterval(s_.updateIntervalMs);
    connect(updateTimer_, &QTimer::timeout, this, &AppDelegate::checkForUpdatesIfDue);
    updateTimer_->start();

    if (session_.screenAccess.readable())
        // Once the launch has settled, the first capture is prepared while
        // the application is idle.
        QTimer::singleShot(s_.prepareAfterMs, capturer_, &Capturer::prepare);
    else
        session_.screenAccess.ask();

    ready_ = true;
    Q_EMIT ready();
}

QWidget* AppDelegate::makeStatusItem() {
    // The icon is made whether or not a tray runs yet: started at login, the
    // application may come before the panel, and the icon goes into the tray
    // as soon as one appears. Until then the library window is its presence.
    if (!session_.tray.available())
        windows_.showLibrary();
    trayLook_ = TrayPicture::lookFor(session_.tray.ink(), QGuiApplication::palette());
    statusItem_ = new QSystemTrayIcon(TrayPicture::icon(trayLook_), this);
    statusItem_->setToolTip(QStringLiteral("Pictova"));
    // The menu is filled once the rest of the launch is set up.
    statusMenu_ = std::make_unique<QMenu>();
    statusItem_->setContextMenu(statusMenu_.get());
    // Opened before then, it is filled at once.
    connect(statusMenu_.get(), &QMenu::aboutToShow, this, &AppDelegate::finishSetUp);
    // Where the icon is a window of this process (an icon embedded in an X
    // tray), showing it makes that window.
    const QWidgetList before = QApplication::topLevelWidgets();
    statusItem_->show();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w)) return w;
    return nullptr;
}

void AppDelegate::refreshTrayPicture() {
    const TrayPicture::Look look = TrayPicture::lookFor(session_.tray.ink(), QGuiApplication::palette());
    if (look == trayLook_) return;
    trayLook_ = look;
    statusItem_->setIcon(TrayPicture::icon(look));
}

QString AppDelegate::aboutText() { return QStringLiteral("Pictova ") + Product::version(); }

bool AppDelegate::handleReopen() {
    windows_.showLibrary();
    return false;
}

void AppDelegate::updateDockIcon() {
    const bool editors = windows_.editorsOpen();
    const bool library = windows_.libraryVisible();
    Presence::shared().apply(editors || library ? Presence::Policy::regular : Presence::Policy::accessory);
}

bool AppDelegate::updateCheckDue(double lastCheck, double now) {
    return now - lastCheck > 86400 || lastCheck > now;
}

void AppDelegate::checkForUpdatesIfDue() {
    if (!settings_.checkForUpdates()) return;
    if (!updateCheckDue(settings_.lastUpdateCheck(), s_.now())) return;
    s_.checkForUpdates(false);
}

void AppDelegate::quit() {
    if (!editorsClosed_) windows_.closeAllEditors();
    editorsClosed_ = true;
    // Text passes nobody waits for would hold the ending process for as long
    // as their queue is; they are dropped.
    s_.stopBackgroundReading();
    QCoreApplication::quit();
}

void AppDelegate::holdShortcuts() {
    held_ = true;
    hotKeys_->unregisterAll();
}

void AppDelegate::releaseShortcuts() {
    if (!held_) return;
    held_ = false;
    registerShortcuts();
}

}  // namespace pictova
