#pragma once
// Whether this session lets the program read the screen. An X11 session
// does; anywhere else the user is told that screen capture needs one.

#include <functional>

namespace pictova {

class DisplayServer;

// Whether the process may read the screen, and the way to tell the user why
// it can't.
class ScreenAccess {
public:
    virtual ~ScreenAccess() = default;
    virtual bool readable() const = 0;
    virtual void ask() = 0;  // explains why nothing can be captured
};

namespace ScreenPermission {

// The session's own: the shared display server, and the message box below.
ScreenAccess& system();

// True when `server` can be read. Otherwise calls `alert` (the message box
// below when none is given) and returns false, on every call.
bool ensure(DisplayServer& server, const std::function<void()>& alert = {});

// The modal message that explains why nothing can be captured.
void showAlert();

}  // namespace ScreenPermission

}  // namespace pictova
