#pragma once
// A colour well: a swatch of the colour it shows; a click opens the colour
// panel over the window the well is in (over the editor window when the well
// is in a popover, which stays open meanwhile). Every colour the panel reports
// while it is open is delivered at once, so the change shows live; OK keeps
// the last one, Cancel asks the owner to put back what it had before.

#include <QAbstractButton>
#include <QColor>
#include <QColorDialog>
#include <QPointer>

#include <memory>

namespace pictova {

class EditorModel;

class ColorWell : public QAbstractButton {
    Q_OBJECT

public:
    // `alpha`: whether the panel offers opacity.
    explicit ColorWell(bool alpha, QWidget* parent = nullptr);
    ~ColorWell() override;

    QColor color() const { return color_; }
    // Shows a colour (does not deliver it).
    void setColor(const QColor& c);
    // Makes each visit to the panel one undo step of `model`, whatever the
    // number of colours delivered meanwhile; a cancelled visit's step is taken
    // back, with the changes it recorded.
    void keepOneStep(EditorModel& model);
    // The panel, while it is open.
    QColorDialog* panel() const;
    void openPanel();

    QSize sizeHint() const override { return QSize(38, 22); }

Q_SIGNALS:
    void panelOpened();
    void delivered(const QColor& color);
    // The user cancelled a visit that delivered colours: what they changed
    // outside the undo history is to be put back now (the visit's undo step
    // is taken back right after).
    void cancelled();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // The colour as this well keeps it (opaque unless it offers opacity).
    QColor own(const QColor& c) const;
    void deliver(const QColor& c);
    void finish(bool kept);

    bool alpha_;
    QColor color_ = Qt::white;
    QPointer<QColorDialog> panel_;
    // The colour the visit started from, and whether it delivered anything.
    QColor before_;
    bool deliveredAny_ = false;
    QPointer<EditorModel> model_;
    struct Hold;
    std::unique_ptr<Hold> hold_;
};

}  // namespace pictova
