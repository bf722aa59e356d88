#include "platform/LargeImage.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace pictova::LargeImage {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kWorthIt = size_t(4) << 20;  // below this malloc does as well
constexpr size_t kKept = 4;                   // mappings kept for reuse

struct Mapping {
    void* base = nullptr;
    size_t length = 0;   // of the whole mapping
    uchar* start = nullptr;
    size_t usable = 0;   // from start, on a huge-page boundary
};

std::mutex lock;
std::vector<Mapping> kept;  // most recently freed last

void release(const Mapping& m) { munmap(m.base, m.length); }

void recycle(void* info) {
    auto* m = static_cast<Mapping*>(info);
    {
        std::lock_guard<std::mutex> guard(lock);
        kept.push_back(*m);
        if (kept.size() > kKept) {
            release(kept.front());
            kept.erase(kept.begin());
        }
    }
    delete m;
}

std::optional<Mapping> take(size_t bytes) {
    std::lock_guard<std::mutex> guard(lock);
    // The smallest kept mapping that is large enough and not wastefully so.
    auto best = kept.end();
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->usable >= bytes && it->usable <= bytes + bytes / 2 &&
            (best == kept.end() || it->usable < best->usable))
            best = it;
    if (best == kept.end()) return std::nullopt;
    const Mapping m = *best;
    kept.erase(best);
    return m;
}

std::optional<Mapping> map(size_t bytes) {
    // Over-allocate by one huge page so that the pixels can start on a boundary.
    const size_t usable = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    const size_t length = usable + kHugePage;
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return std::nullopt;
    auto* start = reinterpret_cast<uchar*>((reinterpret_cast<uintptr_t>(base) + kHugePage - 1) & ~(kHugePage - 1));
    madvise(start, usable, MADV_HUGEPAGE);  // a hint: ignored where huge pages are off
    return Mapping{base, length, start, usable};
}

}  // namespace

QImage make(const QSize& size, QImage::Format format) {
    if (size.isEmpty()) return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype bytesPerLine = ((qsizetype(size.width()) * depth + 31) / 32) * 4;
    const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
    if (depth <= 0 || bytes < kWorthIt || bytesPerLine > INT32_MAX) return QImage(size, format);
    std::optional<Mapping> m = take(bytes);
    if (!m) m = map(bytes);
    if (!m) return QImage(size, format);
    return QImage(m->start, size.width(), size.height(), bytesPerLine, format, recycle, new Mapping(*m));
}

void trim() {
    std::lock_guard<std::mutex> guard(lock);
    for (const Mapping& m : kept) release(m);
    kept.clear();
}

}  // namespace pictova::LargeImage
