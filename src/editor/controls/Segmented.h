#pragma once
// A segmented control: a row of joined choices, exactly one of them chosen.

#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QToolButton;

namespace pictova {

class Segmented : public QWidget {
    Q_OBJECT

public:
    explicit Segmented(QWidget* parent = nullptr);

    // Adds a choice shown as `title`, or as the named symbol when one is given
    // (then `title` is its tool tip and accessible name).
    QToolButton* addSegment(const QString& title, const QString& symbol = QString());
    int current() const;
    // Marks a choice without announcing it.
    void setCurrent(int index);
    QToolButton* segment(int index) const;
    int count() const;

Q_SIGNALS:
    // The user chose a segment.
    void chosen(int index);

private:
    QButtonGroup* group_;
    QHBoxLayout* row_;
};

}  // namespace pictova
