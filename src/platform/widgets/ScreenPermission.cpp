/*
 * Answers whether the shared display server can be read and, when it can't, shows a modal message
 * box; SystemAccess puts both behind the ScreenAccess interface, and its ask() goes through
 * ensure(), so no box appears if the server is usable by then.
 */
#include "platform/widgets/ScreenPermission.h"

#include "platform/DisplayServer.h"

#include <QApplication>
#include <QMessageBox>

namespace pictova::ScreenPermission {

namespace {

class SystemAccess final : public ScreenAccess {
public:
    bool readable() const override { return DisplayServer::shared().usable(); }
    void ask() override { ensure(DisplayServer::shared()); }
};

}  // namespace

ScreenAccess& system() {
    static SystemAccess access;
    return access;
}

bool ensure(DisplayServer& server, const std::function<void()>& alert) {
    if (server.usable()) return true;
    if (alert)
        alert();
    else
        showAlert();
    return false;
}

void showAlert() {
    // Widgets need a QApplication: with no application object, or one without widget support, the
    // call returns silently.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setText(QStringLiteral("Pictova needs Screen Recording access"));
    box.setInformativeText(QStringLiteral(
        "Screen capture works in an X11 session. Log out, choose an X11 (Xorg) session on the "
        "login screen, then try again."));
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.raise();
    box.activateWindow();
    box.exec();
}

}  // namespace pictova::ScreenPermission
