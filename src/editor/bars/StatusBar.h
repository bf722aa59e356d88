#pragma once
// The thin line at the bottom of an editor window: the picture's size, the
// application it came from, a hint for the current tool, the Fit and 100%
// buttons and the zoom.

#include <QWidget>

#include <functional>

class QLabel;

namespace pictova {

class EditorModel;
enum class Tool;

class StatusBar : public QWidget {
    Q_OBJECT

public:
    StatusBar(EditorModel& model, std::function<void()> zoomFit, std::function<void()> zoomActual,
              QWidget* parent = nullptr);

    // The hint for a tool; the cut-out and edit-text hints depend on the cut
    // direction and on whether the picture's text has been read.
    static QString hint(Tool tool, bool cutVertical, bool textLinesKnown);
    // "1280 × 720 px": the canvas size in whole pixels.
    static QString sizeText(QSizeF canvas);
    // "50%": the zoom in whole percent, halves away from zero.
    static QString zoomText(double zoom);

    void sync();

    QLabel* sizeLabel() const { return size_; }
    QLabel* sourceLabel() const { return source_; }
    QLabel* hintLabel() const { return hint_; }
    QLabel* zoomLabel() const { return zoom_; }

private:
    EditorModel& model_;
    QLabel* size_;
    QLabel* source_;
    QLabel* hint_;
    QLabel* zoom_;
};

}  // namespace pictova
