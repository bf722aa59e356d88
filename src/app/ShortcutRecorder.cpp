/*
 * Records one global shortcut at a time from the keyboard. start() lets go of the hot keys and
 * puts an event filter on the application; the filter turns key presses into KeyCombo values,
 * decide() judges them, and handle() stores, cancels or shows the refusal. stop() undoes what
 * start() did and may be called in any state. The stored map in Settings is the shared state: each
 * recorder redraws from it through sync() when the shortcuts change.
 */
#include "app/ShortcutRecorder.h"

#include "app/FormLook.h"
#include "core/Preset.h"
#include "core/Settings.h"
#include "platform/x11/KeyNames.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace pictova {

// A QPointer clears itself when its recorder is deleted, so active() cannot return a dangling
// pointer.
QPointer<ShortcutRecorder> ShortcutRecorder::active_;

namespace {

// These are codes as KeyCombo stores them, not Qt::Key values.
constexpr qint64 deleteKey = 51, forwardDeleteKey = 117, escapeKey = 53;
// Shift is left out on purpose of the rule in decide(): Shift with a letter is ordinary typing and
// cannot be a global shortcut.
constexpr uint32_t commandLike = KeyCombo::control | KeyCombo::option | KeyCombo::command;

// Tells a modifier pressed alone from a real key. Without it, holding Ctrl on the way to Ctrl+K
// would already be judged as a press.
bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

const QColor orange(0xE0, 0x7B, 0x00);

}  // namespace

// Applies the rules in order and the first match wins. It changes nothing, so handle() carries out
// the result. A stored code of -1 means that the shortcut is off.
ShortcutRecorder::Decision ShortcutRecorder::decide(ShortcutAction action, const KeyCombo& pressed,
                                                    const QMap<QString, KeyCombo>& stored) {
    using Kind = Decision::Kind;
    // The key decides first, whatever modifiers are held.
    if (pressed.keyCode == deleteKey || pressed.keyCode == forwardDeleteKey) return {Kind::store, KeyCombo{-1, 0}, {}};
    if (pressed.keyCode == escapeKey) return {Kind::cancel, {}, {}};
    // Keys in this range need no modifier. Code 117 also lies in it, which is why the delete test
    // has to come first.
    const bool functionKey = pressed.keyCode >= 96 && pressed.keyCode <= 122;
    if ((pressed.modifiers & commandLike) == 0 && !functionKey)
        return {Kind::refuse, {}, QStringLiteral("Add Ctrl, Alt or Super")};
    for (ShortcutAction other : ShortcutActions::allCases()) {
        // The action's own shortcut is no conflict: pressing the present keys again stores them
        // once more.
        if (other == action) continue;
        // Asks combo() instead of the map, because an action that was reset has no entry there.
        // Shortcuts that are off block nothing.
        const KeyCombo theirs = ShortcutActions::combo(other, stored);
        if (!theirs.isOff() && theirs == pressed)
            return {Kind::refuse, {}, QStringLiteral("Used by ") + ShortcutActions::title(other)};
    }
    const auto& digits = Preset::digitKeyCodes();
    // The modifiers must be exactly Ctrl+Shift: Ctrl+Shift+1 is refused here, Ctrl+Alt+1 is not.
    if (pressed.modifiers == (KeyCombo::control | KeyCombo::shift) &&
        std::find(digits.begin(), digits.end(), pressed.keyCode) != digits.end())
        return {Kind::refuse, {}, QStringLiteral("Used by presets")};
    return {Kind::store, pressed, {}};
}

QString ShortcutRecorder::cantStore() { return QStringLiteral("This key can't be a shortcut"); }

ShortcutRecorder* ShortcutRecorder::active() { return active_; }

// One notifier serves all recorders, made at first use and never deleted, so listeners need not
// follow single recorders.
ShortcutRecorderNotifier* ShortcutRecorder::notifier() {
    static ShortcutRecorderNotifier* n = new ShortcutRecorderNotifier();
    return n;
}

ShortcutRecorder::ShortcutRecorder(ShortcutAction action, Settings& settings, HotKeyControl* hotKeys, QWidget* parent)
    : QWidget(parent), action_(action), settings_(settings), hotKeys_(hotKeys) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    message_ = new QLabel(this);
    message_->setTextFormat(Qt::PlainText);
    message_->setFont(FormLook::captionFont());
    QPalette pal = message_->palette();
    pal.setColor(QPalette::WindowText, orange);
    message_->setPalette(pal);
    message_->hide();
    layout->addWidget(message_);
    warning_ = FormLook::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 16, orange, this);
    warning_->setToolTip(QStringLiteral("Another app already uses this shortcut"));
    layout->addWidget(warning_);
    button_ = new QPushButton(this);
    button_->setFont(FormLook::monoFont());
    button_->setMinimumWidth(124);
    button_->setAutoDefault(false);
    button_->setToolTip(QStringLiteral("Click, then press a new shortcut. Esc cancels, Delete turns it off."));
    connect(button_, &QPushButton::clicked, this, [this] { recording_ ? stop() : start(); });
    layout->addWidget(button_);
    reset_ = FormLook::symbolButton(QStringLiteral("arrow.uturn.backward"), QString(), this);
    connect(reset_, &QPushButton::clicked, this, &ShortcutRecorder::reset);
    layout->addWidget(reset_);
    connect(&settings_, &Settings::shortcutsChanged, this, &ShortcutRecorder::sync);
    sync();
}

// Without this, deleting a recorder in mid-recording would leave the hot keys released. The child
// widgets still exist here, so the sync() inside stop() can use them.
ShortcutRecorder::~ShortcutRecorder() { stop(); }

QString ShortcutRecorder::message() const { return message_->text(); }

void ShortcutRecorder::start() {
    if (recording_) return;
    // The other recorder must stop before this one holds the hot keys; its release would otherwise
    // take them back during this recording.
    if (active_ && active_ != this) active_->stop();
    message_->clear();
    message_->hide();
    recording_ = true;
    active_ = this;
    if (hotKeys_) hotKeys_->holdShortcuts();
    if (!monitoring_) {
        // On the application, the filter sees a key press whichever widget has the focus.
        qApp->installEventFilter(this);
        monitoring_ = true;
    }
    sync();
    Q_EMIT notifier()->changed();
}

void ShortcutRecorder::stop() {
    if (monitoring_) {
        qApp->removeEventFilter(this);
        monitoring_ = false;
    }
    // The old state is kept so that a release follows only a recording that held the keys.
    // Repeated calls, as from handle() and then hideEvent(), release nothing twice.
    const bool was = recording_;
    recording_ = false;
    if (active_ == this) active_ = nullptr;
    if (was)
        if (hotKeys_) hotKeys_->releaseShortcuts();
    // Comes after the release, so the warning is drawn from the list of refused shortcuts as it
    // stands then.
    sync();
    if (was) Q_EMIT notifier()->changed();
}

// Removes the entry instead of storing the default, unlike Delete, which stores an entry that
// means off.
void ShortcutRecorder::reset() {
    QMap<QString, KeyCombo> shortcuts = settings_.shortcuts();
    shortcuts.remove(ShortcutActions::rawValue(action_));
    settings_.setShortcuts(shortcuts);
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (!monitoring_) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Menu shortcuts are recorded, not run.
        event->accept();
        return true;
    }
    // Key releases, mouse events and the rest pass through, so the button can still be clicked to
    // stop.
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isModifierKey(key->key())) {
        const KeyCombo pressed = KeyCombo::fromEvent(*key);
        if (pressed.keyCode >= 0) {
            handle(pressed);
        } else {
            message_->setText(cantStore());
            message_->show();
        }
    }
    // Swallows each key press while recording, modifiers included. Escape thus cancels the
    // recording and does not also close the settings window.
    return true;
}

void ShortcutRecorder::hideEvent(QHideEvent* event) {
    stop();
    QWidget::hideEvent(event);
}

void ShortcutRecorder::handle(const KeyCombo& pressed) {
    const Decision d = decide(action_, pressed, settings_.shortcuts());
    switch (d.kind) {
    case Decision::Kind::store:
        // Stored before stop(), because the hot keys are taken again from the settings as they are
        // at that moment.
        store(d.combo);
        stop();
        break;
    case Decision::Kind::cancel:
        stop();
        break;
    case Decision::Kind::refuse:
        message_->setText(d.message);
        message_->show();
        break;
    }
}

void ShortcutRecorder::store(const KeyCombo& combo) {
    QMap<QString, KeyCombo> shortcuts = settings_.shortcuts();
    shortcuts.insert(ShortcutActions::rawValue(action_), combo);
    settings_.setShortcuts(shortcuts);
}

// Draws the control from the settings and recording_ alone. The reset button appears just when the
// shortcut differs from the default.
void ShortcutRecorder::sync() {
    const KeyCombo current = ShortcutActions::combo(action_, settings_.shortcuts());
    const KeyCombo standard = ShortcutActions::defaultCombo(action_);
    button_->setText(recording_ ? QStringLiteral("Type shortcut\u2026") : current.label(KeyNames::name));
    QPalette pal = button_->palette();
    const QColor text = recording_ ? palette().color(QPalette::Highlight)
                        : current.isOff() ? FormLook::secondaryText(palette())
                                          : palette().color(QPalette::ButtonText);
    pal.setColor(QPalette::ButtonText, text);
    button_->setPalette(pal);
    reset_->setVisible(current != standard);
    reset_->setToolTip(QStringLiteral("Back to ") + standard.label(KeyNames::name));
    const QStringList failed = hotKeys_ ? hotKeys_->failedShortcuts() : QStringList();
    // Refused shortcuts are known by label, so the label must be built with the same names as
    // those in the list. No warning shows while recording, when the hot keys are let go.
    warning_->setVisible(!recording_ && !current.isOff() && failed.contains(current.label(KeyNames::name)));
}

}  // namespace pictova
