#pragma once
// What a capture request asks for, and what happens to its result.

#include <QString>
#include <QUrl>

#include <array>
#include <optional>

namespace pictova {

enum class CaptureMode { allInOne, screen, scrolling, grabText };

namespace CaptureModes {
const std::array<CaptureMode, 4>& allCases();
QString rawValue(CaptureMode m);
std::optional<CaptureMode> fromRawValue(const QString& raw);  // exact match only
}  // namespace CaptureModes

// Never stored; the capturer hands these back unchanged with the picture.
struct CaptureOptions {
    bool openEditor = true;
    bool copy = true;
    bool border = false;
    bool shadow = false;
    bool redact = false;
    std::optional<QUrl> saveFolder;
    QString saveFormat = QStringLiteral("png");
    QString preset;

    bool operator==(const CaptureOptions&) const = default;
};

}  // namespace pictova
