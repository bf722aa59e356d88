/*
 * Passes each call of the Desktop interface on to the HUD, the clipboard or the thumbnail panel,
 * and holds nothing but a reference to the library.
 */
#include "shell/SystemDesktop.h"

#include "capture/ThumbnailPanel.h"
#include "core/Clipboard.h"
#include "platform/widgets/HUD.h"

namespace pictova {

SystemDesktop::SystemDesktop(Library& library, QObject* parent) : QObject(parent), library_(library) {}

void SystemDesktop::message(const QString& text, const QString& symbol, double seconds) {
    HUD::show(text, symbol, seconds);
}

void SystemDesktop::copyPicture(const QImage& picture) { Clipboard::copy(picture); }

void SystemDesktop::copyText(const QString& text) { Clipboard::copyText(text); }

void SystemDesktop::showThumbnail(const QUuid& id, const QImage& picture, std::function<void()> openEditor) {
    ThumbnailPanel::Services panel;
    panel.library = &library_;
    // With this object as the context, openEditor is no longer called once the desktop is gone.
    connect(ThumbnailPanel::show(id, picture, panel), &ThumbnailPanel::editorRequested, this,
            [openEditor = std::move(openEditor)] { openEditor(); });
}

}  // namespace pictova
