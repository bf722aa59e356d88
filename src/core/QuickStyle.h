#pragma once
// A saved style of one tool, shown as a chip in the style bar.

#include "core/Tool.h"

#include <QList>
#include <QUuid>

namespace pictova {

struct QuickStyle {
    QUuid id = QUuid::createUuid();
    Tool tool = Tool::arrow;
    Style style;

    QJsonObject toJson() const;
    // All three keys are required.
    static std::optional<QuickStyle> fromJson(const QJsonValue& v);

    static const QList<QuickStyle>& defaults();

    bool operator==(const QuickStyle&) const = default;
};

}  // namespace pictova
