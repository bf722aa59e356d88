/*
 * Lays out the assistant panel: a row of tabs, the section of the chosen tab, a divider and a line
 * on the model's state. One section exists at a time; showSection() deletes the old one and builds
 * the next, while the starting request text and the services stay with the panel to be handed to
 * new sections. A tab change from the control or from code goes through setTab(), and sync()
 * refreshes the status line whenever the document changes. The section accessors tell which kind
 * is shown, and the Return key relies on them to find its button.
 */
#include "assistant/AIPanel.h"

#include "assistant/AIPopover.h"
#include "assistant/AskSection.h"
#include "assistant/DescribeSection.h"
#include "assistant/PanelLook.h"
#include "assistant/SegmentedControl.h"
#include "assistant/TranslateSection.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace pictova {

namespace {

// A one pixel line drawn in the palette's text colour at 12% opacity, so it suits light and dark
// themes alike.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(0.12f);
        QPainter(this).fillRect(rect(), line);
    }
};

}  // namespace

// This order is also the segment order: the control's indexes are turned into tabs, and tabs into
// indexes, by position in this list.
const QList<AIPanel::Tab>& AIPanel::tabs() {
    static const QList<Tab> all{Tab::ask, Tab::describe, Tab::translate};
    return all;
}

QString AIPanel::tabTitle(Tab tab) {
    switch (tab) {
    case Tab::ask: return QStringLiteral("Ask");
    case Tab::describe: return QStringLiteral("Describe");
    case Tab::translate: return QStringLiteral("Translate");
    }
    return {};
}

// Matches the displayed title exactly, including case: "Ask" is found and "ask" is not.
std::optional<AIPanel::Tab> AIPanel::tabNamed(const QString& title) {
    for (Tab tab : tabs())
        if (tabTitle(tab) == title) return tab;
    return std::nullopt;
}

AIPanel::AIPanel(EditorModel& model, Tab tab, const QString& request, Services services, QWidget* parent)
    : QWidget(parent), model_(&model), services_(std::move(services)), tab_(tab), request_(request) {
    setFixedWidth(panelWidth);
    setFont(PanelLook::bodyFont());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    QStringList titles;
    for (Tab t : tabs()) titles << tabTitle(t);
    segments_ = new SegmentedControl(titles, this);
    // Set before the signal is connected below, so choosing the first tab doesn't call setTab()
    // during construction.
    segments_->setCurrent(int(tabs().indexOf(tab)));
    column->addWidget(segments_);

    // The section goes in at index 1, between the segments and the divider.
    column->addWidget(new Divider(this));

    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    statusIcon_ = new QLabel(this);
    statusIcon_->setFixedSize(14, 14);
    statusText_ = PanelLook::secondaryLabel(QString(), PanelLook::captionFont(), this);
    status->addWidget(statusIcon_, 0, Qt::AlignTop);
    status->addWidget(statusText_, 1);
    column->addLayout(status);

    connect(segments_, &SegmentedControl::currentChanged, this, [this](int index) { setTab(tabs().at(index)); });
    connect(&model, &EditorModel::docChanged, this, &AIPanel::sync);
    // Needs the finished column, since the section is inserted between widgets already in it.
    showSection();
    sync();
}

void AIPanel::setTab(Tab tab) {
    // Also ends the round trip between control and panel: tab_ is updated before setCurrent(), so
    // a currentChanged signal from that call comes back here with the same tab and stops.
    if (tab == tab_) return;
    tab_ = tab;
    segments_->setCurrent(int(tabs().indexOf(tab)));
    showSection();
}

void AIPanel::showSection() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Has to be read before the old section is deleted, as the focus inside it is lost along with
    // it.
    const bool hadFocus = section_ && section_->isAncestorOf(QApplication::focusWidget());
    // The old section goes with its state; work it started goes on without it.
    delete section_;
    // Cleared at once, because the return below would otherwise leave the accessors with a deleted
    // widget.
    section_ = nullptr;
    if (!model_) return;
    switch (tab_) {
    case Tab::ask: section_ = new AskSection(*model_, request_, this); break;
    case Tab::describe: section_ = new DescribeSection(*model_, services_.engine, this); break;
    // Without a translator a plain label takes the section's place. translateSection() then gives
    // null, and the tab has no default button.
    case Tab::translate:
        if (services_.translator)
            section_ = new TranslateSection(*model_, services_.translator, this);
        else
            section_ = PanelLook::secondaryLabel(translationMissingText(), PanelLook::calloutFont(), this);
        break;
    }
    column->insertWidget(1, section_);
    section_->show();
    // The panel hands its focus to the section: the Ask section's request field takes it.
    setFocusProxy(section_);
    // Focus moves to the new section only if the old one held it, so switching tabs doesn't take
    // the focus from a widget elsewhere.
    if (hadFocus) section_->setFocus(Qt::OtherFocusReason);
}

// Each cast gives null when another kind of section, or none, is shown, so at most one of these
// three returns a widget.
AskSection* AIPanel::askSection() const { return qobject_cast<AskSection*>(section_); }
DescribeSection* AIPanel::describeSection() const { return qobject_cast<DescribeSection*>(section_); }
TranslateSection* AIPanel::translateSection() const { return qobject_cast<TranslateSection*>(section_); }

QAbstractButton* AIPanel::defaultButton() const {
    if (AskSection* ask = askSection()) return ask->markItButton();
    if (DescribeSection* describe = describeSection()) return describe->describeButton();
    if (TranslateSection* translate = translateSection()) return translate->translateButton();
    return nullptr;
}

// Runs on construction and on each document change. The icon is drawn again each time in the
// current palette's secondary text colour.
void AIPanel::sync() {
    const bool on = services_.engine.isOn();
    statusSymbol_ = on ? QStringLiteral("apple.intelligence") : QStringLiteral("info.circle");
    const QColor ink = PanelLook::secondaryText(palette());
    statusIcon_->setPixmap(PanelLook::symbolIcon(statusSymbol_, 14, ink).pixmap(QSize(14, 14)));
    statusText_->setText(services_.engine.status());
}

void AIPanel::keyPressEvent(QKeyEvent* event) {
    // Return runs the shown section's action, once, when it can run.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        QAbstractButton* button = defaultButton();
        // With no usable button the key isn't consumed and goes to QWidget's handling below, as do
        // the repeats of a held key.
        if (button && button->isEnabled() && button->isVisible()) {
            event->accept();
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// Works as a toggle: if a popover is already shown at this anchor it is closed and the result is
// null, so callers must allow for that. Otherwise a new panel opens on the Ask tab with an empty
// request.
AIPanel* AIPanel::open(EditorModel& model, QWidget* anchor, Services services) {
    if (AIPopover* shown = AIPopover::shownAt(anchor)) {
        shown->close();
        return nullptr;
    }
    auto* panel = new AIPanel(model, Tab::ask, QString(), std::move(services));
    AIPopover::open(panel, anchor);
    return panel;
}

}  // namespace pictova
