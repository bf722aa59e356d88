#include "shell/AppDelegate.h"

#include "shell/StatusMenu.h"

#include "app/AppCommands.h"

#include "capture/Capturer.h"
#include "capture/StepGuideMaker.h"
#include "capture/StepRecorder.h"
#include "capture/ThumbnailPanel.h"
#include "editing/Clipboard.h"
#include "editing/Library.h"
#include "editing/Settings.h"
#include "model/Redactor.h"
#include "platform/DisplayServer.h"
#include "platform/HUD.h"
#include "platform/OCR.h"
#include "platform/Presence.h"
#include "platform/SingleInstance.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

namespace pictova {

namespace {

// The tray picture: four corner brackets around a four-pointed star, drawn
// on an 18-unit grid.
QIcon trayPicture() {
    QIcon icon;
    for (int side : {18, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(side / 18.0, side / 18.0);
        QPainterPath brackets;
        const auto bracket = [&](QPointF a, QPointF b, QPointF c) {
            brackets.moveTo(a);
            brackets.lineTo(b);
            brackets.lineTo(c);
        };
        bracket({2, 6.5}, {2, 2}, {6.5, 2});
        bracket({16, 6.5}, {16, 2}, {11.5, 2});
        bracket({2, 11.5}, {2, 16}, {6.5, 16});
        bracket({16, 11.5}, {16, 16}, {11.5, 16});
        const QColor ink(0x24, 0x24, 0x28);
        p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(brackets);
        QPainterPath star;
        const double c = 9, r = 4.6, k = 0.34 * r;
        star.moveTo(c, c - r);
        star.cubicTo(c, c - k, c + k, c, c + r, c);
        star.cubicTo(c + k, c, c, c + k, c, c + r);
        star.cubicTo(c, c + k, c - k, c, c - r, c);
        star.cubicTo(c - k, c, c, c - k, c, c - r);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(star);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

AppDelegate::Services AppDelegate::withDefaults(Services s) {
    Q_ASSERT_X(s.openEditor && s.checkForUpdates && s.openGuides, "AppDelegate",
               "made without the editor opener, the update check or the guides");
    if (!s.stepRecording) s.stepRecording = [] { return StepRecorder::current() != nullptr; };
    if (!s.startSteps)
        s.startSteps = [steps = stepServices(s)] { StepRecorder::start(steps); };
    if (!s.finishSteps)
        s.finishSteps = [] {
            if (StepRecorder* r = StepRecorder::current()) r->finish();
        };
    if (!s.trayAvailable) s.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    if (!s.screenReadable) s.screenReadable = [] { return DisplayServer::shared().usable(); };
    if (!s.askScreenAccess) s.askScreenAccess = [] { Capturer::ensurePermission(); };
    if (!s.showAbout)
        s.showAbout = [] {
            QString text = QStringLiteral("Pictova");
            if (!QCoreApplication::applicationVersion().isEmpty())
                text += QLatin1Char(' ') + QCoreApplication::applicationVersion();
            QMessageBox::about(nullptr, QStringLiteral("About Pictova"), text);
        };
    if (!s.now) s.now = [] { return QDateTime::currentMSecsSinceEpoch() / 1000.0; };
    if (!s.message) s.message = [](const QString& t, const QString& sym, double sec) { HUD::show(t, sym, sec); };
    if (!s.copyPicture) s.copyPicture = [](const QImage& i) { Clipboard::copy(i); };
    if (!s.copyText) s.copyText = [](const QString& t) { Clipboard::copyText(t); };
    if (!s.showThumbnail)
        s.showThumbnail = [library = s.library, open = s.openEditor](const QUuid& id, const QImage& i) {
            ThumbnailPanel::Services panel;
            panel.library = library;
            panel.openEditor = open;
            ThumbnailPanel::show(id, i, panel);
        };
    if (!s.findPrivate)
        s.findPrivate = [](const QImage& picture) -> std::optional<QList<Annotation>> {
            if (!OCR::available()) return std::nullopt;
            return Redactor::annotations(Redactor::find(picture), false);
        };
    if (!s.instancePath) s.instancePath = SingleInstance::defaultPath();
    return s;
}

StepRecorder::Services AppDelegate::stepServices(const Services& s) {
    StepRecorder::Services steps;
    steps.makeGuide = [library = s.library, open = s.openEditor,
                       assistant = s.assistant](const QList<StepRecorder::Step>& recorded) {
        StepGuideMaker::Services guide;
        guide.library = library;
        guide.openEditor = open;
        guide.assistant = assistant;
        StepGuideMaker::make(recorded, guide);
    };
    return steps;
}

AppDelegate::AppDelegate(Runs runs, Services services, Windows windows, AppCommands& commands, QObject* parent)
    : QObject(parent),
      runs_(std::move(runs)),
      s_(std::move(services)),
      windows_(std::move(windows)),
      commands_(commands) {
    Q_ASSERT_X(windows_.showLibrary && windows_.editorsOpen && windows_.libraryVisible && windows_.closeAllEditors &&
                   windows_.showSettings,
               "AppDelegate", "made without every window it shows");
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
        if (instance_->askRunning()) {
            mode_ = Mode::handedOff;
            QCoreApplication::exit(0);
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
        capturer_ = new Capturer();
        capturer_->setParent(this);
    }
    QPointer<AppDelegate> self(this);
    capturer_->onCaptured = [self](const QImage& image, const QString& app, const QString& title,
                                   const QString& kind, const CaptureOptions& options) {
        if (self) self->handleCapture(image, app, title, kind, options);
    };
    capturer_->onText = [self](const QString& text) {
        if (self) self->textGrabbed(text);
    };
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

    runUpdateCheckTest();
    updateTimer_ = new QTimer(this);
    updateTimer_->setInterval(s_.updateIntervalMs);
    connect(updateTimer_, &QTimer::timeout, this, &AppDelegate::runUpdateCheckTest);
    updateTimer_->start();

    // Quitting, or the session ending, saves what the editors hold.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!editorsClosed_ && windows_.closeAllEditors) windows_.closeAllEditors();
        editorsClosed_ = true;
    });
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this] {
            if (windows_.closeAllEditors) windows_.closeAllEditors();
        });

    if (!s_.screenReadable()) {
        s_.askScreenAccess();
        return;
    }
    // Once the launch has settled, the first capture is prepared while the
    // application is idle.
    QTimer::singleShot(s_.prepareAfterMs, capturer_, &Capturer::prepare);
}

void AppDelegate::makeStatusItem() {
    if (!s_.trayAvailable()) {
        // Without a tray the library window is the application's presence.
        if (windows_.showLibrary) windows_.showLibrary();
        return;
    }
    statusItem_ = new QSystemTrayIcon(trayPicture(), this);
    statusItem_->setToolTip(QStringLiteral("Pictova"));
    statusMenu_ = std::make_unique<QMenu>();
    statusItem_->setContextMenu(statusMenu_.get());
    StatusMenu::attach(*statusMenu_, *this, statusItem_);
    statusItem_->show();
}

bool AppDelegate::handleReopen() {
    if (windows_.showLibrary) windows_.showLibrary();
    return false;
}

void AppDelegate::updateDockIcon() {
    const bool editors = windows_.editorsOpen && windows_.editorsOpen();
    const bool library = windows_.libraryVisible && windows_.libraryVisible();
    Presence::shared().apply(editors || library ? Presence::Policy::regular : Presence::Policy::accessory);
}

bool AppDelegate::updateCheckDue(double lastCheck, double now) {
    return now - lastCheck > 86400 || lastCheck > now;
}

void AppDelegate::runUpdateCheckTest() {
    if (!settings().checkForUpdates()) return;
    if (!updateCheckDue(settings().lastUpdateCheck(), s_.now())) return;
    if (s_.checkForUpdates) s_.checkForUpdates(false);
}

void AppDelegate::quit() {
    if (!editorsClosed_ && windows_.closeAllEditors) windows_.closeAllEditors();
    editorsClosed_ = true;
    QCoreApplication::quit();
}

}  // namespace pictova
