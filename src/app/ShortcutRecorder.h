#pragma once
// The control that sets, turns off or resets the global shortcut of one
// action. A click starts recording: the global hot keys are switched off and
// the next key press pressed in this application becomes the shortcut,
// cancels (Escape), turns it off (Delete) or is refused with a message. Only
// one recorder records at a time; hiding it stops it, and stopping
// registers the hot keys again.

#include "core/KeyCombo.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace pictova {

class Settings;

// Announces that a recorder started or stopped recording.
class ShortcutRecorderNotifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void changed();
};

class ShortcutRecorder : public QWidget {
    Q_OBJECT

public:
    // What one key press while recording does.
    struct Decision {
        enum class Kind { store, cancel, refuse } kind = Kind::cancel;
        KeyCombo combo;   // what to store
        QString message;  // why it was refused
        bool operator==(const Decision&) const = default;
    };
    // The rules, for a press of `pressed` in the recorder of `action`, with
    // the stored shortcuts `stored`.
    static Decision decide(ShortcutAction action, const KeyCombo& pressed, const QMap<QString, KeyCombo>& stored);
    // The message for a key that has no stored code (a key of a board this
    // program has no row for); recording goes on.
    static QString cantStore();

    // The application's hot keys, which the recorder lets go while it
    // records and takes again after.
    class HotKeyControl {
    public:
        virtual ~HotKeyControl() = default;
        // Lets go of every hot key; nothing takes them until releaseShortcuts().
        virtual void holdShortcuts() = 0;
        // Takes the hot keys again, as the settings hold them then.
        virtual void releaseShortcuts() = 0;
        // The labels of the shortcuts the system refused.
        virtual const QStringList& failedShortcuts() const = 0;
    };

    // Without hot keys (a form with none behind it) the recorder leaves them be.
    ShortcutRecorder(ShortcutAction action, Settings& settings, HotKeyControl* hotKeys, QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    ShortcutAction action() const { return action_; }
    bool recording() const { return recording_; }
    QString message() const;
    // The recorder that records now, if any.
    static ShortcutRecorder* active();
    static ShortcutRecorderNotifier* notifier();

    void start();
    void stop();
    void reset();

    QPushButton* button() const { return button_; }
    QPushButton* resetButton() const { return reset_; }
    QLabel* warning() const { return warning_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void handle(const KeyCombo& pressed);
    void store(const KeyCombo& combo);
    void sync();

    ShortcutAction action_;
    Settings& settings_;
    HotKeyControl* hotKeys_;
    bool recording_ = false;
    bool monitoring_ = false;
    QLabel* message_ = nullptr;
    QLabel* warning_ = nullptr;
    QPushButton* button_ = nullptr;
    QPushButton* reset_ = nullptr;
    static QPointer<ShortcutRecorder> active_;
};

}  // namespace pictova
