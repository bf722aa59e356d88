#pragma once
// Where export asks the user for a file: the desktop's save panel, given by
// the window that shows the document, or a stand-in that answers at once
// (tests, automated runs), so that nothing blocks when no one is there to
// answer.

#include "platform/SavePanelRequest.h"

class QWidget;

namespace pictova {

class ExportDialogs {
public:
    virtual ~ExportDialogs() = default;

    // Asks where to write the file described by `request` (modal to `window`
    // when there is one) and calls `done` exactly once, on the main thread,
    // with the answer or with nothing on Cancel.
    virtual void askExportFile(const SavePanel::Request& request, QWidget* window, SavePanel::Done done) = 0;
};

}  // namespace pictova
