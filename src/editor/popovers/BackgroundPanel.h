#pragma once
// Background removal: the tool-bar button and its panel, which removes
// either the flat colour around the picture's edges or everything but the
// picture's main subject, and restores the background again.

#include "editor/controls/PopoverButton.h"
#include "model/CaptureDoc.h"

#include <QUuid>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace pictova {

class ColorWell;
class BackgroundRemoval;
class FineSlider;
class Segmented;
class Spinner;

class BackgroundPanel : public QWidget {
    Q_OBJECT

public:
    BackgroundPanel(BackgroundRemoval& removal, std::function<void()> close, QWidget* parent = nullptr);

    Segmented* mode() const { return mode_; }
    QLabel* description() const { return description_; }
    QWidget* colorRow() const { return colorRow_; }
    Spinner* colorSpinner() const { return colorSpinner_; }
    ColorWell* colorWell() const { return well_; }
    QWidget* toleranceRow() const { return toleranceRow_; }
    FineSlider* tolerance() const { return tolerance_; }
    QLabel* toleranceValue() const { return toleranceValue_; }
    QCheckBox* connectedSwitch() const { return connected_; }
    QPushButton* restoreButton() const { return restore_; }
    Spinner* busySpinner() const { return busySpinner_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* removeButton() const { return remove_; }

    // "20%": the tolerance as a share of the slider's range.
    static QString toleranceText(double tolerance);

    void sync();

private:
    BackgroundRemoval& removal_;
    std::function<void()> close_;
    std::optional<QUuid> maskID_;
    // The model's colour when the colour panel opened.
    std::optional<RGBA> colorBefore_;
    Segmented* mode_;
    QLabel* description_;
    QWidget* colorRow_;
    Spinner* colorSpinner_;
    ColorWell* well_;
    QWidget* toleranceRow_;
    FineSlider* tolerance_;
    QLabel* toleranceValue_;
    QCheckBox* connected_;
    QPushButton* restore_;
    Spinner* busySpinner_;
    QPushButton* cancel_;
    QPushButton* remove_;
};

class BackgroundButton : public PopoverButton {
    Q_OBJECT

public:
    explicit BackgroundButton(BackgroundRemoval& removal, QWidget* parent = nullptr);
    BackgroundPanel* panel() const;

protected:
    void pressed() override;
    void fill(Popover& popover) override;

private:
    BackgroundRemoval& removal_;
};

}  // namespace pictova
