#pragma once
// A colour well: a swatch of the colour it shows; a click opens the colour
// panel, and every colour the panel reports while it is open is delivered.

#include <QAbstractButton>
#include <QColor>
#include <QColorDialog>
#include <QPointer>

namespace pictova {

class ColorWell : public QAbstractButton {
    Q_OBJECT

public:
    // `alpha`: whether the panel offers opacity.
    explicit ColorWell(bool alpha, QWidget* parent = nullptr);

    QColor color() const { return color_; }
    // Shows a colour (does not deliver it).
    void setColor(const QColor& c);
    // The panel, while it is open.
    QColorDialog* panel() const { return panel_; }
    void openPanel();

    QSize sizeHint() const override { return QSize(38, 22); }

Q_SIGNALS:
    void delivered(const QColor& color);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool alpha_;
    QColor color_ = Qt::white;
    QPointer<QColorDialog> panel_;
};

}  // namespace pictova
