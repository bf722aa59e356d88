/*
 * Shows the document's description and starts the writing of a new one. The text itself is never
 * kept here: sync() reads it from the document, and runs after a document change, at the start of
 * a request and when the answer comes. The section's own state is whether a request is under way
 * and whether the last answer came from the model.
 */
#include "assistant/DescribeSection.h"

#include "assistant/PanelLook.h"
#include "editing/AssistantRequests.h"
#include "core/Clipboard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace pictova {

namespace {

// The description on a faint rounded box, selectable.
class DescriptionBox : public QLabel {
public:
    explicit DescriptionBox(QWidget* parent) : QLabel(parent) {
        // Without this QLabel guesses the format, and a description containing tags could be shown
        // as rich text.
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setFont(PanelLook::bodyFont());
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setContentsMargins(10, 10, 10, 10);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setCursor(Qt::IBeamCursor);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // The inner block ends this painter before QLabel paints: a widget may have just one
            // active painter at a time. The box is drawn first so that the text lies on top of it.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QColor fill = palette().color(QPalette::WindowText);
            fill.setAlphaF(0.05f);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        QLabel::paintEvent(event);
    }
};

}  // namespace

DescribeSection::DescribeSection(EditorModel& model, const AIEngine& engine, QWidget* parent)
    : QWidget(parent), model_(&model), engine_(engine) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    column->addWidget(PanelLook::secondaryLabel(introText(), PanelLook::calloutFont(), this));

    description_ = new DescriptionBox(this);
    column->addWidget(description_);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    copy_ = PanelLook::plainButton(QStringLiteral("Copy"), QStringLiteral("doc.on.doc"), this);
    row->addWidget(copy_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    busy_ = new PanelLook::BusyIndicator(this);
    row->addWidget(busy_, 0, Qt::AlignVCenter);
    describe_ = PanelLook::actionButton(QStringLiteral("Describe"), this);
    row->addWidget(describe_, 0, Qt::AlignVCenter);
    column->addLayout(row);

    note_ = PanelLook::secondaryLabel(noteText(), PanelLook::captionFont(), this);
    column->addWidget(note_);

    connect(copy_, &QPushButton::clicked, this, &DescribeSection::copy);
    connect(describe_, &QPushButton::clicked, this, &DescribeSection::describe);
    // Keeps the box right when the description changes by another route, such as an undo that
    // changes the document.
    connect(&model, &EditorModel::docChanged, this, &DescribeSection::sync);
    sync();
}

QString DescribeSection::introText() {
    return QStringLiteral(
        "A short description of the picture for screen readers, docs and search. It's saved with the capture.");
}

QString DescribeSection::noteText() {
    return QStringLiteral(
        "Written from the text in the picture. With the on-device model, descriptions read more naturally.");
}

void DescribeSection::describe() {
    // One request at a time: a second press while one is under way does nothing. working_ is set
    // before the request goes out, so an answer that comes at once still clears it last.
    if (working_ || !model_) return;
    working_ = true;
    sync();
    QPointer<DescribeSection> self(this);
    model_->requests().describe([self](AssistantRequests::Description answer) {
        // The section may have closed meanwhile; the description is stored in any case.
        if (!self) return;
        // Both flags must be set before sync(), which reads them to decide on the note and the
        // button.
        self->usedAI_ = answer.usedAI;
        self->working_ = false;
        self->sync();
    });
}

void DescribeSection::copy() {
    if (!model_) return;
    Clipboard::copyText(model_->doc().altText.value_or(QString()));
    model_->tell(QStringLiteral("Description copied"), QStringLiteral("text.quote"), 1.4);
}

void DescribeSection::sync() {
    // A model that is gone counts as having no description, which hides the box and the Copy
    // button. A description that is present but empty still counts as one.
    const std::optional<QString> text = model_ ? model_->doc().altText : std::nullopt;
    const bool has = text.has_value();
    description_->setText(text.value_or(QString()));
    description_->setVisible(has);
    copy_->setVisible(has);
    busy_->setVisible(working_);
    describe_->setText(has ? QStringLiteral("Describe Again") : QStringLiteral("Describe"));
    PanelLook::setEnabled(describe_, !working_, this);
    // The note appears for a finished description when the last answer here did not come from the
    // model and the engine is off. usedAI_ starts as false in a new section, so for a description
    // written earlier the engine's state alone decides.
    note_->setVisible(has && !working_ && !usedAI_ && !engine_.isOn());
}

}  // namespace pictova
