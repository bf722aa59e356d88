#include "editor/AIButton.h"

#include <QPointer>
#include <QVBoxLayout>

namespace pictova {

namespace {
AIButton::Opener& installed() {
    static AIButton::Opener opener;
    return opener;
}
}  // namespace

void AIButton::setOpener(Opener opener) { installed() = std::move(opener); }
const AIButton::Opener& AIButton::opener() { return installed(); }

AIButton::AIButton(EditorModel& model, QWidget* parent)
    : PopoverButton(QStringLiteral("sparkles"), QStringLiteral("Ask Pictova"), parent), model_(model) {
    setToolTip(QStringLiteral("Ask for marks, describe the picture, or translate its labels"));
    setEnabled(bool(installed()));
}

void AIButton::fill(Popover& popover) {
    if (!installed()) return;
    QPointer<Popover> guard(&popover);
    popover.setInset(0);
    if (QWidget* panel = installed()(model_, [guard] {
            if (guard) guard->close();
        }))
        popover.content()->addWidget(panel);
}

}  // namespace pictova
