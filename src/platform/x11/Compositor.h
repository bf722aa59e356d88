#pragma once
// Whether windows of this process can be see-through (rounded corners with a
// soft shadow around them, fading): on X11 only while a compositing manager
// runs, on Wayland always, on the headless platforms never.

namespace pictova::Compositor {

// Asks the display server now. Main thread only (needs a QGuiApplication).
bool running();

}  // namespace pictova::Compositor
