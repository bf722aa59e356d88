/*
 * Keeps one application-wide opener in a function-local static and shows a button that runs it on
 * a click. The enabled state is read once, at construction, so setOpener has to come before the
 * button is made.
 */
#include "editor/AIButton.h"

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
    : BarButton(QStringLiteral("sparkles"), QStringLiteral("Ask Pictova"), parent), model_(model) {
    setToolTip(QStringLiteral("Ask for marks, describe the picture, or translate its labels"));
    setEnabled(bool(installed()));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (installed()) installed()(model_, this);
    });
}

}  // namespace pictova
