#pragma once
// Synthetic scrolling and pointer moves on the X display: wheel clicks sent
// through the XTest extension (buttons 4 and 5 scroll up and down, 6 and 7
// left and right) and pointer warps. They go to whatever lies under the
// pointer, as a real wheel's would.

#include <Qt>
#include <QPoint>

namespace pictova::SyntheticInput {

// The distance in points that one wheel click stands for. Applications
// decide how far a click scrolls (most scroll about three lines); this is
// what the scrolling capture expects of one click.
inline constexpr int kPointsPerClick = 60;

// True when wheel clicks can be sent: the application runs on an X display
// whose server has the XTest extension.
bool available();

// Sends wheel clicks for a scroll of `points` along one axis: positive moves
// the content on (down, or right), negative back. At least one click is sent.
// Returns the signed distance the clicks stand for (clicks x kPointsPerClick),
// or 0 when nothing could be sent.
int scroll(int points, Qt::Orientation orientation);

// Moves the pointer, without a click, to a point of the root window
// (pixels). False without an X display.
bool warpPointer(QPoint native);

}  // namespace pictova::SyntheticInput
