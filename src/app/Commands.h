#pragma once
// Routing of the document, editing and window commands of the menu bar: to
// the text field being edited, else to the first widget from the focus up to
// the window that takes the command, else to the window itself. A widget
// takes commands by also deriving from CommandTarget.

#include <QString>

class QWidget;

namespace pictova {

enum class Command {
    save,
    exportImage,
    print,
    close,
    undo,
    redo,
    cut,
    copy,
    paste,
    duplicate,
    remove,
    selectAll,
    minimize,
    zoom,
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // Whether the command applies now; only then is perform() called.
    virtual bool canPerform(Command command) const = 0;
    virtual void perform(Command command) = 0;
    // The name of what the command would undo or redo ("Add Arrow"); empty
    // when the step has none or the command names nothing.
    virtual QString commandName(Command command) const {
        (void)command;
        return {};
    }
};

namespace Commands {

// Whether `command` would do something in `window` (the active window when
// null), and doing it; perform() answers whether anything took it.
bool canPerform(Command command, QWidget* window = nullptr);
bool perform(Command command, QWidget* window = nullptr);
// The name the target that would take `command` gives it (see
// CommandTarget::commandName); empty when none takes it.
QString name(Command command, QWidget* window = nullptr);

// The same for one text field, whether it has the focus or not: false for
// any other widget and any command a text field doesn't take.
bool canPerformOn(Command command, QWidget* field);
bool performOn(Command command, QWidget* field);

// Whether the widget is a text field that takes the editing commands itself.
bool isTextField(QWidget* widget);
// Inserts text at the cursor of an editable text field; nothing for any
// other widget, a read-only or disabled field, or empty text.
void insertText(QWidget* field, const QString& text);

}  // namespace Commands

}  // namespace pictova
