#pragma once
// Named, saved ways of capturing.

#include "core/CaptureMode.h"

#include <QJsonObject>
#include <QList>
#include <QUuid>

namespace pictova {

struct Preset {
    QUuid id = QUuid::createUuid();
    QString name = QStringLiteral("New preset");
    CaptureMode mode = CaptureMode::allInOne;
    int delay = 0;
    bool openEditor = true;
    bool copy = true;
    bool border = false;
    bool shadow = false;
    bool redact = false;
    int key = 0;  // 1-9: control+shift and that digit; 0: none
    QString saveFolder;
    QString saveFormat = QStringLiteral("png");

    CaptureOptions options() const;
    QString summary() const;

    QJsonObject toJson() const;
    // Lenient: a missing or null key takes its default; a present key of the
    // wrong type, or an unknown mode, makes the preset unreadable.
    static std::optional<Preset> fromJson(const QJsonValue& v);

    static const QList<Preset>& defaults();
    // Virtual key codes of the digit keys 1 to 9, in digit order.
    static const std::array<int, 9>& digitKeyCodes();

    bool operator==(const Preset&) const = default;
};

}  // namespace pictova
