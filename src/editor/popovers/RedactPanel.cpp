/*
 * Shows the state of a redaction review and passes the user's choices back to it. The panel holds
 * no findings: a click calls the review, the review's signals run sync, and sync sets rows, ticks
 * and the button title from what the review then reports. The rows of the list are built anew only
 * when the ids of the findings change. The button opens the popover and starts the scan, and ends
 * the review once the popover is no longer shown, so marks must be applied before closing.
 */
#include "editor/popovers/RedactPanel.h"

#include "editing/RedactionReview.h"
#include "editor/controls/Segmented.h"
#include "platform/Symbols.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace pictova {

namespace {

// 308 pixels. A finding's text gets what is left after the indent and 40 more pixels for the tick
// box and margins: 308 - 18 - 40 = 250.
constexpr int kWidth = 340 - 32;
constexpr int kIndent = 18;

// Asks for the symbol at device ratios 1 and 2, so that the icon has a sharp picture for ordinary
// and for dense screens. A ratio that gives no image is skipped; if neither gives one, the icon
// stays empty.
QIcon symbolIcon(const QString& name, const QColor& colour) {
    QIcon icon;
    for (double ratio : {1.0, 2.0}) {
        QImage img = Symbols::image(name, 16, QFont::DemiBold, colour, QColor(), ratio);
        if (!img.isNull()) icon.addPixmap(QPixmap::fromImage(img));
    }
    return icon;
}

}  // namespace

QString RedactPanel::redactTitle(const std::optional<QList<Redactor::Finding>>& findings) {
    // No findings at all and findings with none ticked both count as 0 and give the plain title.
    // With five findings of which three are ticked, the result is "Redact 3".
    const qsizetype n = findings ? std::count_if(findings->begin(), findings->end(),
                                                 [](const Redactor::Finding& f) { return f.include; })
                                 : 0;
    return n >= 1 ? QStringLiteral("Redact %1").arg(n) : QStringLiteral("Redact");
}

RedactPanel::RedactPanel(RedactionReview& review, std::function<void()> close, QWidget* parent)
    : QWidget(parent), review_(review), close_(std::move(close)) {
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(headlineLabel(QStringLiteral("Smart Redact"), this));

    // The scanning row, the nothing-found row and the list share one column. All are created here
    // once, and sync decides which of them is visible.
    scanning_ = new QWidget(this);
    scanning_->setMinimumHeight(80);
    auto* scanLine = new QHBoxLayout(scanning_);
    scanLine->setSpacing(8);
    scanLine->addStretch(1);
    scanLine->addWidget(new Spinner(scanning_));
    scanLine->addWidget(new QLabel(QStringLiteral("Reading the picture…"), scanning_));
    scanLine->addStretch(1);
    column->addWidget(scanning_);

    nothing_ = new QWidget(this);
    nothing_->setMinimumHeight(60);
    auto* nothingLine = new QHBoxLayout(nothing_);
    nothingLine->setSpacing(6);
    nothingLine->addStretch(1);
    auto* shield = new QLabel(nothing_);
    shield->setPixmap(symbolIcon(QStringLiteral("checkmark.shield"), primaryColor(this, 0.6)).pixmap(16, 16));
    nothingLine->addWidget(shield);
    nothingLine->addWidget(noteLabel(QStringLiteral("Nothing private found."), nothing_));
    nothingLine->addStretch(1);
    column->addWidget(nothing_);

    list_ = new QScrollArea(this);
    list_->setWidgetResizable(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setMaximumHeight(300);
    list_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    column->addWidget(list_);

    hideWithRow_ = new QWidget(this);
    auto* hideLine = new QHBoxLayout(hideWithRow_);
    hideLine->setContentsMargins(0, 0, 0, 0);
    hideLine->addWidget(new QLabel(QStringLiteral("Hide with"), hideWithRow_));
    hideWith_ = new Segmented(hideWithRow_);
    hideWith_->addSegment(QStringLiteral("Blur"));
    hideWith_->addSegment(QStringLiteral("Black box"));
    // The index follows the order of the addSegment calls: 0 is blur, 1 is the black box. sync
    // maps the same way in the other direction, so both change if a segment is added or moved.
    connect(hideWith_, &Segmented::chosen, this, [this](int i) { review_.setSolid(i == 1); });
    hideLine->addWidget(hideWith_, 1);
    column->addWidget(hideWithRow_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] { close_(); });
    redact_ = new QPushButton(QStringLiteral("Redact"), this);
    redact_->setDefault(true);
    // apply must come before close_: closing the popover makes RedactButton end the review, which
    // drops the findings that apply works on.
    connect(redact_, &QPushButton::clicked, this, [this] {
        review_.apply();
        close_();
    });
    buttons->addWidget(cancel_);
    buttons->addWidget(redact_);
    column->addLayout(buttons);

    // One slot serves the three signals, since each of them can change several parts of the panel,
    // such as the list and the button title together.
    connect(&review_, &RedactionReview::findingsChanged, this, &RedactPanel::sync);
    connect(&review_, &RedactionReview::scanningChanged, this, &RedactPanel::sync);
    connect(&review_, &RedactionReview::solidChanged, this, &RedactPanel::sync);
    sync();
}

QList<Redactor::Category> RedactPanel::groups() const { return order_; }

void RedactPanel::rebuildList() {
    // Deleting the body takes the old check boxes with it, so the maps that point to them are
    // emptied before anything can look a box up.
    delete listBody_;
    headers_.clear();
    toggles_.clear();
    order_.clear();
    listed_.clear();
    listBody_ = new QWidget;
    auto* stack = new QVBoxLayout(listBody_);
    stack->setContentsMargins(0, 0, 4, 0);
    stack->setSpacing(10);
    const QList<Redactor::Finding> findings = review_.findings().value_or(QList<Redactor::Finding>());
    // Remembers the ids in the review's order. sync compares against this list to tell whether the
    // rows still fit the findings.
    for (const Redactor::Finding& f : findings) listed_.append(f.id);

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    const QFontMetrics monoMetrics(mono);
    // Groups appear in the order of allCases, not in the order the scan found them; inside a group
    // the findings keep the review's order. A category without findings gets no header and no
    // entry in order_.
    for (Redactor::Category c : Redactor::allCases()) {
        QList<Redactor::Finding> ofCategory;
        for (const Redactor::Finding& f : findings)
            if (f.category == c) ofCategory.append(f);
        if (ofCategory.isEmpty()) continue;
        order_.append(c);
        auto* group = new QVBoxLayout;
        group->setSpacing(4);
        // The number counts all findings of the category, ticked or not, so it stays the same
        // while the user ticks. The escaping keeps an ampersand from being taken as a keyboard
        // shortcut.
        auto* head = new QCheckBox(
            escapeMnemonic(QStringLiteral("%1 (%2)").arg(Redactor::name(c)).arg(ofCategory.size())), listBody_);
        head->setIcon(symbolIcon(Redactor::symbol(c), primaryColor(this, 0.8)));
        QFont bold = head->font();
        bold.setWeight(QFont::DemiBold);
        head->setFont(bold);
        // clicked is emitted for the user's clicks but not for setChecked, so the ticks that sync
        // sets don't come back to the review as edits.
        connect(head, &QCheckBox::clicked, this, [this, c](bool on) { review_.setIncluded(c, on); });
        headers_.insert(c, head);
        group->addWidget(head);
        for (const Redactor::Finding& f : ofCategory) {
            // Text read from the picture: one line, shortened in the middle.
            QString text = f.text;
            // A line break would make the check box taller than one row, so it becomes a space
            // before the text is measured and shortened. The tool tip gets the unshortened text.
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            const QString shown = monoMetrics.elidedText(text, Qt::ElideMiddle, kWidth - kIndent - 40);
            auto* box = new QCheckBox(escapeMnemonic(shown), listBody_);
            box->setFont(mono);
            box->setToolTip(plainToolTip(text));
            const QUuid id = f.id;
            // Captures the id and not the finding, as the lambda outlives the local list that f
            // refers to.
            connect(box, &QCheckBox::clicked, this, [this, id] { review_.toggleFinding(id); });
            toggles_.insert(f.id, box);
            auto* line = new QHBoxLayout;
            line->setContentsMargins(kIndent, 0, 0, 0);
            line->addWidget(box);
            group->addLayout(line);
        }
        stack->addLayout(group);
    }
    stack->addStretch(1);
    // Handed over only after the layout is filled, because a scroll area expects its widget to
    // have its layout by then.
    list_->setWidget(listBody_);
}

// Brings every control in line with the review and may be called at any time. Without a result and
// without a running scan, the scanning row, the nothing-found row and the list are all hidden; an
// empty result shows the nothing-found row.
void RedactPanel::sync() {
    const std::optional<QList<Redactor::Finding>>& findings = review_.findings();
    const bool scanning = review_.scanning();
    scanning_->setVisible(scanning);
    nothing_->setVisible(!scanning && findings && findings->isEmpty());
    const bool listing = !scanning && findings && !findings->isEmpty();
    list_->setVisible(listing);
    hideWithRow_->setVisible(listing);

    if (listing) {
        QList<QUuid> ids;
        for (const Redactor::Finding& f : *findings) ids.append(f.id);
        // A changed tick leaves the ids equal, so the boxes stay, including one whose click may
        // have led here. Other ids, or another order of them, mean new rows.
        if (ids != listed_) rebuildList();
        for (Redactor::Category c : order_) {
            // A header is ticked only when its whole group is. With two of three findings ticked
            // it shows unticked, and a click on it then ticks all three.
            bool all = true;
            for (const Redactor::Finding& f : *findings)
                if (f.category == c && !f.include) all = false;
            headers_.value(c)->setChecked(all);
        }
        for (const Redactor::Finding& f : *findings)
            if (QCheckBox* box = toggles_.value(f.id)) box->setChecked(f.include);
        // The list takes the height of its content, up to its limit.
        if (listBody_) list_->setFixedHeight(std::min(300, listBody_->sizeHint().height() + 2));
    }
    hideWith_->setCurrent(review_.solid() ? 1 : 0);
    // Counts only while the list is shown, so during a new scan the button is disabled and has no
    // number even if older findings are still there.
    const qsizetype ticked = listing ? std::count_if(findings->begin(), findings->end(),
                                                     [](const Redactor::Finding& f) { return f.include; })
                                     : 0;
    redact_->setText(redactTitle(listing ? findings : std::nullopt));
    redact_->setEnabled(ticked > 0);
}

// ---- RedactButton ---------------------------------------------------------------------

RedactButton::RedactButton(RedactionReview& review, QWidget* parent)
    : PopoverButton(QStringLiteral("eye.slash"), QStringLiteral("Smart Redact"), parent), review_(review) {
    setToolTip(QStringLiteral("Find and hide emails, numbers, keys and passwords"));
    // A second press keeps the popover open and its scan running.
    setToggles(false);
    // The weak pointer covers a popover that closes after the review is destroyed, for instance
    // while the window is being torn down.
    connect(this, &PopoverButton::shownChanged, this, [this, guard = QPointer<RedactionReview>(&review)](bool shown) {
        // However the popover closed, the review is over: the findings and
        // their outlines go, and a scan still running is dropped.
        if (!shown && guard) guard->end();
    });
}

RedactPanel* RedactButton::panel() const { return popover() ? popover()->findChild<RedactPanel*>() : nullptr; }

// The panel reads the review's state when it is built and follows its signals afterwards, so it
// shows the scan from the start.
void RedactButton::pressed() {
    openPopover();
    review_.scan();
}

void RedactButton::fill(Popover& popover) {
    // The close callback is stored in the panel and may be called late; with the weak pointer it
    // then does nothing instead of reaching a destroyed popover.
    QPointer<Popover> guard(&popover);
    auto* panel = new RedactPanel(review_, [guard] {
        if (guard) guard->close();
    }, &popover);
    popover.content()->addWidget(panel);
    popover.setDefaultButton(panel->redactButton());
}

}  // namespace pictova
