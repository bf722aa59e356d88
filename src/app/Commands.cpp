/*
 * Finds who takes a command and asks, runs or names it through one shared walk, so that the three
 * answers come from the same rules. route() climbs from the focus to the window, trying each
 * widget as a text field and then as a CommandTarget, and falls back to what the window itself can
 * do. It wraps the work in a closure and hands that to the caller's function, which runs it or
 * drops it. canPerformOn() and performOn() skip the walk and address one field.
 */
#include "app/Commands.h"

#include "platform/x11/ClipboardOffer.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

namespace pictova::Commands {

namespace {

// What a text field does with the editing commands; nothing when `w` is no
// text field or the command is none of its own.
std::optional<bool> textCan(QWidget* w, Command c) {
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        const bool editable = !line->isReadOnly();
        switch (c) {
        // A field that masks its text, such as a password field, gives nothing to the clipboard;
        // deleting from it is still allowed below.
        case Command::cut: return editable && line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
        case Command::copy: return line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
        // Known without asking the program that holds the clipboard, which
        // may never answer.
        case Command::paste: return editable && ClipboardOffer::shared().hasText();
        case Command::remove: return editable && line->hasSelectedText();
        case Command::selectAll: return !line->text().isEmpty();
        // No value differs from false: it lets route() ask the widgets further up, so Undo in a
        // text field goes on to a target around it.
        default: return std::nullopt;
        }
    }
    QTextEdit* rich = qobject_cast<QTextEdit*>(w);
    QPlainTextEdit* plain = qobject_cast<QPlainTextEdit*>(w);
    if (!rich && !plain) return std::nullopt;
    const bool editable = rich ? !rich->isReadOnly() : !plain->isReadOnly();
    const bool selected = rich ? rich->textCursor().hasSelection() : plain->textCursor().hasSelection();
    switch (c) {
    case Command::cut: return editable && selected;
    case Command::copy: return selected;
    case Command::paste: return editable && ClipboardOffer::shared().hasText();
    case Command::remove: return editable && selected;
    case Command::selectAll: return true;
    default: return std::nullopt;
    }
}

// Pastes into the text field: at once from our own clipboard, else when the
// program that holds it has sent the text (nothing when it doesn't in time).
void pasteInto(QWidget* w) {
    ClipboardOffer& offer = ClipboardOffer::shared();
    if (offer.local()) {
        if (auto* line = qobject_cast<QLineEdit*>(w)) line->paste();
        if (auto* rich = qobject_cast<QTextEdit*>(w)) rich->paste();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) plain->paste();
        return;
    }
    // The field may be deleted before the text arrives; the QPointer is then null, and
    // insertText() ignores it. It also checks again that the field is still editable.
    offer.fetchText(w, [field = QPointer<QWidget>(w)](const QString& text) { insertText(field, text); });
}

// Checks nothing itself: callers must have had true from textCan() for the same widget and
// command.
void textDo(QWidget* w, Command c) {
    if (c == Command::paste) {
        pasteInto(w);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        switch (c) {
        case Command::cut: line->cut(); break;
        case Command::copy: line->copy(); break;
        case Command::remove: line->del(); break;
        case Command::selectAll: line->selectAll(); break;
        default: break;
        }
        return;
    }
    // Generic because the two editors offer the same calls but share no base class that declares
    // them.
    auto edit = [c](auto* e) {
        switch (c) {
        case Command::cut: e->cut(); break;
        case Command::copy: e->copy(); break;
        // textCursor() returns a copy, but removing through it changes the document itself.
        case Command::remove: e->textCursor().removeSelectedText(); break;
        case Command::selectAll: e->selectAll(); break;
        default: break;
        }
    };
    if (auto* rich = qobject_cast<QTextEdit*>(w)) edit(rich);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) edit(plain);
}

// Any widget inside a window will do, since it is resolved to its top-level window. The result is
// null when none is given and none is active.
QWidget* windowFor(QWidget* window) {
    if (window) return window->window();
    return QApplication::activeWindow();
}

bool windowCommand(Command c) { return c == Command::close || c == Command::minimize || c == Command::zoom; }

// The responder for `c` in `window`: calls `take` with what it would do
// and the target that would do it (none for a text field or the window
// itself), and answers what `take` answers; false when none takes it.
template <class Take>
bool route(Command c, QWidget* window, Take take) {
    window = windowFor(window);
    if (!window) return false;
    // A window remembers its focus widget while it is inactive, so this also works when the focus
    // is elsewhere.
    QWidget* focus = window->focusWidget();
    if (!focus && QApplication::focusWidget() && QApplication::focusWidget()->window() == window)
        focus = QApplication::focusWidget();
    // The window is the last one asked. Going on to its parent would let a dialog's command reach
    // the window that owns the dialog.
    for (QWidget* w = focus; w; w = w == window ? nullptr : w->parentWidget()) {
        if (std::optional<bool> text = textCan(w, c)) {
            // With the caret in a field and nothing selected, Delete ends here, so a target around
            // the field doesn't delete something of its own.
            if (!*text) return false;  // a text field being edited keeps its own commands
            return take([w, c] { textDo(w, c); }, nullptr);
        }
        // A target that refuses doesn't end the walk; the widgets above it are asked next.
        if (auto* target = dynamic_cast<CommandTarget*>(w); target && target->canPerform(c))
            return take([target, c] { target->perform(c); }, target);
    }
    // With a focus widget the loop has already asked the window; without one the loop never ran.
    if (focus == nullptr)
        if (auto* target = dynamic_cast<CommandTarget*>(window); target && target->canPerform(c))
            return take([target, c] { target->perform(c); }, target);
    if (!windowCommand(c)) return false;
    const auto run = [window, c] {
        switch (c) {
        case Command::close: window->close(); break;
        case Command::minimize: window->showMinimized(); break;
        case Command::zoom: window->isMaximized() ? window->showNormal() : window->showMaximized(); break;
        default: break;
        }
    };
    return take(run, nullptr);
}

}  // namespace

// Answers true without calling the closure, so asking changes nothing.
bool canPerform(Command command, QWidget* window) {
    return route(command, window, [](auto&&, CommandTarget*) { return true; });
}

void insertText(QWidget* field, const QString& text) {
    // Inserting replaces the current selection, as a paste does.
    if (!field || text.isEmpty() || !field->isEnabled()) return;
    if (auto* line = qobject_cast<QLineEdit*>(field); line && !line->isReadOnly()) line->insert(text);
    if (auto* rich = qobject_cast<QTextEdit*>(field); rich && !rich->isReadOnly()) rich->insertPlainText(text);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field); plain && !plain->isReadOnly()) plain->insertPlainText(text);
}

// A null field counts as no text field and gives false.
bool canPerformOn(Command command, QWidget* field) { return textCan(field, command).value_or(false); }

bool performOn(Command command, QWidget* field) {
    if (!canPerformOn(command, field)) return false;
    textDo(field, command);
    return true;
}

bool isTextField(QWidget* widget) {
    return qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) ||
           qobject_cast<QPlainTextEdit*>(widget);
}

bool perform(Command command, QWidget* window) {
    return route(command, window, [](auto&& run, CommandTarget*) {
        run();
        return true;
    });
}

QString name(Command command, QWidget* window) {
    QString out;
    // The target is null when a text field or the window itself takes the command, and the name
    // then stays empty.
    route(command, window, [&out, command](auto&&, CommandTarget* target) {
        if (target) out = target->commandName(command);
        return true;
    });
    return out;
}

}  // namespace pictova::Commands
