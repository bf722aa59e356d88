#pragma once
// Whether this session lets the program read the screen. An X11 session
// does; anywhere else the user is told that screen capture needs one.

#include <functional>

namespace pictova {

class DisplayServer;

namespace ScreenPermission {

// True when `server` can be read. Otherwise calls `alert` (the message box
// below when none is given) and returns false, on every call.
bool ensure(DisplayServer& server, const std::function<void()>& alert = {});

// The modal message that explains why nothing can be captured.
void showAlert();

}  // namespace ScreenPermission

}  // namespace pictova
