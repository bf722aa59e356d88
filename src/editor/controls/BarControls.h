#pragma once
// The small controls the editor's bars and popovers are made of: a flat
// button showing a named symbol (and optionally a title), a thin divider and
// a small busy spinner.

#include <QAbstractButton>
#include <QColor>
#include <QTimer>

class QLabel;

namespace pictova {

// The current choice and focus rings use the desktop's accent colour.
QColor accentColor(const QWidget* w);
// The ordinary text colour of a widget at `opacity`.
QColor primaryColor(const QWidget* w, double opacity = 1);
// Doubles "&" so that a text from outside shows as it stands in a button or
// check-box title.
QString escapeMnemonic(QString text);
// A tool tip that shows a text from outside (read from a picture, a file name)
// as it stands: text that a tool tip would take for markup is turned into
// markup that shows it literally; any other text is left unchanged.
QString plainToolTip(const QString& text);
// A label in the caption style (small, secondary colour), plain text.
QLabel* captionLabel(const QString& text, QWidget* parent = nullptr);
// A bold label for the first line of a popover.
QLabel* headlineLabel(const QString& text, QWidget* parent = nullptr);
// A wrapping description in the secondary colour, plain text.
QLabel* noteLabel(const QString& text, QWidget* parent = nullptr);

// A borderless button: a symbol, optionally followed by a title and a small
// chevron. When `current` it takes the accent colour on a pale accent tile;
// otherwise it shows a faint tile under the mouse. The title is also the
// accessible name.
class BarButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit BarButton(const QString& symbol, const QString& title = QString(), QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }
    void setSymbol(const QString& symbol);
    // Shows the title beside the symbol (else the symbol alone).
    void setTitleShown(bool shown);
    bool titleShown() const { return titleShown_; }
    void setChevron(bool on);
    bool isCurrent() const { return current_; }
    void setCurrent(bool on);
    // Symbol size in pixels.
    void setSymbolSize(double side);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    // Focus that came from the keyboard, which the ring shows.
    bool keyboardFocus() const { return keyboardFocus_; }

private:
    bool keyboardFocus_ = false;
    QString symbol_;
    bool titleShown_ = false;
    bool chevron_ = false;
    bool current_ = false;
    bool hover_ = false;
    double symbolSide_ = 17;
};

// A vertical line `height` pixels high, for separating groups in a bar.
class BarDivider : public QWidget {
    Q_OBJECT

public:
    explicit BarDivider(int height, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A small indeterminate progress indicator; it turns only while visible.
class Spinner : public QWidget {
    Q_OBJECT

public:
    explicit Spinner(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QTimer timer_;
    int phase_ = 0;
};

}  // namespace pictova
