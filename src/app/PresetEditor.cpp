#include "app/PresetEditor.h"

#include "app/FormLook.h"
#include "core/KeyCombo.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pictova {

using namespace FormLook;

namespace {

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Spaces of every kind and tabs, never line breaks.
QString trimmedBlanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].isSpace() && !isLineBreak(text[begin])) ++begin;
    while (end > begin && text[end - 1].isSpace() && !isLineBreak(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

std::optional<QString> askForFolder(QWidget* parent, const QString& message) {
    QFileDialog dialog(parent, message, QDir::homePath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

}  // namespace

PresetEditor::PresetEditor(const Preset& preset, QSet<int> taken, Close close, ChooseFolder chooseFolder, QWidget* parent)
    : QDialog(parent), preset_(preset), taken_(std::move(taken)), close_(std::move(close)),
      chooseFolder_(std::move(chooseFolder)) {
    setWindowTitle(QStringLiteral("Preset"));
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    build();
    sync();
}

PresetEditor::~PresetEditor() = default;

QString PresetEditor::modeLabel(CaptureMode mode) {
    switch (mode) {
    case CaptureMode::allInOne: return QStringLiteral("Area or window");
    case CaptureMode::screen: return QStringLiteral("Full screen");
    case CaptureMode::scrolling: return QStringLiteral("Scrolling");
    case CaptureMode::grabText: return QStringLiteral("Grab text");
    }
    return {};
}

QString PresetEditor::modeSymbol(CaptureMode mode) {
    switch (mode) {
    case CaptureMode::allInOne: return QStringLiteral("viewfinder");
    case CaptureMode::screen: return QStringLiteral("display");
    case CaptureMode::scrolling: return QStringLiteral("arrow.up.and.down.text.horizontal");
    case CaptureMode::grabText: return QStringLiteral("text.viewfinder");
    }
    return {};
}

Preset PresetEditor::finished(Preset preset, const QSet<int>& taken) {
    preset.name = trimmedBlanks(preset.name);
    if (preset.name.isEmpty()) preset.name = modeLabel(preset.mode);
    if (taken.contains(preset.key)) preset.key = 0;
    return preset;
}

void PresetEditor::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The sheet's height follows its rows as they show and hide; its width is
    // the form's, which is fixed (the layout sizes the sheet by its content).
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setSpacing(0);
    auto* form = new QWidget(this);
    form->setFixedWidth(420);
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(20, 20, 20, 8);
    formLayout->setSpacing(18);
    outer->addWidget(form);

    // What and when.
    auto* basics = new Section(QString(), form);
    name_ = new QLineEdit(preset_.name);
    name_->setObjectName(QStringLiteral("presetName"));
    name_->setMinimumWidth(220);
    name_->setFont(bodyFont());
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { preset_.name = text; });
    basics->addRow(row(QStringLiteral("Name"), name_));
    mode_ = new QComboBox();
    mode_->setObjectName(QStringLiteral("presetMode"));
    mode_->setFont(bodyFont());
    for (CaptureMode m : CaptureModes::allCases())
        mode_->addItem(symbolIcon(modeSymbol(m), 16, secondaryText(palette())), modeLabel(m), int(m));
    connect(mode_, &QComboBox::activated, this, [this](int index) {
        preset_.mode = CaptureMode(mode_->itemData(index).toInt());
        sync();
    });
    basics->addRow(row(QStringLiteral("Capture"), mode_));
    delay_ = new Stepper(0, 30, [](int d) {
        return d == 0 ? QStringLiteral("No delay") : QStringLiteral("Delay: %1 s").arg(d);
    });
    delay_->setObjectName(QStringLiteral("presetDelay"));
    connect(delay_, &Stepper::valueChanged, this, [this](int d) { preset_.delay = d; });
    basics->addRow(delay_);
    formLayout->addWidget(basics);

    // What happens with the picture.
    afterwards_ = new Section(QStringLiteral("Afterwards"), form);
    afterwards_->setObjectName(QStringLiteral("presetAfterwards"));
    auto flag = [this](const QString& text, bool Preset::*field) {
        auto* s = new Switch(text);
        connect(s, &Switch::toggled, this, [this, field](bool on) { preset_.*field = on; });
        afterwards_->addRow(s);
        return s;
    };
    openEditor_ = flag(QStringLiteral("Open it in the editor"), &Preset::openEditor);
    copy_ = flag(QStringLiteral("Copy it to the clipboard"), &Preset::copy);
    border_ = flag(QStringLiteral("Add a border"), &Preset::border);
    shadow_ = flag(QStringLiteral("Add a drop shadow"), &Preset::shadow);
    redact_ = flag(QStringLiteral("Hide private details (Smart Redact)"), &Preset::redact);
    saveCopy_ = new Switch(QStringLiteral("Also save a copy to a folder"));
    saveCopy_->setObjectName(QStringLiteral("presetSaveCopy"));
    connect(saveCopy_, &Switch::clicked, this, [this](bool on) {
        if (on)
            chooseFolder();
        else
            preset_.saveFolder.clear();
        sync();
    });
    afterwards_->addRow(saveCopy_);
    folder_ = linkButton(QString());
    folder_->setObjectName(QStringLiteral("presetFolder"));
    connect(folder_, &QPushButton::clicked, this, [this] {
        chooseFolder();
        sync();
    });
    folderRow_ = row(QStringLiteral("Folder"), folder_);
    afterwards_->addRow(folderRow_);
    auto* formats = new QWidget();
    auto* formatsLayout = new QHBoxLayout(formats);
    formatsLayout->setContentsMargins(0, 0, 0, 0);
    formatsLayout->setSpacing(0);
    auto* group = new QButtonGroup(formats);
    const QString segment = QStringLiteral(
        "QPushButton { padding: 3px 14px; border: 1px solid palette(mid); background: palette(button); %1 }"
        "QPushButton:checked { background: palette(highlight); color: palette(highlighted-text);"
        " border-color: palette(highlight); }");
    auto addFormat = [&](const QString& title, const QString& value, const QString& corners) {
        auto* b = new QPushButton(title, formats);
        b->setCheckable(true);
        b->setFont(bodyFont());
        b->setStyleSheet(segment.arg(corners));
        b->setProperty("format", value);
        group->addButton(b);
        formatsLayout->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, value] { preset_.saveFormat = value; });
        return b;
    };
    png_ = addFormat(QStringLiteral("PNG"), QStringLiteral("png"),
                     QStringLiteral("border-top-left-radius: 5px; border-bottom-left-radius: 5px;"));
    jpeg_ = addFormat(QStringLiteral("JPEG"), QStringLiteral("jpg"),
                      QStringLiteral("border-top-right-radius: 5px; border-bottom-right-radius: 5px; border-left: none;"));
    png_->setObjectName(QStringLiteral("presetPng"));
    jpeg_->setObjectName(QStringLiteral("presetJpeg"));
    formatRow_ = row(QStringLiteral("Format"), formats);
    afterwards_->addRow(formatRow_);
    formLayout->addWidget(afterwards_);

    // Its shortcut.
    auto* keys = new Section(QString(), form);
    key_ = new QComboBox();
    key_->setObjectName(QStringLiteral("presetKey"));
    key_->setFont(bodyFont());
    key_->addItem(QStringLiteral("None"), 0);
    for (int n = 1; n <= 9; ++n)
        key_->addItem(KeyCombo::modifierNames(KeyCombo::control | KeyCombo::shift) + QString::number(n) + (taken_.contains(n) ? QStringLiteral(" (in use)") : QString()),
                      n);
    connect(key_, &QComboBox::activated, this, [this](int index) { preset_.key = key_->itemData(index).toInt(); });
    keys->addRow(row(QStringLiteral("Shortcut"), key_));
    formLayout->addWidget(keys);
    formLayout->addStretch(1);

    // Cancel and Save.
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(20, 12, 20, 20);
    bar->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("presetCancel"));
    cancel->setAutoDefault(false);
    auto* save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("presetSave"));
    save->setDefault(true);
    cancel->setMinimumWidth(84);
    save->setMinimumWidth(84);
    connect(cancel, &QPushButton::clicked, this, &PresetEditor::cancel);
    connect(save, &QPushButton::clicked, this, &PresetEditor::save);
    bar->addWidget(cancel);
    bar->addWidget(save);
    outer->addLayout(bar);
}

void PresetEditor::sync() {
    if (name_->text() != preset_.name) name_->setText(preset_.name);
    mode_->setCurrentIndex(mode_->findData(int(preset_.mode)));
    delay_->setValue(preset_.delay);
    afterwards_->setVisible(preset_.mode != CaptureMode::grabText);
    const std::pair<Switch*, bool> flags[] = {{openEditor_, preset_.openEditor}, {copy_, preset_.copy},
                                              {border_, preset_.border},         {shadow_, preset_.shadow},
                                              {redact_, preset_.redact},         {saveCopy_, !preset_.saveFolder.isEmpty()}};
    for (auto [s, on] : flags) {
        const QSignalBlocker block(s);
        s->setChecked(on);
    }
    const bool hasFolder = !preset_.saveFolder.isEmpty();
    const QString shown = tildePath(preset_.saveFolder, QDir::homePath());
    folder_->setText(buttonTitle(folder_->fontMetrics().elidedText(shown, Qt::ElideMiddle, 250)));
    folder_->setToolTip(shown);
    afterwards_->setRowVisible(folderRow_, hasFolder);
    afterwards_->setRowVisible(formatRow_, hasFolder);
    png_->setChecked(preset_.saveFormat != QLatin1String("jpg"));
    jpeg_->setChecked(preset_.saveFormat == QLatin1String("jpg"));
    key_->setCurrentIndex(std::max(0, key_->findData(preset_.key)));
    adjustSize();
}

void PresetEditor::chooseFolder() {
    const QString message = QStringLiteral("Captures made with \"") + preset_.name + QStringLiteral("\" will also be saved here.");
    const std::optional<QString> folder = chooseFolder_ ? chooseFolder_(message) : askForFolder(this, message);
    if (folder && !folder->isEmpty()) preset_.saveFolder = *folder;
}

void PresetEditor::save() { finish(finished(preset_, taken_)); }

void PresetEditor::cancel() { finish(std::nullopt); }

void PresetEditor::done(int result) {
    // Escape, the window's close button and a plain reject end as Cancel.
    if (!closed_) {
        closed_ = true;
        if (close_) close_(result == QDialog::Accepted ? std::optional<Preset>(finished(preset_, taken_)) : std::nullopt);
    }
    QDialog::done(result);
}

void PresetEditor::finish(std::optional<Preset> result) {
    if (closed_) return;
    closed_ = true;
    if (close_) close_(result);
    QDialog::done(result ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace pictova
