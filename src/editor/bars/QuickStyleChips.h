#pragma once
// The saved quick styles of the tool being styled, as small chips that apply
// their style on a click (a chip's context menu deletes it), followed by a
// plus button that saves the current style as a new quick style.

#include "core/QuickStyle.h"

#include <QAbstractButton>
#include <QList>

class QHBoxLayout;

namespace pictova {

class BarButton;
class EditorModel;

class QuickStyleChip : public QAbstractButton {
    Q_OBJECT

public:
    QuickStyleChip(EditorModel& model, const QuickStyle& quick, QWidget* parent = nullptr);
    const QuickStyle& quickStyle() const { return quick_; }
    // The chip's style equals the current style in every field.
    bool isCurrent() const;
    QAction* deleteAction() const { return delete_; }

    // Outline width of a box preview: lineWidth / 3, within 1.5 ... 4.
    static double outlineWidth(double lineWidth);
    // Ink of the text on a callout or step preview: black on light colours.
    static QColor contrastInk(const RGBA& color);

    static QSize chipSize() { return QSize(30, 24); }
    QSize sizeHint() const override { return chipSize(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    EditorModel& model_;
    QuickStyle quick_;
    QAction* delete_;
};

class QuickStyleChips : public QWidget {
    Q_OBJECT

public:
    explicit QuickStyleChips(EditorModel& model, QWidget* parent = nullptr);

    // Whether the group shows at all: a tool that makes marks, or a selection.
    static bool shows(const EditorModel& model);
    QList<QuickStyleChip*> chips() const { return chips_; }
    BarButton* plusButton() const { return plus_; }
    // The width of the group for the tool with the most quick styles.
    int widestWidth() const;

    void sync();

private:
    void rebuild();

    EditorModel& model_;
    QHBoxLayout* row_;
    QList<QuickStyleChip*> chips_;
    QList<QuickStyle> shown_;
    BarButton* plus_;
};

}  // namespace pictova
