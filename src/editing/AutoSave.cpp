#include "editing/AutoSave.h"

#include "editing/Library.h"

#include <QPointer>

namespace pictova {

namespace {
constexpr int kSaveDelayMs = 600;
}  // namespace

AutoSave::AutoSave(Library& library, std::function<const CaptureDoc&()> doc, std::function<const QImage&()> picture)
    : library_(&library), doc_(std::move(doc)), picture_(std::move(picture)) {
    wait_.setSingleShot(true);
    wait_.setInterval(kSaveDelayMs);
    connect(&wait_, &QTimer::timeout, this, [this] { saveNow(); });
}

bool AutoSave::saveNow() {
    wait_.stop();
    QPointer<AutoSave> self(this);
    return library_->saveInBackground(doc_(), picture_(), true, true, [self](bool ok) {
        if (self) Q_EMIT self->saved(ok);
    });
}

}  // namespace pictova
