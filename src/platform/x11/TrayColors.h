#pragma once
// The colours a system tray asks its icons to draw with: the tray host
// publishes them on its manager window (_NET_SYSTEM_TRAY_COLORS) so that
// icons stay legible on its panel, light or dark.

#include <QColor>

#include <optional>

namespace pictova::TrayColors {

// The foreground colour advertised by the tray of the default screen;
// nothing without an X display, without a tray, or when the tray publishes
// no colours.
std::optional<QColor> foreground();

// The same from the property's twelve values (red, green and blue of the
// foreground, error, warning and success colours, 0 to 65535 each); nothing
// when fewer than three are given.
std::optional<QColor> foregroundOf(const quint32* values, int count);

}  // namespace pictova::TrayColors
