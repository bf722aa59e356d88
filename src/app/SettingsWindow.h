#pragma once
// The settings window: one per process, made at the first show() and kept
// (closing only hides it). Every control writes straight into the settings,
// which store each value at once; there is nothing to apply and no Cancel.

#include "app/PresetEditor.h"
#include "app/ShortcutRecorder.h"
#include "core/Preset.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace pictova {

class ScreenAccess;
class Settings;

namespace FormLook {
class Section;
class Stepper;
class Switch;
}  // namespace FormLook

// What the form reads and asks outside the settings; members left empty take
// the application's own.
struct SettingsServices {
    Settings* settings = nullptr;           // required
    QString libraryFolder;                   // the shared library's folder
    std::optional<bool> documentationMode;  // as the process was started
    QString home;                            // the user's home folder
    std::function<QString()> modelStatus;    // the on-device model's status line (none when empty)
    ShortcutRecorder::HotKeyControl* hotKeys = nullptr;  // the application's hot keys, for the shortcut recorders
    ScreenAccess* screenAccess = nullptr;    // may the process read the screen; explains why not
    std::function<void(const QString& folder)> openFolder;
    PresetEditor::ChooseFolder chooseFolder;  // for the preset editor
};

class SettingsView : public QWidget {
    Q_OBJECT

public:
    explicit SettingsView(SettingsServices services, QWidget* parent = nullptr);
    ~SettingsView() override;

    // The preset open in the editor sheet, if any.
    const std::optional<Preset>& editing() const { return editing_; }
    PresetEditor* editor() const { return editor_; }
    bool hasPermission() const { return hasPermission_; }

    void addPreset();
    void editPreset(const QUuid& id);
    void deletePreset(const QUuid& id);
    // The editor's end: stores the preset (in place, or at the end when new)
    // and closes the sheet.
    void closeEditor(const std::optional<Preset>& preset);
    void allowScreenAccess();

    // The first shortcut number from 1 to 9 that no preset uses, else 0.
    static int firstFreeKey(const QList<Preset>& presets);
    // The library row's title.
    static QString libraryTitle(const QString& folder, const QString& home, bool documentationMode);

    void sync();

    // The height at which the whole form shows without scrolling, at `width`.
    int fittingHeight(int width) const;

private:
    void build();
    void rebuildPresets();
    QWidget* presetRow(const Preset& preset);
    Settings& settings() const;

    SettingsServices s_;
    QWidget* content_ = nullptr;
    bool hasPermission_ = false;
    std::optional<Preset> editing_;
    QPointer<PresetEditor> editor_;
    QByteArray shownPresets_;

    QList<std::pair<FormLook::Switch*, std::function<bool()>>> switches_;
    FormLook::Stepper* delay_ = nullptr;
    FormLook::Section* presets_ = nullptr;
    FormLook::Switch* login_ = nullptr;
    QPushButton* library_ = nullptr;
    QLabel* model_ = nullptr;
    QWidget* allowed_ = nullptr;
    QPushButton* allow_ = nullptr;
};

class SettingsWindowController : public QObject {
    Q_OBJECT

public:
    // The window (hidden until show()) with a form on these services; the
    // model's status and the hot keys must be given.
    explicit SettingsWindowController(SettingsServices services, QObject* parent = nullptr);
    ~SettingsWindowController() override;

    // Shows the window where it was left and activates it.
    void show();

    QWidget* window() const { return window_; }
    SettingsView* view() const { return view_; }

private:
    QWidget* window_ = nullptr;
    SettingsView* view_ = nullptr;
};

}  // namespace pictova
