#pragma once
// The panel that holds the tray icon, as a test sets it: there or not, and
// the icon colour it advertises.

#include "shell/AppDelegate.h"

#include <QColor>

#include <optional>

namespace pictova::testing {

class FakeTray final : public AppDelegate::Tray {
public:
    bool there = false;
    std::optional<QColor> advertised;

    bool available() const override { return there; }
    std::optional<QColor> ink() const override { return advertised; }
};

}  // namespace pictova::testing
