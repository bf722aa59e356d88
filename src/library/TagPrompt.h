#pragma once
// The "Add tag" prompt: a small window-modal alert with a "Tag" field and the
// buttons "Add" and "Cancel"; either button closes it. Its field starts with
// the text it is given, so an unfinished tag comes back the next time.

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace pictova {

class TagPrompt : public QDialog {
    Q_OBJECT

public:
    // `add` gets the field's text on Add; `cancel` runs on Cancel, Escape and
    // the window's close button.
    TagPrompt(const QString& text, std::function<void(const QString&)> add, std::function<void()> cancel,
              QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Edits of the field, as they happen.
    std::function<void(const QString&)> edited;

private:
    QLineEdit* field_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool answered_ = false;
};

}  // namespace pictova
