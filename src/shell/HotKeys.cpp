/*
 * Grabs a list of hot keys through the backend and maps each granted one from its id to its
 * action; the backend's callback carries the id to press(), which looks the action up. Ids restart
 * at 1 on each registerKeys() call, so unregisterAll() must come first or old and new grabs would
 * share ids.
 */
#include "shell/HotKeys.h"

#include <algorithm>

namespace pictova {

HotKeys::HotKeys(HotKeyBackend& backend) : backend_(backend) {}

HotKeys::~HotKeys() { unregisterAll(); }

void HotKeys::registerKeys(const QList<Shortcut>& shortcuts) {
    for (qsizetype i = 0; i < shortcuts.size(); ++i) {
        const Shortcut& s = shortcuts[i];
        const quint32 id = quint32(i + 1);
        std::optional<quint64> ref;
        if (s.keyCode >= 0) ref = backend_.grab(s.keyCode, s.modifiers, [this, id] { press(id); });
        if (ref) {
            refs_.append(*ref);
            actions_.insert(id, s.action);
        } else {
            failed_.append(s.label);
        }
    }
}

void HotKeys::unregisterAll() {
    for (quint64 ref : refs_) backend_.release(ref);
    refs_.clear();
    actions_.clear();
    failed_.clear();
}

QList<quint32> HotKeys::ids() const {
    QList<quint32> out = actions_.keys();
    std::sort(out.begin(), out.end());
    return out;
}

bool HotKeys::press(quint32 id) {
    auto it = actions_.constFind(id);
    if (it == actions_.constEnd()) return false;
    // A copy keeps the running function alive when the action leads to unregisterAll(), which
    // clears actions_.
    const std::function<void()> action = *it;  // the action may re-register
    if (action) action();
    return true;
}

}  // namespace pictova
