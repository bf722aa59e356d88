/*
 * Filters the application's events and takes over paste keys, context menus and middle clicks
 * meant for text fields. Each event goes through eventFilter(), which finds the field with
 * fieldOf(), decides whether Qt's own handling will do, and otherwise hands the work to Commands
 * or ClipboardOffer. Returning true there swallows the event, so the field doesn't act on it a
 * second time. Text may arrive after the event is over, and menu entries run later still, so both
 * hold the field through a QPointer.
 */
#include "app/TextFieldPaste.h"

#include "app/Commands.h"
#include "platform/x11/ClipboardOffer.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

namespace pictova {

TextFieldPaste::TextFieldPaste(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("textFieldPaste"));
}

void TextFieldPaste::install() {
    // The application object owns the filter, and the QPointer turns null when the filter is
    // destroyed, so this never refers to a deleted one.
    static QPointer<TextFieldPaste> filter;
    if (filter || !qApp) return;
    filter = new TextFieldPaste(qApp);
    qApp->installEventFilter(filter);
}

QWidget* TextFieldPaste::fieldOf(QWidget* widget) {
    if (!widget) return nullptr;
    if (Commands::isTextField(widget)) return widget;
    // QAbstractSpinBox::lineEdit() is protected, so the field is looked up among the direct
    // children.
    if (qobject_cast<QAbstractSpinBox*>(widget)) return widget->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->isEditable() ? combo->lineEdit() : nullptr;
    QWidget* parent = widget->parentWidget();
    // Events for a text edit arrive at its viewport, a child widget. Line edits are left out
    // because their children, such as a clear button, are controls of their own and not the
    // editing surface.
    if (parent && Commands::isTextField(parent) && !qobject_cast<QLineEdit*>(parent)) return parent;  // a viewport
    return nullptr;
}

void TextFieldPaste::showMenu(QWidget* field, const QPoint& at) {
    field->setFocus(Qt::PopupFocusReason);
    // popup() returns while the menu is still open, so the menu lives on the heap and deletes
    // itself on closing. As a child of the field it also goes if the field goes first.
    auto* menu = new QMenu(field);
    menu->setObjectName(QStringLiteral("textFieldMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Undo and redo are offered for a QLineEdit only; other text fields start with Cut.
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        QAction* undo = menu->addAction(QStringLiteral("&Undo"), line, &QLineEdit::undo);
        undo->setShortcut(QKeySequence::Undo);
        undo->setEnabled(!line->isReadOnly() && line->isUndoAvailable());
        QAction* redo = menu->addAction(QStringLiteral("&Redo"), line, &QLineEdit::redo);
        redo->setShortcut(QKeySequence::Redo);
        redo->setEnabled(!line->isReadOnly() && line->isRedoAvailable());
        menu->addSeparator();
    }
    const std::pair<const char*, Command> items[] = {{"Cu&t", Command::cut},
                                                     {"&Copy", Command::copy},
                                                     {"&Paste", Command::paste},
                                                     {"Delete", Command::remove}};
    // Runs parallel to `items`: the key at each index belongs to the command at the same index, so
    // both lists must change together. Delete has an empty sequence and shows no key.
    const QKeySequence keys[] = {QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste, QKeySequence()};
    QPointer<QWidget> target = field;
    for (std::size_t i = 0; i < std::size(items); ++i) {
        const Command c = items[i].second;
        QAction* a = menu->addAction(QString::fromLatin1(items[i].first), menu, [target, c] {
            if (target) Commands::performOn(c, target);
        });
        a->setShortcut(keys[i]);
        // The enabled state is worked out once, as the menu is built, and isn't refreshed while it
        // is open.
        a->setEnabled(Commands::canPerformOn(c, field));
    }
    menu->addSeparator();
    QAction* all = menu->addAction(QStringLiteral("Select All"), menu, [target] {
        if (target) Commands::performOn(Command::selectAll, target);
    });
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(Commands::canPerformOn(Command::selectAll, field));
    menu->popup(at);
}

bool TextFieldPaste::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The filter sees every event of the application's main thread, so the cheap type test runs
    // first. The widget test must pass before the cast below.
    if ((type != QEvent::KeyPress && type != QEvent::ContextMenu && type != QEvent::MouseButtonRelease) ||
        !watched->isWidgetType())
        return false;
    QWidget* field = fieldOf(static_cast<QWidget*>(watched));
    if (!field) return false;
    // Mouse releases skip this test because a middle click pastes the selection, not the
    // clipboard; ownsSelection() below decides that case.
    if (type != QEvent::MouseButtonRelease && ClipboardOffer::shared().local()) return false;
    switch (type) {
    case QEvent::KeyPress:
        // Other keys go on to the field untouched.
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) return false;
        Commands::performOn(Command::paste, field);
        return true;
    case QEvent::ContextMenu:
        showMenu(field, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    default: {
        // A middle click pastes the text selected elsewhere, which Qt would
        // ask its holder for and wait: it is fetched in the background.
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (static_cast<QMouseEvent*>(event)->button() != Qt::MiddleButton || !clipboard ||
            !clipboard->supportsSelection() || clipboard->ownsSelection())
            return false;
        // The callback runs when the fetch completes, by which time the field may be gone, so it
        // captures a QPointer instead of a raw pointer.
        ClipboardOffer::shared().fetchSelectedText(field, [field = QPointer<QWidget>(field)](const QString& text) {
            Commands::insertText(field, text);
        });
        return true;
    }
    }
}

}  // namespace pictova
