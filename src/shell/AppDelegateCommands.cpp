// The capture commands: the table of global shortcuts, what each hot key and
// menu command does, and starting a preset.

#include "shell/AppDelegate.h"

#include "core/Settings.h"
#include "platform/x11/KeyNames.h"

#include <QApplication>
#include <QSet>

namespace pictova {

QList<HotKeys::Shortcut> AppDelegate::shortcutTable() {
    QList<HotKeys::Shortcut> list;
    QPointer<AppDelegate> self(this);
    const QMap<QString, KeyCombo>& stored = settings().shortcuts();
    for (ShortcutAction action : ShortcutActions::allCases()) {
        const KeyCombo combo = ShortcutActions::combo(action, stored);
        if (combo.isOff()) continue;
        list.append({combo.keyCode, combo.modifiers, combo.label(KeyNames::name), [self, action] {
                         if (self) self->perform(action);
                     }});
    }
    QSet<int> claimed;
    for (const Preset& preset : settings().presets()) {
        const int k = preset.key;
        if (k < 1 || k > 9 || claimed.contains(k)) continue;
        claimed.insert(k);
        const QUuid id = preset.id;
        list.append({Preset::digitKeyCodes()[size_t(k - 1)], KeyCombo::control | KeyCombo::shift,
                     KeyCombo::modifierNames(KeyCombo::control | KeyCombo::shift) + QString::number(k), [self, id] {
                         if (self) self->run(id);
                     }});
    }
    return list;
}

void AppDelegate::registerShortcuts() {
    // While a shortcut is being recorded the keys stay free for the recorder;
    // releasing them registers what the settings hold then.
    // Hot keys are registered from a normal launch on, never while held.
    if (mode_ != Mode::normal || held_) return;
    const QList<HotKeys::Shortcut> list = shortcutTable();
    hotKeys_->unregisterAll();
    hotKeys_->registerKeys(list);
    failedShortcuts_ = hotKeys_->failed();
}

void AppDelegate::startCapture(CaptureMode mode, int delay) {
    s_.startCapture(mode, delay, std::nullopt);
}

void AppDelegate::toggleSteps() {
    if (s_.steps->recording())
        s_.steps->finish();
    else
        s_.steps->start();
}

void AppDelegate::perform(ShortcutAction action) {
    // A hot key pressed the moment the tray icon shows finishes the launch
    // first: what it opens draws with the application's faces.
    finishSetUp();
    switch (action) {
    case ShortcutAction::area: startCapture(CaptureMode::allInOne, 0); break;
    case ShortcutAction::screen: startCapture(CaptureMode::screen, 0); break;
    case ShortcutAction::scrolling: startCapture(CaptureMode::scrolling, 0); break;
    case ShortcutAction::steps: toggleSteps(); break;
    case ShortcutAction::delayed: startCapture(CaptureMode::allInOne, settings().delaySeconds()); break;
    case ShortcutAction::text: startCapture(CaptureMode::grabText, 0); break;
    case ShortcutAction::library: menuLibrary(); break;
    }
}

void AppDelegate::run(const QUuid& presetID) {
    finishSetUp();
    for (const Preset& preset : settings().presets()) {
        if (preset.id != presetID) continue;
        s_.startCapture(preset.mode, preset.delay, preset.options());
        return;
    }
}

// A capture chosen from a menu starts once the menu has closed.
void AppDelegate::later(std::function<void()> work) {
    QTimer::singleShot(s_.menuDelayMs, this, std::move(work));
}

void AppDelegate::menuCapture() {
    later([this] { startCapture(CaptureMode::allInOne, 0); });
}
void AppDelegate::menuScreen() {
    later([this] { startCapture(CaptureMode::screen, 0); });
}
void AppDelegate::menuScrolling() {
    later([this] { startCapture(CaptureMode::scrolling, 0); });
}
void AppDelegate::menuText() {
    later([this] { startCapture(CaptureMode::grabText, 0); });
}
void AppDelegate::menuDelayed() { startCapture(CaptureMode::allInOne, settings().delaySeconds()); }
void AppDelegate::menuSteps() { toggleSteps(); }
void AppDelegate::menuLibrary() {
    windows_.showLibrary();
}
void AppDelegate::menuSettings() {
    windows_.showSettings();
}
void AppDelegate::menuUpdates() {
    s_.checkForUpdates(true);
}
void AppDelegate::menuGuides() {
    s_.openGuides();
}
void AppDelegate::showAbout() {
    s_.showAbout();
}

}  // namespace pictova
