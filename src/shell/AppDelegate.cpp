#include "shell/AppDelegate.h"

#include "shell/Product.h"
#include "shell/StatusMenu.h"
#include "shell/TrayPicture.h"

#include "app/AppCommands.h"

#include "capture/Capturer.h"
#include "capture/StepGuideMaker.h"
#include "capture/StepRecorder.h"
#include "editing/Desktop.h"
#include "editing/Library.h"
#include "editing/Settings.h"
#include "model/Redactor.h"
#include "reading/OCR.h"
#include "platform/Required.h"
#include "platform/SingleInstance.h"
#include "platform/Sound.h"
#include "platform/widgets/Presence.h"
#include "platform/widgets/ScreenPermission.h"
#include "platform/x11/TrayColors.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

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

class SystemTray final : public AppDelegate::Tray {
public:
    bool available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    std::optional<QColor> ink() const override { return TrayColors::foreground(); }
};

}  // namespace

AppDelegate::Services AppDelegate::withDefaults(Services s) {
    if (!s.steps) {
        ownSteps_ = std::make_unique<RecorderSteps>(*this, desktop_);
        s.steps = ownSteps_.get();
    }
    if (!s.tray) {
        static SystemTray tray;
        s.tray = &tray;
    }
    if (!s.screenAccess) s.screenAccess = &ScreenPermission::system();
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
    steps.makeGuide = [self = QPointer<AppDelegate>(this), &library = library(), &desktop = desktop_,
                       assistant = s_.assistant](const QList<StepRecorder::Step>& recorded) {
        StepGuideMaker::Services guide;
        guide.openEditor = [self](const QUuid& id) {
            if (self) Q_EMIT self->editorRequested(id);
        };
        guide.assistant = assistant;
        StepGuideMaker::make(recorded, library, desktop, guide);
    };
    steps.stepSound = [&settings = settings()] {
        if (settings.playSound()) Sound::playCapture();
    };
    return steps;
}

AppDelegate::AppDelegate(Runs runs, Services services, Windows& windows, Desktop& desktop, AppCommands& commands,
                         QObject* parent)
    : QObject(parent),
      runs_(std::move(runs)),
      s_(std::move(services)),
      windows_(windows),
      desktop_(desktop),
      commands_(commands) {
    require(s_.checkForUpdates, "AppDelegate", "checkForUpdates");
    require(s_.openGuides, "AppDelegate", "openGuides");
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

Settings& AppDelegate::settings() const { return s_.settings ? *s_.settings : Settings::shared(); }
Library& AppDelegate::library() const { return s_.library ? *s_.library : Library::shared(); }
ScreenAccess& AppDelegate::screenAccess() const {
    return s_.screenAccess ? *s_.screenAccess : ScreenPermission::system();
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
    s_ = withDefaults(std::move(s_));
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
    // The menus of the windows come with the windows themselves.
    makeStatusItem();

    if (s_.capturer) {
        capturer_ = s_.capturer;
    } else {
        capturer_ = new Capturer(settings(), Capturer::defaultServices(settings()), this);
    }
    road_ = new CaptureRoad(library(), settings(), desktop_, s_.findPrivate, this);
    connect(road_, &CaptureRoad::editorRequested, this, &AppDelegate::editorRequested);
    connect(capturer_, &Capturer::captured, road_, &CaptureRoad::handleCapture);
    connect(capturer_, &Capturer::textGrabbed, road_, &CaptureRoad::textGrabbed);
    if (!s_.startCapture)
        s_.startCapture = [this](CaptureMode mode, int delay, std::optional<CaptureOptions> options) {
            capturer_->start(mode, delay, std::move(options));
        };

    hotKeys_ = std::make_unique<HotKeys>(s_.keys);
    registerShortcuts();

    // Any burst of changes to presets or shortcuts registers once, a moment
    // after the last one.
    connect(&settings(), &Settings::presetsChanged, &debounce_, qOverload<>(&QTimer::start));
    connect(&settings(), &Settings::shortcutsChanged, &debounce_, qOverload<>(&QTimer::start));

    checkForUpdatesIfDue();
    updateTimer_ = new QTimer(this);
    updateTimer_->setInterval(s_.updateIntervalMs);
    connect(updateTimer_, &QTimer::timeout, this, &AppDelegate::checkForUpdatesIfDue);
    updateTimer_->start();

    // Quitting, or the session ending, saves what the editors hold.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!editorsClosed_) windows_.closeAllEditors();
        editorsClosed_ = true;
        if (s_.stopBackgroundReading) s_.stopBackgroundReading();
    });
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this] {
            windows_.closeAllEditors();
        });

    if (!s_.screenAccess->readable()) {
        s_.screenAccess->ask();
        return;
    }
    // Once the launch has settled, the first capture is prepared while the
    // application is idle.
    QTimer::singleShot(s_.prepareAfterMs, capturer_, &Capturer::prepare);
}

void AppDelegate::makeStatusItem() {
    // The icon is made whether or not a tray runs yet: started at login, the
    // application may come before the panel, and the icon goes into the tray
    // as soon as one appears. Until then the library window is its presence.
    if (!s_.tray->available())
        windows_.showLibrary();
    trayLook_ = TrayPicture::lookFor(s_.tray->ink(), QGuiApplication::palette());
    statusItem_ = new QSystemTrayIcon(TrayPicture::icon(trayLook_), this);
    statusItem_->setToolTip(QStringLiteral("Pictova"));
    statusMenu_ = std::make_unique<QMenu>();
    statusItem_->setContextMenu(statusMenu_.get());
    StatusMenu::attach(*statusMenu_, *this, statusItem_);
    // The tray's colours may change while the application runs.
    connect(statusMenu_.get(), &QMenu::aboutToShow, this, &AppDelegate::refreshTrayPicture);
    statusItem_->show();
}

void AppDelegate::refreshTrayPicture() {
    if (!statusItem_) return;
    const TrayPicture::Look look = TrayPicture::lookFor(s_.tray->ink(), QGuiApplication::palette());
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
    if (!settings().checkForUpdates()) return;
    if (!updateCheckDue(settings().lastUpdateCheck(), s_.now())) return;
    s_.checkForUpdates(false);
}

void AppDelegate::quit() {
    if (!editorsClosed_) windows_.closeAllEditors();
    editorsClosed_ = true;
    // Text passes nobody waits for would hold the ending process for as long
    // as their queue is; they are dropped.
    if (s_.stopBackgroundReading) s_.stopBackgroundReading();
    QCoreApplication::quit();
}

void AppDelegate::holdShortcuts() {
    held_ = true;
    if (hotKeys_) hotKeys_->unregisterAll();
}

void AppDelegate::releaseShortcuts() {
    if (!held_) return;
    held_ = false;
    registerShortcuts();
}

}  // namespace pictova
