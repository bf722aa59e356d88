/*
 * Maps linearly between a QSlider's integer positions and doubles, reporting every position change
 * as a double except those setDoubleValue makes.
 */
#include "editor/controls/FineSlider.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace pictova {

FineSlider::FineSlider(double minimum, double maximum, int steps, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), min_(minimum), max_(maximum) {
    setRange(0, steps);
    setSingleStep(std::max(1, steps / 100));
    setPageStep(std::max(1, steps / 10));
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QSlider::valueChanged, this, [this](int position) { Q_EMIT delivered(valueAt(position)); });
}

double FineSlider::valueAt(int position) const {
    if (position <= minimum()) return min_;
    if (position >= maximum()) return max_;
    return min_ + (max_ - min_) * double(position - minimum()) / double(maximum() - minimum());
}

void FineSlider::setDoubleValue(double v) {
    // An empty range gives share 0 instead of dividing by zero.
    const double share = max_ > min_ ? (std::clamp(v, min_, max_) - min_) / (max_ - min_) : 0;
    const QSignalBlocker quiet(this);
    // Over 0 to 0.4 with 400 steps, 0.08 gives share 0.2 and position 80.
    setValue(minimum() + int(std::lround(share * (maximum() - minimum()))));
}

}  // namespace pictova
