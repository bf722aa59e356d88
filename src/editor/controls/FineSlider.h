#pragma once
// A horizontal slider over a continuous range: the integer positions of the
// underlying slider are spread finely over [minimum, maximum], so both ends
// are reached exactly and the values in between need not be whole numbers.

#include <QSlider>

namespace pictova {

class FineSlider : public QSlider {
    Q_OBJECT

public:
    // `steps` positions between the two ends.
    FineSlider(double minimum, double maximum, int steps = 1000, QWidget* parent = nullptr);

    double minimumValue() const { return min_; }
    double maximumValue() const { return max_; }
    double doubleValue() const { return valueAt(value()); }
    // Moves the knob to the nearest position without delivering a value.
    void setDoubleValue(double v);
    // The value at a slider position (the ends give exactly minimum and maximum).
    double valueAt(int position) const;

Q_SIGNALS:
    // Every value the user (or a key) sets.
    void delivered(double value);

private:
    double min_;
    double max_;
};

}  // namespace pictova
