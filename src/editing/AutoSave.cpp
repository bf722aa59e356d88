#include "editing/AutoSave.h"

#include "core/Library.h"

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
    QPointer<Library> library(library_);
    const QUuid id = doc_().id;
    return library_->saveInBackground(doc_(), picture_(), true, true, [self, library, id](bool ok) {
        if (self) Q_EMIT self->saved(ok);
        // Handed over by a window that has closed since: nobody else can
        // tell the user that the edit is not on disk.
        else if (!ok && library) Q_EMIT library->saveFailed(id);
    });
}

}  // namespace pictova
