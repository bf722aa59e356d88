#pragma once
// Takes one of our mapped top-level windows, with the frame the window
// manager put around it, off the screen without unmapping it (through the
// X Composite extension), so that a modal dialog can stay out of a screen
// grab without being ended. What lay under it shows through meanwhile.

class QWindow;

namespace pictova::Cloak {

// True when the window is now off the screen; false where the display can't
// do it (no X11, no Composite, or a compositing manager holds the windows).
bool hide(QWindow* window);
// Puts a window that hide() took off back on the screen.
void show(QWindow* window);

}  // namespace pictova::Cloak
