/*
 * Lays out the sheet and turns the chosen template into a new document. The capture ids are fixed
 * at construction, so which cards fit never changes; only `choice_` does. A tap on a card goes to
 * choose(), and sync() then brings cards, title field and Create button in line with the new
 * choice. create() hands everything to the builder, announces the new document and closes the
 * sheet.
 */
#include "library/TemplatePicker.h"

#include "core/TemplateBuilder.h"
#include "library/TemplateCard.h"
#include "platform/Fonts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pictova {

namespace {
constexpr int kMost = 24;
constexpr int kColumnMinimum = 150;
constexpr int kCardGap = 10;
constexpr int kInset = 20;
}  // namespace

TemplatePicker::TemplatePicker(Library& library, const QList<QUuid>& ids, std::function<void()> close,
                               QWidget* parent)
    : QWidget(parent), library_(library), ids_(ids), close_(std::move(close)) {
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(14);

    auto* heading = new QLabel(QStringLiteral("New from template"), this);
    heading->setFont(Fonts::ui(20, QFont::DemiBold));
    column->addWidget(heading);

    auto* count = new QLabel(countText(int(ids_.size())), this);
    count->setFont(Fonts::ui(13));
    QPalette secondary = count->palette();
    QColor muted = secondary.color(QPalette::WindowText);
    muted.setAlphaF(0.55);
    secondary.setColor(QPalette::WindowText, muted);
    count->setPalette(secondary);
    column->addWidget(count);

    // As many columns of at least 150 as the width holds.
    const int inner = kWidth - 2 * kInset;
    // n columns have n - 1 gaps, so one gap is added to the width before dividing: (520 + 10) /
    // (150 + 10) gives 3. Three need 470 of the 520, four would need 630.
    const int columns = std::max(1, (inner + kCardGap) / (kColumnMinimum + kCardGap));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(kCardGap);
    grid->setVerticalSpacing(kCardGap);
    int i = 0;
    for (Template t : Templates::allCases()) {
        auto* card = new TemplateCard(t, this);
        connect(card, &TemplateCard::tapped, this, &TemplatePicker::choose);
        cards_.append(card);
        // Fills row by row: with 3 columns the card at index 4 lands in row 1, column 1.
        grid->addWidget(card, i / columns, i % columns);
        ++i;
    }
    // Equal stretch shares the spare width evenly, so cards in different rows line up.
    for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
    column->addLayout(grid);

    titleField_ = new QLineEdit(this);
    titleField_->setPlaceholderText(QStringLiteral("Guide title"));
    titleField_->setFont(Fonts::ui(13));
    titleField_->setMinimumHeight(28);
    column->addWidget(titleField_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    create_ = new QPushButton(QStringLiteral("Create"), this);
    create_->setDefault(true);
    for (QPushButton* b : {cancel_, create_}) {
        b->setMinimumWidth(88);
        b->setAutoDefault(false);
    }
    create_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(create_);
    column->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &TemplatePicker::cancel);
    connect(create_, &QPushButton::clicked, this, &TemplatePicker::create);
    // Gives the cards their first real state; until then each one counts as valid and has no line.
    sync();
}

int TemplatePicker::fewest(Template t) { return t == Template::beforeAfter ? 2 : 1; }
// Before/after thus takes exactly two captures, every other template 1 to 24.
int TemplatePicker::most(Template t) { return t == Template::beforeAfter ? 2 : kMost; }
bool TemplatePicker::accepts(Template t, int n) { return n >= fewest(t) && n <= most(t); }

QString TemplatePicker::symbol(Template t) {
    switch (t) {
    case Template::sideBySide: return QStringLiteral("rectangle.split.2x1");
    case Template::stacked: return QStringLiteral("rectangle.split.1x2");
    case Template::grid: return QStringLiteral("square.grid.2x2");
    case Template::stepGuide: return QStringLiteral("list.number");
    case Template::beforeAfter: return QStringLiteral("arrow.left.arrow.right.square");
    }
    // Reached only by a value outside the listed cases.
    return {};
}

QString TemplatePicker::description(Template t) {
    switch (t) {
    case Template::sideBySide: return QStringLiteral("Pictures in one row");
    case Template::stacked: return QStringLiteral("Pictures in one column");
    case Template::grid: return QStringLiteral("Rows of two or three");
    case Template::stepGuide: return QStringLiteral("Title, numbered steps and a caption for each");
    case Template::beforeAfter: return QStringLiteral("Two pictures, labeled");
    }
    return {};
}

QString TemplatePicker::line(Template t, int n) {
    if (accepts(t, n)) return description(t);
    // Before/after has a single valid count, so too many captures also read as "Needs 2 captures".
    // Any other template given 25 reads "Takes at most 24 captures".
    if (n < fewest(t) || t == Template::beforeAfter)
        return QStringLiteral("Needs ") + QString::number(fewest(t)) + QStringLiteral(" captures");
    return QStringLiteral("Takes at most ") + QString::number(most(t)) + QStringLiteral(" captures");
}

QString TemplatePicker::countText(int n) {
    return QString::number(n) + QStringLiteral(" capture") + (n == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" selected");
}

void TemplatePicker::choose(Template t) {
    // The count is checked here as well as in the card, since choose() can be called directly.
    // Choosing the current template again changes nothing.
    if (!accepts(t, int(ids_.size())) || t == choice_) return;
    choice_ = t;
    sync();
}

QString TemplatePicker::title() const { return titleField_->text(); }

TemplateCard* TemplatePicker::card(Template t) const {
    for (TemplateCard* c : cards_)
        if (c->layout() == t) return c;
    return nullptr;
}

// Must run after each change of `choice_`, as nothing else updates the widgets.
void TemplatePicker::sync() {
    const int n = int(ids_.size());
    for (TemplateCard* c : cards_) c->setState(accepts(c->layout(), n), c->layout() == choice_, line(c->layout(), n));
    titleField_->setVisible(choice_ == Template::stepGuide);
    // The initial choice is never checked against the count, so this is what blocks it: with no
    // captures, or with 25, Create starts out disabled.
    create_->setEnabled(accepts(choice_, n));
    // Comes last because showing or hiding the title field changes the height needed; the width is
    // fixed.
    adjustSize();
}

void TemplatePicker::create() {
    // Return calls this directly, past the button, so the disabled state has to be checked here
    // too.
    if (!create_->isEnabled()) return;
    // The title goes as typed; only the step guide uses it.
    if (const std::optional<QUuid> id = TemplateBuilder::build(library_, choice_, ids_, title())) Q_EMIT templateMade(*id);
    // The sheet closes even when the builder returned no id. This comes after the signal and
    // touches no member afterwards, since closing may end the picker's life.
    if (close_) close_();
}

void TemplatePicker::cancel() {
    if (close_) close_();
}

// Gets the keys that the focused child leaves unhandled. Return is accepted even when create()
// does nothing, which keeps it from travelling on to the parent.
void TemplatePicker::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        create();
        e->accept();
        return;
    case Qt::Key_Escape:
        cancel();
        e->accept();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

}  // namespace pictova
