#pragma once
// The application delegate: the one object the entry point creates, which
// decides at the end of launching what this process is for.

#include <QObject>
#include <QPointer>

#include <functional>

namespace pictova {

class AppDelegate : public QObject {
    Q_OBJECT

public:
    // The runs that can replace a normal launch. They live in layers above the
    // shell, so the entry point hands them in.
    struct Runs {
        // Runs the self-test when it is asked for; true when it ran.
        std::function<bool()> selfTest;
        // Start a documentation run when one is asked for; true when one
        // started (it ends the process itself).
        std::function<bool()> recipes;
        std::function<bool()> uiShots;
    };

    // Queues finishLaunching() for the first turn of the event loop.
    explicit AppDelegate(Runs runs, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The delegate, once launching has begun; empty before and after.
    static AppDelegate* shared();

    // Records the delegate as shared(), then runs the self-test when it is
    // asked for and ends the application when it has run.
    void finishLaunching();

    // Makes the application a tray-only accessory while no editor window is
    // open and the library window is hidden, and a regular application
    // otherwise. Editor and library windows call it when they open and close.
    void updateDockIcon();

private:
    Runs runs_;
    static QPointer<AppDelegate> shared_;
};

}  // namespace pictova
