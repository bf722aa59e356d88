#pragma once
// The frameless window that puts one SelectionView over a whole display,
// above every other window, holding the keyboard and the pointer while it is
// up. While the key window holds the pointer, the server reports every
// pointer event to it, also those over the other displays: it hands those on
// to the view of the overlay under the pointer.

#include "platform/Screens.h"

#include <QWidget>

namespace pictova {

class SelectionView;

class SelectionWindow : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of `view`, which fills the window.
    SelectionWindow(const Screen& screen, SelectionView* view);

    const Screen& screen() const { return screen_; }
    SelectionView* view() const { return view_; }

    // Deletes the view (later: it may be answering right now), leaving the
    // window empty and hidden for another request.
    void releaseView();
    // Puts a view for a display of the same frame into an empty window.
    void setView(const Screen& screen, SelectionView* view);

    // Shows the window over its display; the key window also takes the
    // keyboard and the pointer and gets the input focus.
    void present(bool key);
    // Gives the keyboard and pointer back and hides the window.
    void dismiss();
    // Whether the key window holds the keyboard and the pointer by now.
    bool holdsInput() const { return holdsInput_; }

    ~SelectionWindow() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void takeInput(int attemptsLeft);
    // Hands a pointer event outside this display to the overlay under it.
    void handOn(QMouseEvent* event);

    Screen screen_;
    SelectionView* view_;
    bool key_ = false;
    bool holdsInput_ = false;
};

}  // namespace pictova
