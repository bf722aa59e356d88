#pragma once
// The one library window of the process. show() makes it on first use and
// brings it to the front afterwards; closing it only hides it, so the browser
// keeps its filter, search, selection and thumbnail size. Its frame is kept
// under "PictovaLibrary" in the settings store and restored at the next run;
// without a stored frame it opens 1040 x 680 in the middle of the screen,
// frame included.
// Showing and hiding it are announced, so that the shell can decide whether
// the application shows as a regular one. Main thread only.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>

class QMainWindow;
class QSettings;

namespace pictova {

class AppCommands;
class Library;
class LibraryView;

class LibraryWindowController : public QObject {
    Q_OBJECT

public:
    static constexpr int kWidth = 1040;
    static constexpr int kHeight = 680;
    static constexpr int kMinimumWidth = 720;
    static constexpr int kMinimumHeight = 440;

    // A controller and its (hidden) window on a library, with its frame kept
    // in `store` and the application's commands in its menu bar.
    LibraryWindowController(Library& library, QSettings& store, AppCommands& commands, QObject* parent = nullptr);
    ~LibraryWindowController() override;

    QMainWindow* window() const { return window_; }
    LibraryView* view() const { return view_; }

    // Shows the window in front and active.
    void showWindow();
    bool windowVisible() const;

Q_SIGNALS:
    // A document is to be shown in its editor.
    void editorRequested(const QUuid& id);
    // The window was shown or has closed.
    void visibilityChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saveFrame();
    // Puts the window, with its frame as far as it is known, in the middle of
    // its screen's free area.
    void centre();

    QSettings& store_;
    QMainWindow* window_ = nullptr;
    LibraryView* view_ = nullptr;
    QTimer frameSave_;
    // Opened without a stored frame and not yet centred with its real frame.
    bool centreFrame_ = false;
};

}  // namespace pictova
