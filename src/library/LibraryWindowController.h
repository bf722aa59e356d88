#pragma once
// The one library window of the process. show() makes it on first use and
// brings it to the front afterwards; closing it only hides it, so the browser
// keeps its filter, search, selection and thumbnail size. Its frame is kept
// under "PictovaLibrary" in the settings store and restored at the next run;
// without a stored frame it opens 1040 x 680 in the middle of the screen.
// Showing and hiding it tell the application delegate, which decides whether
// the application shows as a regular one. Main thread only.

#include <QObject>
#include <QPointer>
#include <QTimer>

class QMainWindow;
class QSettings;

namespace pictova {

class Library;
class LibraryView;

class LibraryWindowController : public QObject {
    Q_OBJECT

public:
    static constexpr int kWidth = 1040;
    static constexpr int kHeight = 680;
    static constexpr int kMinimumWidth = 720;
    static constexpr int kMinimumHeight = 440;

    // Makes the shared controller on the shared library the first time, then
    // shows its window in front and active.
    static void show();
    // The shared controller; null until the first show().
    static LibraryWindowController* shared();
    // Whether the shared window exists and is visible.
    static bool windowVisible();

    // A controller and its (hidden) window on any library, with its frame
    // kept in `store` (tests, benchmarks).
    LibraryWindowController(Library& library, QSettings& store, QObject* parent = nullptr);
    ~LibraryWindowController() override;

    QMainWindow* window() const { return window_; }
    LibraryView* view() const { return view_; }

    // Shows the window in front and active, then tells the delegate.
    void showWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saveFrame();

    QSettings& store_;
    QMainWindow* window_ = nullptr;
    LibraryView* view_ = nullptr;
    QTimer frameSave_;
};

}  // namespace pictova
