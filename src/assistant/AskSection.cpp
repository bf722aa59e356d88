/*
 * Takes a request from a text field, hands it to the editing model's assistant requests and shows
 * the outcome as one line of text. Return in the field and the button both lead to run(), while
 * the example chips just extend the request. What is shown follows from working_, result_ and the
 * field's text, so sync() must run after a change to any of them; an edit in the field triggers it
 * by signal.
 */
#include "assistant/AskSection.h"

#include "assistant/FlowRow.h"
#include "assistant/PanelLook.h"
#include "assistant/RequestField.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pictova {

namespace {

bool isSpaceOrTab(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

}  // namespace

AskSection::AskSection(EditorModel& model, const QString& request, QWidget* parent)
    : QWidget(parent), model_(&model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    column->addWidget(PanelLook::secondaryLabel(
        QStringLiteral("Say what to mark, and Pictova finds it in the picture."), PanelLook::calloutFont(), this));

    field_ = new RequestField(this);
    field_->setPlaceholderText(QStringLiteral("e.g. blur the emails and point to Export"));
    field_->setPlainText(request);
    field_->moveCursor(QTextCursor::End);
    column->addWidget(field_);

    auto* chipRow = new FlowRow<QString>(
        examples(),
        [this](const QString& example) {
            QPushButton* chip = PanelLook::chipButton(example);
            // The example is captured by value, because the connection outlives the call that
            // builds the chip.
            connect(chip, &QPushButton::clicked, this, [this, example] { addExample(example); });
            chips_.append(chip);
            return chip;
        },
        this);
    column->addWidget(chipRow);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    resultLabel_ = PanelLook::secondaryLabel(QString(), PanelLook::captionFont(), this);
    resultLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(resultLabel_, 1);
    row->addStretch(0);
    busy_ = new PanelLook::BusyIndicator(this);
    row->addWidget(busy_, 0, Qt::AlignVCenter);
    markIt_ = PanelLook::actionButton(QStringLiteral("Mark It"), this);
    row->addWidget(markIt_, 0, Qt::AlignVCenter);
    column->addLayout(row);

    connect(field_, &RequestField::submitted, this, &AskSection::run);
    connect(field_, &QPlainTextEdit::textChanged, this, &AskSection::sync);
    connect(markIt_, &QPushButton::clicked, this, &AskSection::run);
    setFocusProxy(field_);
    // The starting text was set before textChanged was connected, so the first state has to be
    // worked out here.
    sync();
}

const QStringList& AskSection::examples() {
    static const QStringList list{QStringLiteral("Blur the emails"), QString::fromUtf8("Point to \u201CExport\u201D"),
                                  QStringLiteral("Highlight the total"), QStringLiteral("Box the search field")};
    return list;
}

// The comma begins a new clause for the rule-based parser. "Blur the emails" followed by the chip
// "Box the search field" gives "Blur the emails, box the search field".
QString AskSection::withExample(const QString& request, const QString& example) {
    if (request.isEmpty()) return example;
    return request + QStringLiteral(", ") + example.toLower();
}

QString AskSection::resultText(const AssistantRequests::AskResult& result) {
    if (result.added == 0)
        return QStringLiteral("Nothing in the picture matched. Try the words as they appear, in quotes.");
    // One mark from the model reads "Added 1 mark with the on-device model. Ctrl+Z to undo.";
    // three by rule read "Added 3 marks. Ctrl+Z to undo."
    QString text = QStringLiteral("Added ") + QString::number(result.added) + QStringLiteral(" mark");
    if (result.added != 1) text += QLatin1Char('s');
    if (result.usedAI) text += QStringLiteral(" with the on-device model");
    return text + QStringLiteral(". Ctrl+Z to undo.");
}

QString AskSection::trimmedRequest(const QString& request) {
    qsizetype from = 0, to = request.size();
    while (from < to && isSpaceOrTab(request.at(from))) ++from;
    while (to > from && isSpaceOrTab(request.at(to - 1))) --to;
    return request.mid(from, to - from);
}

QString AskSection::request() const { return field_->toPlainText(); }

void AskSection::setRequest(const QString& request) {
    field_->setPlainText(request);
    field_->moveCursor(QTextCursor::End);
}

void AskSection::addExample(const QString& example) {
    setRequest(withExample(request(), example));
    field_->setFocus(Qt::OtherFocusReason);
}

void AskSection::run() {
    const QString request = trimmedRequest(this->request());
    // A disabled button is not enough of a guard: the field's submitted signal comes here as well.
    // model_ becomes null once the editing model is destroyed.
    if (request.isEmpty() || working_ || !model_) return;
    // Set and shown before asking, so that an answer arriving at once still leaves working_ false
    // at the end. The old message goes at the same time and does not stand beside the busy
    // indicator.
    working_ = true;
    result_.reset();
    sync();
    // The guarded pointer turns null when the section is deleted, which lets the late answer tell
    // that there is nothing left to update.
    QPointer<AskSection> self(this);
    model_->requests().ask(request, [self](AssistantRequests::AskResult answer) {
        // The section may have closed meanwhile; the marks are in any case.
        if (!self) return;
        self->working_ = false;
        self->result_ = resultText(answer);
        self->sync();
    });
}

void AskSection::sync() {
    resultLabel_->setText(result_.value_or(QString()));
    resultLabel_->setVisible(result_.has_value());
    busy_->setVisible(working_);
    // Uses the same blank test as run(), so the button is enabled just when a press would start
    // something.
    PanelLook::setEnabled(markIt_, !working_ && !trimmedRequest(request()).isEmpty(), field_);
}

}  // namespace pictova
