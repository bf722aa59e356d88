/*
 * Stacks the window's rows in one column. The two bar rows are empty layouts made up front, so a
 * bar set later lands in its place whatever the order of the calls, and place shows or hides the
 * divider below it along with the bar.
 */
#include "editor/EditorRoot.h"

#include "editor/canvas/CenteringScrollArea.h"
#include "editor/bars/StatusBar.h"

#include <QVBoxLayout>

namespace pictova {

namespace {

QWidget* divider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    QPalette pal = line->palette();
    QColor color = pal.color(QPalette::WindowText);
    // The line is the text color at 12% opacity, taken from the palette once, when the divider is
    // made.
    color.setAlphaF(0.12f);
    pal.setColor(QPalette::Window, color);
    line->setPalette(pal);
    line->setAutoFillBackground(true);
    return line;
}

}  // namespace

EditorRoot::EditorRoot(EditorModel& model, CenteringScrollArea* canvasHost, std::function<void()> zoomFit,
                       std::function<void()> zoomActual, QWidget* parent)
    : QWidget(parent), model_(model), canvasHost_(canvasHost) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    toolSlot_ = new QVBoxLayout;
    toolSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(toolSlot_);
    toolDivider_ = divider(this);
    toolDivider_->hide();
    column->addWidget(toolDivider_);

    styleSlot_ = new QVBoxLayout;
    styleSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(styleSlot_);
    styleDivider_ = divider(this);
    styleDivider_->hide();
    column->addWidget(styleDivider_);

    // The only row with a stretch factor, so extra height goes to the canvas.
    column->addWidget(canvasHost_, 1);
    column->addWidget(divider(this));
    statusBar_ = new StatusBar(model_, std::move(zoomFit), std::move(zoomActual), this);
    column->addWidget(statusBar_);
}

void EditorRoot::setToolBar(QWidget* bar) { place(toolBar_, bar, toolSlot_, toolDivider_); }

void EditorRoot::setStyleBar(QWidget* bar) { place(styleBar_, bar, styleSlot_, styleDivider_); }

void EditorRoot::place(QWidget*& current, QWidget* bar, QVBoxLayout* slot, QWidget* line) {
    // Without this check, setting the same bar again would schedule the bar in use for deletion.
    if (current == bar) return;
    if (current) {
        slot->removeWidget(current);
        // Deletion waits for the event loop, so a bar can be replaced from within one of its own
        // signals.
        current->deleteLater();
    }
    current = bar;
    if (bar) slot->addWidget(bar);
    line->setVisible(bar != nullptr);
}

}  // namespace pictova
