#pragma once
// The sheet in which one capture preset is made or changed. It edits its own
// copy and hands the finished preset (Save) or nothing (Cancel, Escape,
// closing the sheet) to `close`, exactly once.

#include "core/Preset.h"

#include <QDialog>
#include <QSet>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pictova {

namespace FormLook {
class Section;
class Stepper;
class Switch;
}  // namespace FormLook

class PresetEditor : public QDialog {
    Q_OBJECT

public:
    using Close = std::function<void(std::optional<Preset>)>;
    // Asks for the folder of saved copies, showing `message`; nothing on Cancel.
    using ChooseFolder = std::function<std::optional<QString>(const QString& message)>;

    // `taken`: the shortcut numbers of the other stored presets. Without
    // `chooseFolder` the folder dialog asks.
    PresetEditor(const Preset& preset, QSet<int> taken, Close close, ChooseFolder chooseFolder = {},
                 QWidget* parent = nullptr);
    ~PresetEditor() override;

    const Preset& preset() const { return preset_; }

    // What Save hands on: the name without blanks and tabs at either end
    // (the mode's label when nothing is left) and no shortcut when the number
    // is taken.
    static Preset finished(Preset preset, const QSet<int>& taken);
    // The label and the symbol of a capture mode.
    static QString modeLabel(CaptureMode mode);
    static QString modeSymbol(CaptureMode mode);

    void save();
    void cancel();
    void chooseFolder();

    void done(int result) override;

private:
    void build();
    void sync();
    void finish(std::optional<Preset> result);

    Preset preset_;
    QSet<int> taken_;
    Close close_;
    ChooseFolder chooseFolder_;
    bool closed_ = false;

    QLineEdit* name_ = nullptr;
    QComboBox* mode_ = nullptr;
    FormLook::Stepper* delay_ = nullptr;
    FormLook::Section* afterwards_ = nullptr;
    FormLook::Switch* openEditor_ = nullptr;
    FormLook::Switch* copy_ = nullptr;
    FormLook::Switch* border_ = nullptr;
    FormLook::Switch* shadow_ = nullptr;
    FormLook::Switch* redact_ = nullptr;
    FormLook::Switch* saveCopy_ = nullptr;
    QWidget* folderRow_ = nullptr;
    QPushButton* folder_ = nullptr;
    QWidget* formatRow_ = nullptr;
    QPushButton* png_ = nullptr;
    QPushButton* jpeg_ = nullptr;
    QComboBox* key_ = nullptr;
};

}  // namespace pictova
