#pragma once
// The floating panel of a step recording: a red dot (orange while paused),
// the state and the latest step, the thumbnails of the last four steps, and
// the Pause, Undo, Cancel and Done buttons, on a dark rounded panel. It
// follows its recorder and can be dragged by its background.

#include "capture/StepRecorder.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace pictova {

// A button of the panel: a symbol, a plain bordered title or the
// prominent (accent-coloured) title.
class PanelButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Look { symbol, bordered, prominent };
    PanelButton(Look look, const QString& textOrSymbol, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    const QString& symbol() const { return symbol_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    Look look_;
    QString symbol_;
    bool hovered_ = false;
};

class StepPanelView : public QWidget {
    Q_OBJECT

public:
    // Without a parent the view is its own floating window, on top of the
    // others and never taking the focus.
    explicit StepPanelView(StepRecorder* recorder, QWidget* parent = nullptr);

    // "Recording steps", or "Step Capture paused".
    static QString headline(bool paused);
    // "Click through your task" before the first step; then the number of
    // steps and the caption of the last one.
    static QString statusLine(const QList<StepRecorder::Step>& steps);

    PanelButton* pauseButton() const { return pause_; }
    PanelButton* undoButton() const { return undo_; }
    PanelButton* cancelButton() const { return cancel_; }
    PanelButton* doneButton() const { return done_; }

    // Brings everything in line with the recorder. A floating panel that
    // changes size keeps its right end, where the buttons are, in place.
    void sync();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    class Status;

    QPointer<StepRecorder> recorder_;
    Status* status_ = nullptr;
    PanelButton* pause_ = nullptr;
    PanelButton* undo_ = nullptr;
    PanelButton* cancel_ = nullptr;
    PanelButton* done_ = nullptr;
    std::optional<QPoint> dragFrom_;  // where the window was grabbed, in its own coordinates
};

}  // namespace pictova
