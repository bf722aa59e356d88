#pragma once
// Sharing the finished picture: the share button writes it as a temporary
// PNG file and offers what can be done with that file: open it in the
// default application, attach it to a new e-mail, copy it, or show it in
// the file manager.

#include "editor/controls/BarControls.h"

#include <QMenu>
#include <QPointer>

#include <functional>

namespace pictova {

class EditorModel;

class ShareMenu : public QMenu {
    Q_OBJECT

public:
    // Starts a program with an argument list, without a shell; true when started.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
    // Replaces how programs are started (tests); an empty one restores the real one.
    static void setLauncher(Launcher launcher);

    // The menu for the picture file at `path`.
    ShareMenu(const QString& path, QWidget* parent = nullptr);

    const QString& path() const { return path_; }
    QAction* openAction() const { return open_; }
    QAction* emailAction() const { return email_; }
    QAction* copyAction() const { return copy_; }
    QAction* showAction() const { return show_; }

    // Puts the file on the clipboard: as a file for file managers and as its
    // picture for every other application. False when the file can't be read.
    static bool copyFile(const QString& path);

private:
    QString path_;
    QAction* open_;
    QAction* email_;
    QAction* copy_;
    QAction* show_;
};

class ShareButton : public BarButton {
    Q_OBJECT

public:
    explicit ShareButton(EditorModel& model, QWidget* parent = nullptr);

    // Saves the document, writes the finished picture to a temporary file and
    // opens the menu for it below the button; nothing when the file can't be
    // written.
    void share();
    // The menu while it is open.
    ShareMenu* menu() const { return menu_; }

Q_SIGNALS:
    // Before the document is saved for sharing: the moment to finish what is
    // still being typed.
    void aboutToShare();

private:
    EditorModel& model_;
    QPointer<ShareMenu> menu_;
};

}  // namespace pictova
