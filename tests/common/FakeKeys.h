#pragma once
// Global hot keys grabbed from nowhere: a combination can be marked as taken
// by another program, and a held one can be pressed.

#include "platform/widgets/GlobalKeys.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include <functional>
#include <optional>

namespace pictova::testing {

class FakeKeys final : public HotKeyBackend {
public:
    QSet<QPair<qint64, uint32_t>> taken;  // refused, as if another program had them
    int grabs = 0;

    std::optional<quint64> grab(qint64 keyCode, uint32_t modifiers, std::function<void()> pressed) override {
        ++grabs;
        const QPair<qint64, uint32_t> key(keyCode, modifiers);
        if (taken.contains(key)) return std::nullopt;
        for (const auto& h : held_)
            if (h.first == key) return std::nullopt;
        held_.insert(next_, {key, std::move(pressed)});
        return next_++;
    }
    void release(quint64 handle) override { held_.remove(handle); }

    // Presses the combination; false when nothing holds it.
    bool press(qint64 keyCode, uint32_t modifiers) {
        for (auto it = held_.begin(); it != held_.end(); ++it)
            if (it->first == QPair<qint64, uint32_t>(keyCode, modifiers)) {
                auto action = it->second;
                action();
                return true;
            }
        return false;
    }
    int held() const { return int(held_.size()); }

private:
    QHash<quint64, QPair<QPair<qint64, uint32_t>, std::function<void()>>> held_;
    quint64 next_ = 1;
};

}  // namespace pictova::testing
