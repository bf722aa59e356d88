#pragma once
// One card of the template picker: the template's symbol, its title and a
// line under it, on a rounded tile that is tinted and outlined when chosen and
// faded when the template does not fit the chosen captures.

#include "core/Template.h"

#include <QWidget>

namespace pictova {

class TemplateCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinimumHeight = 110;

    TemplateCard(Template layout, QWidget* parent = nullptr);

    Template layout() const { return layout_; }
    void setState(bool valid, bool chosen, const QString& line);
    bool isValid() const { return valid_; }
    bool isChosen() const { return chosen_; }
    QString line() const { return line_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void tapped(Template layout);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Template layout_;
    bool valid_ = true;
    bool chosen_ = false;
    QString line_;
};

}  // namespace pictova
