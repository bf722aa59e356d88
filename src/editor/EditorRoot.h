#pragma once
// What fills an editor window, top to bottom without gaps: the tool bar, a
// divider, the style bar, a divider, the scroll area with the canvas (it takes
// the remaining height), a divider and the status bar. The tool bar and the
// style bar are set into their places once they are made; an empty place
// takes no room.

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace pictova {

class CenteringScrollArea;
class EditorModel;
class StatusBar;

class EditorRoot : public QWidget {
    Q_OBJECT

public:
    EditorRoot(EditorModel& model, CenteringScrollArea* canvasHost, std::function<void()> zoomFit,
               std::function<void()> zoomActual, QWidget* parent = nullptr);

    // Puts a bar into its place (the root takes it over), replacing any
    // earlier one; null empties the place.
    void setToolBar(QWidget* bar);
    void setStyleBar(QWidget* bar);

    QWidget* toolBar() const { return toolBar_; }
    QWidget* styleBar() const { return styleBar_; }
    CenteringScrollArea* canvasHost() const { return canvasHost_; }
    StatusBar* statusBar() const { return statusBar_; }

private:
    void place(QWidget*& current, QWidget* bar, QVBoxLayout* slot, QWidget* divider);

    EditorModel& model_;
    QVBoxLayout* toolSlot_;
    QVBoxLayout* styleSlot_;
    QWidget* toolDivider_;
    QWidget* styleDivider_;
    QWidget* toolBar_ = nullptr;
    QWidget* styleBar_ = nullptr;
    CenteringScrollArea* canvasHost_;
    StatusBar* statusBar_;
};

}  // namespace pictova
