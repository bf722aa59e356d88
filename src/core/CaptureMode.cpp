/*
 * Turns capture modes into text names and back; fromRawValue inverts rawValue by trying each
 * listed mode, so the two can't disagree.
 */
#include "core/CaptureMode.h"

namespace pictova::CaptureModes {

const std::array<CaptureMode, 4>& allCases() {
    static const std::array<CaptureMode, 4> all = {CaptureMode::allInOne, CaptureMode::screen,
                                                   CaptureMode::scrolling, CaptureMode::grabText};
    return all;
}

QString rawValue(CaptureMode m) {
    // Indexed by the enum's value, so the order must match CaptureMode: scrolling is 2 and gives
    // names[2].
    static const char* names[] = {"allInOne", "screen", "scrolling", "grabText"};
    return QString::fromLatin1(names[int(m)]);
}

std::optional<CaptureMode> fromRawValue(const QString& raw) {
    for (CaptureMode m : allCases())
        if (rawValue(m) == raw) return m;
    return std::nullopt;
}

}  // namespace pictova::CaptureModes
