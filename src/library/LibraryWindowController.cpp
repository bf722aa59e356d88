#include "library/LibraryWindowController.h"

#include "app/MainMenu.h"

#include "core/Library.h"
#include "library/LibraryView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QWindow>

namespace pictova {

namespace {

const QString kFrameKey = QStringLiteral("PictovaLibrary");

}  // namespace

LibraryWindowController::LibraryWindowController(Library& library, QSettings& store, AppCommands& commands,
                                                 QObject* parent)
    : QObject(parent), store_(store) {
    window_ = new QMainWindow;
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->setWindowTitle(QStringLiteral("Pictova Library"));
    window_->setMinimumSize(kMinimumWidth, kMinimumHeight);
    window_->resize(kWidth, kHeight);

    view_ = new LibraryView(library, window_);
    window_->setCentralWidget(view_);
    MainMenu::install(window_, commands);
    connect(view_, &LibraryView::editorRequested, this, &LibraryWindowController::editorRequested);

    // A stored frame comes back as it was; else the window is centred.
    const QByteArray frame = store_.value(kFrameKey).toByteArray();
    const bool restored = !frame.isEmpty() && window_->restoreGeometry(frame);
    if (!restored || window_->geometry().topLeft() == QPoint(0, 0)) {
        window_->resize(kWidth, kHeight);
        centreFrame_ = true;
        centre();
    }

    frameSave_.setSingleShot(true);
    frameSave_.setInterval(500);
    connect(&frameSave_, &QTimer::timeout, this, &LibraryWindowController::saveFrame);
    window_->installEventFilter(this);
}

LibraryWindowController::~LibraryWindowController() {
    if (frameSave_.isActive()) saveFrame();
    delete window_;
}

bool LibraryWindowController::windowVisible() const { return window_ && window_->isVisible(); }

void LibraryWindowController::centre() {
    QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The frame is not known before the window manager has put one around
    // the window; until then the window counts as its own frame.
    const QMargins frame = window_->windowHandle() ? window_->windowHandle()->frameMargins() : QMargins();
    QRect r(QPoint(), window_->size().grownBy(frame));
    r.moveCenter(screen->availableGeometry().center());
    window_->move(r.topLeft());
}

void LibraryWindowController::showWindow() {
    if (window_->isMinimized()) window_->showNormal();
    if (centreFrame_) {
        window_->winId();  // makes the window handle, whose exposure is watched
        window_->windowHandle()->installEventFilter(this);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
    Q_EMIT visibilityChanged();
}

void LibraryWindowController::saveFrame() {
    frameSave_.stop();
    store_.setValue(kFrameKey, window_->saveGeometry());
}

bool LibraryWindowController::eventFilter(QObject* watched, QEvent* event) {
    // Once the window is on screen its frame is known: the first opening
    // without a stored frame centres the window again, frame and all.
    if (centreFrame_ && watched == window_->windowHandle() && event->type() == QEvent::Expose &&
        window_->windowHandle()->isExposed()) {
        centreFrame_ = false;
        window_->windowHandle()->removeEventFilter(this);
        centre();
    }
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            if (window_->isVisible()) frameSave_.start();
            break;
        case QEvent::Close:
            saveFrame();
            // Once the close is done the window no longer counts as visible.
            QTimer::singleShot(0, this, &LibraryWindowController::visibilityChanged);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace pictova
