#pragma once
// The save panel: asks where to write a file, with a row of its own under the
// file list for the file's format and size. Choosing a format only renames the
// proposed file; the caller decides what to write from the final name.

#include "platform/SavePanelRequest.h"

class QWidget;

namespace pictova::SavePanel {

// Shows the panel. With a window it is modal to that window and run() returns
// at once; without one it is modal to the application and run() returns after
// `done` has run. `done` runs exactly once, with nothing on Cancel. Main thread.
void run(const Request& request, QWidget* window, Done done);

}  // namespace pictova::SavePanel
