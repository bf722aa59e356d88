#pragma once
// The registry of the process's global hot keys. It is handed the whole list
// each time anything changes (unregisterAll() first, then registerKeys()),
// numbers the list from 1 and runs a hot key's action when it is pressed,
// whichever program is in front. Main thread only.

#include "platform/widgets/GlobalKeys.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace pictova {

class HotKeys {
public:
    struct Shortcut {
        qint64 keyCode = -1;     // stored key code; never negative here
        uint32_t modifiers = 0;  // command 0x100, shift 0x200, option 0x800, control 0x1000
        QString label;           // only to report a failure
        std::function<void()> action;
    };

    // Grabs through `backend`, which outlives the registry.
    explicit HotKeys(HotKeyBackend& backend);
    ~HotKeys();
    HotKeys(const HotKeys&) = delete;
    HotKeys& operator=(const HotKeys&) = delete;

    // Registers every shortcut in order, the one at position i under id
    // i + 1; a refused one adds its label to failed() and keeps its id unused.
    // Adds to what is registered.
    void registerKeys(const QList<Shortcut>& shortcuts);
    // Releases every hot key and empties failed().
    void unregisterAll();

    // The labels refused since the last unregisterAll(), in list order.
    const QStringList& failed() const { return failed_; }
    // The ids that have an action now.
    QList<quint32> ids() const;
    // Runs the action registered under the id; false when there is none.
    bool press(quint32 id);

private:
    HotKeyBackend& backend_;
    QHash<quint32, std::function<void()>> actions_;
    QList<quint64> refs_;
    QStringList failed_;
};

}  // namespace pictova
