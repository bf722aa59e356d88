// The context menu of a library cell and the actions behind it.

#include "library/LibraryView.h"

#include "core/Clipboard.h"
#include "app/Printing.h"
#include "platform/FileManager.h"
#include "reading/OCR.h"
#include "platform/widgets/HUD.h"

#include <QMenu>
#include <QtConcurrent/qtconcurrentrun.h>

namespace pictova {

namespace {
// Menu titles read "&" as the mark of a shortcut letter.
QString menuText(const QString& text) {
    QString out = text;
    // "R&D" becomes "R&&D", which the menu shows as "R&D" instead of underlining the D.
    return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
}  // namespace

// Builds a new menu owned by the view; showing it is left to the caller. Actions that take
// `targets` work on what the browser counts as meant by the click, while those that take `id`
// touch the clicked capture alone.
QMenu* LibraryView::menu(const CaptureDoc& clicked) {
    auto* m = new QMenu(this);
    // Both fixed now: the actions use them as they were when the menu opened.
    const QList<QUuid> targets = browser_->targets(clicked.id);
    // orderedIDs() takes a set, which has no order of its own, so the page order of the PDF comes
    // from the browser and not from `targets`.
    const QSet<QUuid> targetSet(targets.begin(), targets.end());
    const QUuid id = clicked.id;
    const qsizetype n = targets.size();

    m->addAction(QStringLiteral("Open in Editor"), this, [this, targets] {
        for (const QUuid& t : targets) Q_EMIT editorRequested(t);
    });
    m->addAction(QStringLiteral("Copy"), this, [this, id] { copyPicture(id); });
    // All targets get the opposite of the clicked capture's state. With a mixed choice of one
    // plain and two favorites, a click on the plain one makes all three favorites; a click on a
    // favorite clears all three.
    const bool favorite = !clicked.favorite;
    m->addAction(clicked.favorite ? QStringLiteral("Remove from Favorites") : QStringLiteral("Add to Favorites"), this,
                 [this, targets, favorite] { browser_->setFavorite(targets, favorite); });
    m->addAction(QStringLiteral("Add Tag…"), this, [this, targets] {
        // The prompt call carries no ids, so the targets are made the selection before it opens.
        browser_->setSelection(targets);
        setTagPrompt(true);
    });
    if (!clicked.tags.isEmpty()) {
        QMenu* tags = m->addMenu(QStringLiteral("Remove Tag"));
        // The tags are those of the clicked capture, and removal touches only that one even with
        // several targets. Only the title is escaped; the action keeps the tag as stored, or the
        // removal would not match.
        for (const QString& tag : clicked.tags)
            tags->addAction(menuText(tag), this, [this, id, tag] { browser_->removeTag(id, tag); });
    }
    m->addAction(QStringLiteral("Copy Text in Picture"), this, [this, id] { copyText(id); });
    m->addSeparator();
    m->addAction(QStringLiteral("New from Template…"), this, [this, targets] {
        browser_->setSelection(targets);
        setTemplateSheet(true);
    });
    m->addAction(
        n == 1 ? QStringLiteral("Export as PDF…")
               : QStringLiteral("Export ") + QString::number(n) + QStringLiteral(" as One PDF…"),
        this, [this, targetSet] {
            Printing::exportPDF(browser_->orderedIDs(targetSet), {.library = &library(), .chooseFile = {}, .message = {}});
        });
    m->addAction(
        n == 1 ? QStringLiteral("Print…") : QStringLiteral("Print ") + QString::number(n) + QStringLiteral("…"),
        // Printing is not a sheet: the library stays usable, below the dialog.
        this, [this, targets] { Printing::print(browser_->finishedPictures(targets), window(), false); });
    m->addAction(QStringLiteral("Show in Files"), this, [this, id] { showInFiles(id); });
    m->addSeparator();
    m->addAction(QStringLiteral("Move to Trash"), this, [this, targets] { browser_->trash(targets); });
    return m;
}

// Without a finished picture the clipboard keeps its content and no message shows.
void LibraryView::copyPicture(const QUuid& id) {
    const std::optional<QImage> picture = browser_->finishedPicture(id);
    if (!picture) return;
    Clipboard::copy(*picture);
    HUD::show(QStringLiteral("Copied to clipboard"), QStringLiteral("checkmark.circle.fill"), 1.4);
}

// The picture is fetched on the calling thread, and only the recognition goes to a worker, with
// its own QImage handle. With the view as context, the continuation runs on the view's thread,
// where clipboard and message may be used, and is dropped if the view is gone by then.
void LibraryView::copyText(const QUuid& id) {
    const std::optional<QImage> picture = browser_->finishedPicture(id);
    if (!picture) return;
    // Accurate recognition takes a while: the window stays responsive and the
    // answer comes as a message when it is done.
    QtConcurrent::run([image = *picture] { return OCR::recognize(image, false); })
        .then(this, [this](const QString& text) {
            if (text.isEmpty()) {
                HUD::show(QStringLiteral("No text found"), QStringLiteral("text.magnifyingglass"), 1.4);
            } else {
                Clipboard::copyText(text);
                HUD::show(QStringLiteral("Text copied"), QStringLiteral("text.viewfinder"), 1.4);
            }
            // Sent for an empty result too, so listeners learn that the recognition has ended.
            Q_EMIT textRecognised(text);
        });
}

void LibraryView::showInFiles(const QUuid& id) { FileManager::showItems({browser_->storedPicturePath(id)}); }

}  // namespace pictova
