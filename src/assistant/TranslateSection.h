#pragma once
// The Translate tab of the assistant panel: translates the texts of the
// document's text marks (labels, callouts and titles) into one chosen
// language and writes them back as one undo step "Translate". It runs only
// with a translation service (Translator); without one the panel shows a
// notice in its place.

#include "assistant/Translator.h"
#include "editing/EditorModel.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace pictova {

namespace PanelLook {
class BusyIndicator;
}

class TranslateSection : public QWidget {
    Q_OBJECT

public:
    struct Language {
        QString code;  // "es"
        QString name;  // "Spanish", shown as it stands
    };
    // The languages of the picker, in order; the first is chosen at first.
    static const QList<Language>& languages();

    // "Translate 3 Labels", "Translate 1 Label", "No labels to translate".
    static QString buttonTitle(int labels);
    // The message after a translation that changed `translated` marks.
    static QString statusText(int translated);
    // A mark's id as the service gets it: 36 characters, upper-case
    // hexadecimal digits with hyphens.
    static QString clientIdentifier(const QUuid& id);
    // The translations by mark id: responses without a readable id are
    // skipped; a later response for an id replaces an earlier one.
    static QHash<QUuid, QString> translationsById(const QList<Translator::Response>& responses);
    // Writes the translations into the marks with those ids as one undo step
    // "Translate", and gives how many marks changed; no step when none did.
    static int apply(EditorModel& model, const QHash<QUuid, QString>& translations);

    TranslateSection(EditorModel& model, std::shared_ptr<Translator> translator, QWidget* parent = nullptr);

    QString target() const;
    void setTarget(const QString& code);
    bool working() const { return working_; }
    const std::optional<QString>& status() const { return status_; }

    // Translates the present texts of the text marks into the chosen language.
    void translate();

    QComboBox* languagePicker() const { return picker_; }
    QPushButton* translateButton() const { return button_; }
    QLabel* statusLabel() const { return statusLabel_; }
    PanelLook::BusyIndicator* busyIndicator() const { return busy_; }

    void sync();

private:
    void finish(const Translator::Outcome& outcome);

    QPointer<EditorModel> model_;
    std::shared_ptr<Translator> translator_;
    bool working_ = false;
    std::optional<QString> status_;

    QComboBox* picker_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    PanelLook::BusyIndicator* busy_ = nullptr;
    QPushButton* button_ = nullptr;
};

}  // namespace pictova
