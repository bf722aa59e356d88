#pragma once
// Choosing the stamp: the style bar's button, showing the stamp in question
// with a chevron, and the picker it opens: the recent stamps, the built-in
// groups and the user's own stamps as grids of cells, with buttons to add
// pictures as stamps and to open the stamp folder.

#include "editor/controls/PopoverButton.h"

#include <QStringList>

#include <functional>

class QGridLayout;
class QScrollArea;
class QVBoxLayout;
class QPushButton;

namespace pictova {

class EditorModel;

// One stamp of a grid: a faint tile (tinted for the current stamp) with the
// stamp drawn in the style colour.
class StampCell : public QAbstractButton {
    Q_OBJECT

public:
    StampCell(EditorModel& model, const QString& ref, bool removable, QWidget* parent = nullptr);
    const QString& ref() const { return ref_; }
    bool isCurrent() const;
    // "Remove Stamp", for the user's own stamps only.
    QAction* removeAction() const { return remove_; }
    QSize sizeHint() const override { return QSize(40, 40); }

Q_SIGNALS:
    void removeRequested(const QString& ref);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    EditorModel& model_;
    QString ref_;
    QAction* remove_ = nullptr;
    bool reading_ = false;     // its picture is being read off the main thread
    bool unreadable_ = false;  // the last read gave nothing
};

class StampPicker : public QWidget {
    Q_OBJECT

public:
    // Asks for the picture files to add (parent, message, name filter); an
    // empty list when the user cancels.
    using FilePicker = std::function<QStringList(QWidget* parent, const QString& message, const QString& filter)>;
    // Replaces the open dialog (tests); an empty one restores the real one.
    static void setFilePicker(FilePicker picker);
    // The name filter of the open dialog: PNG, JPEG, TIFF, PDF, SVG, and HEIC
    // where this system can read it.
    static QString fileFilter();
    // Where the file chooser starts: the user's Pictures folder, else the
    // home folder.
    static QString startFolder();

    // `close` runs after a stamp is chosen.
    StampPicker(EditorModel& model, std::function<void()> close, QWidget* parent = nullptr);

    // The section titles, top to bottom.
    QStringList sectionTitles() const;
    // The cells of a section, in order.
    QList<StampCell*> cells(const QString& section) const;
    const QStringList& custom() const { return custom_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* folderButton() const { return folder_; }

    void choose(const QString& ref);
    void addImages();
    void remove(const QString& ref);

private:
    void rebuild();
    void section(QVBoxLayout* column, const QString& title, const QStringList& refs, bool removable);

    EditorModel& model_;
    std::function<void()> close_;
    QStringList custom_;
    QScrollArea* scroll_;
    QWidget* body_ = nullptr;
    QList<QPair<QString, QList<StampCell*>>> sections_;
    QPushButton* add_;
    QPushButton* folder_;
};

class StampPickerButton : public PopoverButton {
    Q_OBJECT

public:
    explicit StampPickerButton(EditorModel& model, QWidget* parent = nullptr);
    // The stamp it shows: a selected stamp mark's, else the current stamp.
    QString shownStamp() const;
    StampPicker* picker() const;
    QSize sizeHint() const override { return QSize(8 + 20 + 4 + 9 + 8, 28); }

protected:
    void paintEvent(QPaintEvent*) override;
    void fill(Popover& popover) override;

private:
    EditorModel& model_;
};

}  // namespace pictova
