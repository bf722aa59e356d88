/*
 * Decides with one switch whether a capture passes a filter, and hashes a filter by the same two
 * fields its equality compares.
 */
#include "library/LibraryFilter.h"

#include <QHashFunctions>

namespace pictova {

bool LibraryFilter::passes(const CaptureDoc& doc, const QDateTime& now) const {
    switch (which) {
    case Case::all: return true;
    case Case::favorites: return doc.favorite;
    case Case::today: return doc.created.toLocalTime().date() == now.toLocalTime().date();
    // Seven times 86,400 seconds, without an upper bound: a creation time after `now` passes too.
    case Case::week: return doc.created > now.addSecs(-604800);
    case Case::app: return doc.app == payload;
    case Case::tag: return doc.tags.contains(payload, Qt::CaseSensitive);
    case Case::kind: return doc.kind == payload;
    }
    return false;
}

size_t qHash(const LibraryFilter& f, size_t seed) noexcept {
    return qHashMulti(seed, int(f.which), f.payload);
}

}  // namespace pictova
