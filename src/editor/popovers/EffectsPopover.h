#pragma once
// The finishing effects of the whole picture: border (width, colour), drop
// shadow, rounded corners, and the picture's colour filter. `EffectsMenu` is
// the style bar's button that opens them in a popover; every value a control
// delivers is one edit of the document with its own undo step, except that a
// visit to the colour panel is one step however many colours it reports.

#include "editor/controls/PopoverButton.h"

class QCheckBox;
class QComboBox;
class QFormLayout;

namespace pictova {

class ColorWell;
class EditorModel;
class FineSlider;

class EffectsPopover : public QWidget {
    Q_OBJECT

public:
    explicit EffectsPopover(EditorModel& model, QWidget* parent = nullptr);

    QCheckBox* borderBox() const { return border_; }
    FineSlider* widthSlider() const { return width_; }
    ColorWell* colorWell() const { return color_; }
    QCheckBox* shadowBox() const { return shadow_; }
    QComboBox* filterPicker() const { return filter_; }
    FineSlider* cornerSlider() const { return corner_; }
    // Whether the border's width and colour rows are shown.
    bool borderRowsShown() const;

    void sync();

private:
    EditorModel& model_;
    QFormLayout* form_;
    QCheckBox* border_;
    FineSlider* width_;
    ColorWell* color_;
    QCheckBox* shadow_;
    QComboBox* filter_;
    FineSlider* corner_;
};

class EffectsMenu : public PopoverButton {
    Q_OBJECT

public:
    explicit EffectsMenu(EditorModel& model, QWidget* parent = nullptr);
    EffectsPopover* panel() const;

protected:
    void fill(Popover& popover) override;

private:
    EditorModel& model_;
};

}  // namespace pictova
