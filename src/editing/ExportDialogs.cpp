/*
 * Forwards the export question to the platform's save panel, through one stateless object that is
 * shared by all callers.
 */
#include "editing/ExportDialogs.h"

namespace pictova {

namespace {
class DesktopDialogs final : public ExportDialogs {
public:
    void askExportFile(const SavePanel::Request& request, QWidget* window, SavePanel::Done done) override {
        SavePanel::run(request, window, std::move(done));
    }
};
}  // namespace

ExportDialogs& ExportDialogs::standard() {
    static DesktopDialogs dialogs;
    return dialogs;
}

}  // namespace pictova
