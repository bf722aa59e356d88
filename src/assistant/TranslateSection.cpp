/*
 * Sends the texts of the document's marks to a translator and writes the answers back. translate()
 * collects the marks and starts the request, finish() takes the outcome and applies it, and sync()
 * brings the controls in line with the model, working_ and status_. Texts travel with their mark's
 * id, so answers are matched by id and not by position. After a change of working_ or status_,
 * sync() must be called, or the controls show the old state.
 */
#include "assistant/TranslateSection.h"

#include "assistant/PanelLook.h"
#include "editing/AssistantRequests.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pictova {

const QList<TranslateSection::Language>& TranslateSection::languages() {
    static const QList<Language> list{
        {QStringLiteral("es"), QStringLiteral("Spanish")},
        {QStringLiteral("fr"), QStringLiteral("French")},
        {QStringLiteral("de"), QStringLiteral("German")},
        {QStringLiteral("pt-BR"), QStringLiteral("Portuguese (Brazil)")},
        {QStringLiteral("it"), QStringLiteral("Italian")},
        {QStringLiteral("nl"), QStringLiteral("Dutch")},
        {QStringLiteral("ja"), QStringLiteral("Japanese")},
        {QStringLiteral("ko"), QStringLiteral("Korean")},
        {QStringLiteral("zh-Hans"), QStringLiteral("Chinese (Simplified)")},
        {QStringLiteral("ar"), QStringLiteral("Arabic")},
        {QStringLiteral("hi"), QStringLiteral("Hindi")},
        {QStringLiteral("en"), QStringLiteral("English")},
    };
    return list;
}

QString TranslateSection::buttonTitle(int labels) {
    if (labels == 0) return QStringLiteral("No labels to translate");
    return QStringLiteral("Translate ") + QString::number(labels) +
           (labels == 1 ? QStringLiteral(" Label") : QStringLiteral(" Labels"));
}

QString TranslateSection::statusText(int translated) {
    // Nothing changed, so there is nothing to undo.
    if (translated == 0) return QStringLiteral("Translated 0.");
    return QStringLiteral("Translated ") + QString::number(translated) + QStringLiteral(". Ctrl+Z to undo.");
}

QString TranslateSection::clientIdentifier(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QHash<QUuid, QString> TranslateSection::translationsById(const QList<Translator::Response>& responses) {
    QHash<QUuid, QString> map;
    for (const Translator::Response& response : responses) {
        // The id is optional and must be tested before it is read. Text that isn't a UUID parses
        // to the null id, which the next test drops, so it can't become a key in the map.
        if (!response.clientIdentifier) continue;
        const QUuid id = QUuid::fromString(*response.clientIdentifier);
        if (id.isNull()) continue;
        map.insert(id, response.targetText);
    }
    return map;
}

int TranslateSection::apply(EditorModel& model, const QHash<QUuid, QString>& translations) {
    return model.applyTranslations(translations);
}

TranslateSection::TranslateSection(EditorModel& model, std::shared_ptr<Translator> translator, QWidget* parent)
    : QWidget(parent), model_(&model), translator_(std::move(translator)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    column->addWidget(PanelLook::secondaryLabel(
        QStringLiteral("Translates the labels, captions and titles you added. Runs on this computer."),
        PanelLook::calloutFont(), this));

    auto* pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(8);
    auto* into = new QLabel(QStringLiteral("Into"), this);
    into->setFont(PanelLook::bodyFont());
    picker_ = new QComboBox(this);
    picker_->setFont(PanelLook::bodyFont());
    // The name is what the picker shows; the code is kept as the item's data, where target() and
    // setTarget() look for it.
    for (const Language& language : languages()) picker_->addItem(language.name, language.code);
    into->setBuddy(picker_);
    pickerRow->addWidget(into);
    pickerRow->addWidget(picker_, 1);
    column->addLayout(pickerRow);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    statusLabel_ = PanelLook::secondaryLabel(QString(), PanelLook::captionFont(), this);
    statusLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(statusLabel_, 1);
    // Takes up the free width while the status label is hidden, so the indicator and the button
    // stay at the right edge.
    row->addStretch(0);
    busy_ = new PanelLook::BusyIndicator(this);
    row->addWidget(busy_, 0, Qt::AlignVCenter);
    button_ = PanelLook::actionButton(buttonTitle(0), this);
    row->addWidget(button_, 0, Qt::AlignVCenter);
    column->addLayout(row);

    // Connected after the controls are made, because sync() uses the label, the indicator and the
    // button without testing them. The call at the end replaces the title for 0 labels with the
    // real count.
    connect(button_, &QPushButton::clicked, this, &TranslateSection::translate);
    connect(&model, &EditorModel::docChanged, this, &TranslateSection::sync);
    sync();
}

QString TranslateSection::target() const { return picker_->currentData().toString(); }

void TranslateSection::setTarget(const QString& code) {
    const int index = picker_->findData(code);
    // findData() gives -1 for an unknown code; the present choice then stays.
    if (index >= 0) picker_->setCurrentIndex(index);
}

void TranslateSection::translate() {
    // working_ allows one request at a time, also when translate() is called directly and not
    // through the button. The model is held by a QPointer, so it reads as null once it has been
    // destroyed.
    if (working_ || !model_ || !translator_) return;
    const QList<AssistantRequests::TranslatableMark> marks = model_->requests().translatableMarks();
    if (marks.isEmpty()) return;
    // Both are set before the sync() so that it disables the button, shows the indicator and hides
    // the message of the previous run while the request is under way.
    working_ = true;
    status_.reset();
    sync();
    QList<Translator::Request> requests;
    requests.reserve(marks.size());
    for (const AssistantRequests::TranslatableMark& mark : marks) requests.append({mark.text, clientIdentifier(mark.id)});
    // A translation that comes back after the section has gone is dropped.
    QPointer<TranslateSection> self(this);
    translator_->translate(requests, target(), this, [self](Translator::Outcome outcome) {
        if (self) self->finish(outcome);
    });
}

void TranslateSection::finish(const Translator::Outcome& outcome) {
    // A string in the outcome is an error and a list is a success. With an error the model isn't
    // touched.
    if (const QString* error = std::get_if<QString>(&outcome)) {
        status_ = QStringLiteral("Couldn't translate: ") + *error;
    } else {
        // If the model was destroyed in the meantime, nothing is applied and the status reports 0.
        const int translated = model_ ? apply(*model_, translationsById(std::get<QList<Translator::Response>>(outcome))) : 0;
        status_ = statusText(translated);
    }
    // Cleared on both paths; otherwise the button would stay disabled after an error. Applying can
    // itself trigger sync() through docChanged while working_ is still set, so the last call is
    // needed.
    working_ = false;
    sync();
}

void TranslateSection::sync() {
    const int labels = model_ ? int(model_->requests().translatableMarks().size()) : 0;
    statusLabel_->setText(status_.value_or(QString()));
    // status_ outlives later document changes, so the message stays until the next translation
    // starts.
    statusLabel_->setVisible(status_.has_value());
    // Visibility also starts and stops the indicator's timer.
    busy_->setVisible(working_);
    button_->setText(buttonTitle(labels));
    // Pressing the button disables it while it may have the focus, so the section itself takes the
    // focus over. Without a translator the button stays disabled, however many labels there are.
    PanelLook::setEnabled(button_, labels > 0 && !working_ && translator_, this);
}

}  // namespace pictova
