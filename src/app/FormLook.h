#pragma once
// The grouped form of the settings window and the preset editor: titled
// sections whose rows sit on one rounded card with hairlines between them,
// switches and steppers for their controls. Colours come from the palette.

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace pictova::FormLook {

QFont bodyFont();
QFont captionFont();
QFont monoFont();
QColor secondaryText(const QPalette& palette);
QIcon symbolIcon(const QString& name, int points, const QColor& colour);
// A symbol drawn as a fixed-size label.
QLabel* symbolLabel(const QString& name, int points, const QColor& colour, QWidget* parent = nullptr);
// A label in the caption font and the secondary colour that wraps.
QLabel* captionLabel(const QString& text, QWidget* parent = nullptr);
// A flat button drawn as a link in the accent colour.
QPushButton* linkButton(const QString& title, QWidget* parent = nullptr);
// A flat button showing only a symbol.
QPushButton* symbolButton(const QString& symbol, const QString& toolTip, QWidget* parent = nullptr);
// Text for a button or check-box title: "&" doubled so that it shows.
QString buttonTitle(QString text);
// The path with a leading home folder shown as "~"; a home folder elsewhere
// in the path stays as it is.
QString tildePath(const QString& path, QString home);
// A row: the text on the left, the control on the right.
QWidget* row(const QString& text, QWidget* control, QWidget* parent = nullptr);

// An on/off switch, checkable, with its text on the left.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint&) const override { return true; }
};

// A whole number between two limits with "−" and "+" buttons and a label
// that shows it (through `format`).
class Stepper : public QWidget {
    Q_OBJECT
public:
    Stepper(int minimum, int maximum, std::function<QString(int)> format, QWidget* parent = nullptr);
    int value() const { return value_; }
    void setValue(int value);  // clamped; emits valueChanged when it changes
    QLabel* label() const { return label_; }
    QAbstractButton* down() const { return down_; }
    QAbstractButton* up() const { return up_; }

Q_SIGNALS:
    void valueChanged(int value);

private:
    void sync();
    int minimum_, maximum_, value_;
    std::function<QString(int)> format_;
    QLabel* label_;
    QAbstractButton* down_;
    QAbstractButton* up_;
};

// One titled group of rows with an optional footer.
class Section : public QWidget {
    Q_OBJECT
public:
    explicit Section(const QString& title, QWidget* parent = nullptr);
    void addRow(QWidget* row);
    // Shows or hides one row, with the hairlines around it.
    void setRowVisible(QWidget* row, bool visible);
    // Removes and deletes every row from `first` on.
    void removeRows(int first = 0);
    int rowCount() const { return int(rows_.size()); }
    void setFooter(const QString& text);
    QLabel* header() const { return header_; }

private:
    void relayout();
    QLabel* header_;
    QFrame* card_;
    QVBoxLayout* cardLayout_;
    QLabel* footer_ = nullptr;
    QList<QWidget*> rows_;
};

}  // namespace pictova::FormLook
