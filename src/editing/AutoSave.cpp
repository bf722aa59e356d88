#include "editing/AutoSave.h"

#include "editing/Library.h"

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
    const bool ok = library_->save(doc_(), picture_(), true, true);
    Q_EMIT saved(ok);
    return ok;
}

}  // namespace pictova
