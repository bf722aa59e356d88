#pragma once
// System-wide key combinations on the X server: each one is grabbed on the
// root window of the connection Qt reads its events from, once for every
// combination of the Caps Lock and Num Lock states, and its presses are
// picked out of that connection's events. A key held down reports one press.
// Where the combination is also a shortcut of the focused window of this
// program, that window's shortcut wins. Main thread only.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace pictova {

// Where hot keys are grabbed; a fake stands in for it in tests.
class HotKeyBackend {
public:
    virtual ~HotKeyBackend() = default;
    // Grabs the key with this stored key code under these modifier bits
    // (command 0x100, shift 0x200, option 0x800, control 0x1000); `pressed`
    // runs for each press. A handle for release(), or nothing when the
    // combination can't be had in full (taken by another program, or already
    // grabbed here); then nothing of it stays grabbed.
    virtual std::optional<quint64> grab(qint64 keyCode, uint32_t modifiers, std::function<void()> pressed) = 0;
    virtual void release(quint64 handle) = 0;
};

class GlobalKeys : public HotKeyBackend {
public:
    // On Qt's X connection; null when the application does not run on X.
    static GlobalKeys* shared();
    // The session's: shared() where there is one, else a back end that
    // refuses every combination.
    static HotKeyBackend& session();

    std::optional<quint64> grab(qint64 keyCode, uint32_t modifiers, std::function<void()> pressed) override;
    void release(quint64 handle) override;

    // The X modifier mask of stored modifier bits (command is Super).
    static uint16_t xModifiers(uint32_t modifiers);

    // Whether a press of a grabbed key repeats the press before it: the key
    // is still down (no release since) and the previous press came less than
    // a second ago (`sinceLast` in milliseconds, negative for none), or the
    // press carries the time of the release just before it, as the server's
    // own key repeat sends them where repeats are not marked.
    static bool isRepeat(bool stillDown, qint64 sinceLast, bool sameTimeAsRelease);

    class Private;

private:
    GlobalKeys();
    ~GlobalKeys() override;
    Private* d;
};

}  // namespace pictova
