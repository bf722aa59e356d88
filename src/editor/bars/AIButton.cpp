/*
 * Passes a click on to the opener, with the model and the button itself as anchor, and stays
 * disabled when it was given none.
 */
#include "editor/bars/AIButton.h"

namespace pictova {

AIButton::AIButton(EditorModel& model, Opener opener, QWidget* parent)
    : BarButton(QStringLiteral("sparkles"), QStringLiteral("Ask Pictova"), parent),
      model_(model),
      opener_(std::move(opener)) {
    setToolTip(QStringLiteral("Ask for marks, describe the picture, or translate its labels"));
    setEnabled(bool(opener_));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (opener_) opener_(model_, this);
    });
}

}  // namespace pictova
