/*
 * Turns the open document into a temporary file and lets the user pass it on. A click on the
 * button runs share(), which saves, exports and pops up a menu bound to the exported path. The
 * menu's actions work on that path alone and never go back to the model.
 */
#include "editor/bars/ShareMenu.h"

#include "editing/EditorModel.h"
#include "core/Library.h"
#include "platform/FileManager.h"
#include "platform/Opener.h"
#include "platform/widgets/HUD.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

namespace pictova {

namespace {

// Built on first use and empty until setLauncher() fills it; launch() takes empty to mean
// QProcess. The one instance serves every menu.
ShareMenu::Launcher& launcher() {
    static ShareMenu::Launcher l;
    return l;
}

bool launch(const QString& program, const QStringList& arguments) {
    if (launcher()) return launcher()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

}  // namespace

void ShareMenu::setLauncher(Launcher l) { launcher() = std::move(l); }

ShareMenu::ShareMenu(const QString& path, QWidget* parent) : QMenu(parent), path_(path) {
    // Each share makes a new menu on the heap, so closing has to free it; the button's QPointer
    // then turns null by itself.
    setAttribute(Qt::WA_DeleteOnClose);
    open_ = addAction(QStringLiteral("Open in Default App"), this, [this] {
        // The menu is gone by the time the opener answers; its window is not.
        QObject* context = parentWidget() ? static_cast<QObject*>(parentWidget()) : QCoreApplication::instance();
        // The name is copied into the callback, since path_ goes away with the menu.
        Opener::open(QUrl::fromLocalFile(path_), context, [name = QFileInfo(path_).fileName()] {
            HUD::show(Opener::failureMessage(name), QStringLiteral("exclamationmark.triangle.fill"), 3);
        });
    });
    email_ = addAction(QStringLiteral("Email"), this, [this] {
        // An argument list, never a command line: the file name can hold anything.
        launch(QStringLiteral("xdg-email"), {QStringLiteral("--attach"), path_});
    });
    copy_ = addAction(QStringLiteral("Copy"), this, [this] { copyFile(path_); });
    addSeparator();
    show_ = addAction(QStringLiteral("Show in Files"), this, [this] { FileManager::showItems({path_}); });
}

bool ShareMenu::copyFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray png = file.readAll();
    QImage picture;
    if (!picture.loadFromData(png, "PNG")) return false;
    auto* data = new QMimeData;
    const QUrl url = QUrl::fromLocalFile(path);
    data->setUrls({url});
    data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    data->setData(QStringLiteral("image/png"), png);
    data->setImageData(picture);
    // The clipboard takes ownership of the data. It is created only after both checks, so a failed
    // read or decode leaves the clipboard as it was.
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

// ---- ShareButton --------------------------------------------------------------------

ShareButton::ShareButton(EditorModel& model, QWidget* parent)
    : BarButton(QStringLiteral("square.and.arrow.up"), QStringLiteral("Share"), parent), model_(model) {
    setToolTip(QStringLiteral("Share"));
    connect(this, &QAbstractButton::clicked, this, &ShareButton::share);
}

void ShareButton::share() {
    Q_EMIT aboutToShare();
    model_.saveNow();
    // The library gets only the document's id, so the save has to come first.
    const std::optional<QString> path = model_.library().exportTemp(model_.doc().id);
    if (!path) return;
    if (menu_) menu_->close();
    auto* menu = new ShareMenu(*path, this);
    menu_ = menu;
    menu->popup(mapToGlobal(QPoint(0, height() + 2)));
}

}  // namespace pictova
