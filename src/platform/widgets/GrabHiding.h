#pragma once
// Our windows are taken off the screen for a moment while the screen is read.
// Their owners go on meanwhile: a close timer that fires then must still
// close the window, and the window must not come back afterwards. This marks
// a window hidden only for a grab, so that both sides can tell.

class QWidget;

namespace pictova::GrabHiding {

// Hides the window for a grab.
void hide(QWidget* window);
// Shows it again unless its owner dismissed it meanwhile; true when shown.
bool restore(QWidget* window);
// Whether the window is hidden only for a grab.
bool isHidden(const QWidget* window);
// For the owner: the window is done; it stays hidden when the grab ends.
void dismiss(QWidget* window);
// Visible, or hidden only for a grab: what the owner should treat as shown.
bool shown(const QWidget* window);

}  // namespace pictova::GrabHiding
