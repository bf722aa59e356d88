#pragma once
// The second row of an editor window: the style of the selected marks, or of
// the next mark (colour, line width, font size, fill), the commands on the
// selection (arrange, duplicate, delete), the cut-out tool's settings, rotate
// and flip, Reset Crop, and the stamp, quick style and effects controls.
// Controls whose condition does not hold are left out of the row.

#include "core/Tool.h"

#include <QAbstractButton>
#include <QList>

#include <functional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLayoutItem;
class QMenu;

namespace pictova {

class BarButton;
class BarDivider;
class ColorWell;
class EditorModel;
class FineSlider;
class OverflowButton;
class PopoverButton;
class QuickStyleChips;
class Segmented;

// One palette colour: a circle with a ring around it while it is the style colour.
class Swatch : public QAbstractButton {
    Q_OBJECT

public:
    Swatch(const RGBA& color, QWidget* parent = nullptr);
    const RGBA& color() const { return color_; }
    bool ringed() const { return ringed_; }
    void setRinged(bool on);
    QSize sizeHint() const override { return QSize(30, 30); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    RGBA color_;
    bool ringed_ = false;
};

class StyleBar : public QWidget {
    Q_OBJECT

public:
    // The buttons that open the stamp picker and the effects: each is made,
    // as the bar is built, for the bar. The editor's come from
    // EditorPanels::styleBar().
    using PanelButton = std::function<PopoverButton*(EditorModel& model, QWidget* bar)>;
    struct Panels {
        PanelButton stamps;
        PanelButton effects;
    };

    StyleBar(EditorModel& model, const Panels& panels, QWidget* parent = nullptr);
    ~StyleBar() override;

    // The rules that decide which controls the row holds.
    static std::optional<Annotation::Kind> editedKind(const EditorModel& model);
    static bool showsWidth(const EditorModel& model);
    static bool showsFont(const EditorModel& model);
    static bool showsFill(const EditorModel& model);
    static bool showsStampPicker(const EditorModel& model);
    // "2" for 2.9: the whole-number part.
    static QString wholeText(double value);

    // The row is never wider than the bar: the groups that don't fit wait in
    // the More panel, from the end of the row backwards (Reset Crop, Rotate,
    // the cut-out settings, arrange, Fill, font size, line width, quick
    // styles). The bar can be as narrow as the colours, the stamp picker,
    // Effects and More.
    QSize minimumSizeHint() const override;
    // The width the row needs with every group that can show at once in
    // view (of two groups that never show together, the wider), each at its
    // full size: the width a window gives the bar where the screen has room.
    int widestWidth();
    OverflowButton* moreButton() const { return more_; }
    // The groups waiting in the More panel, in the row's order (some may be
    // left out by their condition, as in the row).
    QList<QWidget*> shelved() const;

    PopoverButton* stampButton() const { return stamp_; }
    QuickStyleChips* chips() const { return chips_; }
    const QList<Swatch*>& swatches() const { return swatches_; }
    ColorWell* colorWell() const { return well_; }
    QWidget* widthGroup() const { return widthGroup_; }
    FineSlider* widthSlider() const { return width_; }
    QLabel* widthValue() const { return widthValue_; }
    QWidget* fontGroup() const { return fontGroup_; }
    FineSlider* fontSlider() const { return font_; }
    QLabel* fontValue() const { return fontValue_; }
    QCheckBox* fillBox() const { return fill_; }
    QWidget* arrangeGroup() const { return arrange_; }
    BarButton* frontButton() const { return front_; }
    BarButton* backButton() const { return back_; }
    BarButton* duplicateButton() const { return duplicate_; }
    BarButton* deleteButton() const { return delete_; }
    QWidget* cutGroup() const { return cutGroup_; }
    Segmented* cutDirection() const { return cutDirection_; }
    QComboBox* cutEdge() const { return cutEdge_; }
    BarButton* rotateButton() const { return rotate_; }
    QMenu* rotateMenu() const { return rotateMenu_; }
    BarButton* resetCropButton() const { return resetCrop_; }
    PopoverButton* effectsButton() const { return effects_; }

    void sync();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // One place in the row: a widget, or the colours' row or the stretch.
    struct Slot {
        QWidget* widget;
        QLayoutItem* item;
    };
    // Moves groups between the row and the More panel so that the row fits.
    void fitRow();
    // The width the row takes with these groups in the More panel.
    int rowWidth(const QList<QWidget*>& shelved) const;

    EditorModel& model_;
    QHBoxLayout* row_;
    QHBoxLayout* colours_;
    QLayoutItem* stretch_;
    BarDivider* arrangeDivider_;
    OverflowButton* more_;
    QList<Slot> slots_;
    QList<QWidget*> collapsing_;
    bool fitting_ = false;
    PopoverButton* stamp_;
    QuickStyleChips* chips_;
    QList<Swatch*> swatches_;
    ColorWell* well_;
    // The style colour when the colour panel opened.
    RGBA colorBefore_;
    QWidget* widthGroup_;
    FineSlider* width_;
    QLabel* widthValue_;
    QWidget* fontGroup_;
    FineSlider* font_;
    QLabel* fontValue_;
    QCheckBox* fill_;
    QWidget* arrange_;
    BarButton* front_;
    BarButton* back_;
    BarButton* duplicate_;
    BarButton* delete_;
    QWidget* cutGroup_;
    Segmented* cutDirection_;
    QComboBox* cutEdge_;
    BarButton* rotate_;
    QMenu* rotateMenu_;
    BarButton* resetCrop_;
    PopoverButton* effects_;
};

}  // namespace pictova
