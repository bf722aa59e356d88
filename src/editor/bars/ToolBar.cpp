/*
 * Builds the editor's top row once, in the constructor: tool buttons in groups, a stretch, then
 * the commands. A click on a tool only sets the tool in the model; the highlight follows when the
 * model reports toolChanged and sync() runs, so a tool chosen elsewhere shows too. Copy, Share and
 * Export announce finishing first, so that text still being typed can reach the document before
 * the picture is made. Export writes nothing here and only emits exportRequested.
 */
#include "editor/bars/ToolBar.h"

#include "core/Clipboard.h"
#include "editing/EditorModel.h"
#include "editing/TextLines.h"
#include "editor/bars/AIButton.h"
#include "editor/controls/BarControls.h"
#include "editor/controls/PopoverButton.h"
#include "editor/bars/ShareMenu.h"
#include "model/Renderer.h"
#include "platform/Required.h"

#include <QHBoxLayout>
#include <QPainter>

namespace pictova {

const QList<QList<Tool>>& ToolBar::standardGroups() {
    static const QList<QList<Tool>> groups{
        {Tool::select, Tool::crop, Tool::cutout},
        {Tool::arrow, Tool::line, Tool::rect, Tool::ellipse, Tool::pen, Tool::highlight},
        {Tool::text, Tool::callout, Tool::step, Tool::stamp},
        {Tool::blur, Tool::spotlight, Tool::magnify},
        {Tool::eyedropper, Tool::fill, Tool::eraser, Tool::movePixels, Tool::editText},
    };
    return groups;
}

ToolBar::ToolBar(EditorModel& model, const Panels& panels, AIButton::Opener openAssistant, QWidget* parent)
    : ToolBar(model, panels, standardGroups(), std::move(openAssistant), parent) {}

ToolBar::ToolBar(EditorModel& model, const Panels& panels, const QList<QList<Tool>>& groups,
                 AIButton::Opener openAssistant, QWidget* parent)
    : QWidget(parent), model_(model) {
    // Calling an empty std::function throws, so all three are checked before any child widget is
    // made.
    require(panels.simplify, "ToolBar", "panels.simplify");
    require(panels.background, "ToolBar", "panels.background");
    require(panels.redact, "ToolBar", "panels.redact");
    setObjectName(QStringLiteral("ToolBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);

    for (qsizetype g = 0; g < groups.size(); ++g) {
        auto* group = new QHBoxLayout;
        group->setSpacing(2);
        for (Tool tool : groups[g]) {
            auto* b = new BarButton(Tools::symbol(tool), Tools::name(tool), this);
            b->setToolTip(QStringLiteral("%1 (%2)").arg(Tools::name(tool), Tools::key(tool).toUpper()));
            // The tool is captured by value, because the loop variable is gone by the time of a
            // click.
            connect(b, &QAbstractButton::clicked, this, [this, tool] { model_.setTool(tool); });
            // A tool listed twice would put two buttons in the row, but only the later one stays
            // in the map for sync() to mark.
            tools_.insert(tool, b);
            group->addWidget(b);
        }
        row->addLayout(group);
        // Dividers stand between groups only: five groups get four.
        if (g + 1 < groups.size()) row->addWidget(new BarDivider(22, this));
    }
    row->addStretch(1);

    ai_ = new AIButton(model, std::move(openAssistant), this);
    simplify_ = panels.simplify(model, this);
    background_ = panels.background(model, this);
    redact_ = panels.redact(model, this);
    for (QWidget* w : {static_cast<QWidget*>(ai_), static_cast<QWidget*>(simplify_),
                       static_cast<QWidget*>(background_), static_cast<QWidget*>(redact_)})
        row->addWidget(w);

    grabText_ = new BarButton(QStringLiteral("text.viewfinder"), QStringLiteral("Grab Text"), this);
    grabText_->setToolTip(QStringLiteral("Copy the text in this picture"));
    connect(grabText_, &QAbstractButton::clicked, this, [this] { model_.textLines().grabText(); });

    copy_ = new BarButton(QStringLiteral("doc.on.doc"), QStringLiteral("Copy"), this);
    copy_->setToolTip(QStringLiteral("Copy the finished picture (Ctrl+C)"));
    connect(copy_, &QAbstractButton::clicked, this, [this] {
        // The order matters: a directly connected slot runs inside this emit, so it is done before
        // copyFinished() reads the document.
        Q_EMIT finishing();
        copyFinished(model_);
    });

    share_ = new ShareButton(model, this);
    connect(share_, &ShareButton::aboutToShare, this, &ToolBar::finishing);

    export_ = new BarButton(QStringLiteral("square.and.arrow.down"), QStringLiteral("Export"), this);
    export_->setToolTip(QStringLiteral("Save as PNG, JPEG or PDF (Ctrl+Shift+S)"));
    connect(export_, &QAbstractButton::clicked, this, [this] {
        Q_EMIT finishing();
        Q_EMIT exportRequested();
    });

    for (QWidget* w : {static_cast<QWidget*>(grabText_), static_cast<QWidget*>(copy_), static_cast<QWidget*>(share_),
                       static_cast<QWidget*>(export_)})
        row->addWidget(w);

    connect(&model_, &EditorModel::toolChanged, this, &ToolBar::sync);
    // The signal reports later changes only, so the tool that is current now is marked here.
    sync();
}

void ToolBar::sync() {
    // Each button is set, not just the new one, so the previous tool loses its mark. A current
    // tool without a button here leaves none marked.
    for (auto it = tools_.begin(); it != tools_.end(); ++it) it.value()->setCurrent(it.key() == model_.tool());
}

void ToolBar::copyFinished(EditorModel& model) {
    const std::optional<QImage> picture = Renderer::flatten(model.base(), model.doc(), model.pixelated(), true);
    // Without a picture the clipboard keeps what it had and no message appears.
    if (!picture) return;
    Clipboard::copy(*picture);
    model.tell(QStringLiteral("Copied to clipboard"), QStringLiteral("checkmark.circle.fill"), 1.4);
}

void ToolBar::paintEvent(QPaintEvent*) {
    // The bar material: the window colour, a shade darker than the canvas frame.
    QPainter p(this);
    QColor back = palette().color(QPalette::Window);
    // A factor of 103 divides the brightness by 1.03, so a value of 240 becomes 233.
    p.fillRect(rect(), back.darker(103));
}

}  // namespace pictova
