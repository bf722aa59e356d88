#pragma once
// How present the application is on the desktop: an accessory lives in the
// tray only; a regular application has windows the user works in. The state
// is ours to keep (the desktop has no such switch); turning regular brings
// the newest window of the application to the front. Main thread only.

#include <functional>

namespace pictova {

class Presence {
public:
    enum class Policy { accessory, regular };

    // The application's presence; it starts as an accessory.
    static Presence& shared();

    Policy policy() const { return policy_; }

    // Switches to `wanted`; nothing happens when it is in force already.
    // Switching to regular then runs activate. True when it switched.
    bool apply(Policy wanted);

    // Brings the application forward; by default raises and activates the
    // top-level window shown most recently that is still visible.
    std::function<void()> activate;

    // What activate does by default.
    static void raiseNewestWindow();

private:
    Presence();
    Policy policy_ = Policy::accessory;
};

}  // namespace pictova
