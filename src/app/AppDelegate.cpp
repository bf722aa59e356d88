/*
 * Puts the launch decision off until the event loop runs, then tries the handed-in runs in a fixed
 * order, the self-test first.
 */
#include "app/AppDelegate.h"

#include <QCoreApplication>
#include <QTimer>

namespace pictova {

// Clears itself when the delegate is destroyed, so shared() gives null rather than a dangling
// pointer.
QPointer<AppDelegate> AppDelegate::shared_;

AppDelegate::AppDelegate(Runs runs, QObject* parent) : QObject(parent), runs_(std::move(runs)) {
    // Before the event loop runs, exit() would have no effect.
    QTimer::singleShot(0, this, &AppDelegate::finishLaunching);
}

AppDelegate::~AppDelegate() = default;

AppDelegate* AppDelegate::shared() { return shared_.data(); }

void AppDelegate::finishLaunching() {
    shared_ = this;
    if (runs_.selfTest && runs_.selfTest()) QCoreApplication::exit(0);
    if (runs_.recipes && runs_.recipes()) return;
    if (runs_.uiShots && runs_.uiShots()) return;
}

void AppDelegate::updateDockIcon() {
    // The presence rule arrives with the application shell.
}

}  // namespace pictova
