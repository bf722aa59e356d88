/*
 * Puts the menu bar on small windows and checks which commands are on, who receives them and how
 * their titles read. Fake widgets play the canvas and the editor: canPerform() answers whether a
 * command is possible now, and perform() notes it in a list that the test compares. refresh()
 * carries those answers to the items; without it an item may still be off, and a disabled action
 * ignores trigger(). Tests that press shortcut keys first wait until the window is active, since
 * Qt matches window shortcuts in the active window.
 */
#include "app/AppCommands.h"
#include "app/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>

#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace pictova;

namespace {

// A canvas that takes the editing commands while it has a selection, and a
// window that takes the document commands.
class FakeCanvas : public QWidget, public CommandTarget {
public:
    // A plain flag that tells nobody when it changes; the menu learns of it when canPerform() is
    // asked again.
    bool selection = false;
    QList<Command> done;
    // A plain QWidget takes no focus from Tab or a click; the canvas accepts both.
    FakeCanvas() { setFocusPolicy(Qt::StrongFocus); }
    bool canPerform(Command c) const override {
        // Three commands follow the selection and Select All is possible without one. Everything
        // else is refused, Cut and Undo included, even while there is a selection.
        return (c == Command::copy || c == Command::duplicate || c == Command::remove) ? selection
                                                                                         : c == Command::selectAll;
    }
    void perform(Command c) override { done.append(c); }
};

class FakeEditor : public QWidget, public CommandTarget {
public:
    QList<Command> done;
    // Says no to the editing commands, so one that lands in this window's list was sent to the
    // wrong place.
    bool canPerform(Command c) const override {
        return c == Command::save || c == Command::exportImage || c == Command::print;
    }
    void perform(Command c) override { done.append(c); }
};

// One expected item. The texts are UTF-8, and an empty key parses to an empty QKeySequence, which
// equals the shortcut of an action that has none.
struct Row {
    const char* menu;
    const char* title;
    const char* key;
};

}  // namespace

// commands_ lives as long as the test object and so outlasts the windows, local to each test,
// whose bars show its actions.
class MainMenuTest : public QObject {
    Q_OBJECT

    AppCommands commands_;

private Q_SLOTS:
    void theMenusAndTheirKeys() {
        QWidget window;
        new QVBoxLayout(&window);
        MainMenu* bar = MainMenu::install(&window, commands_);
        QStringList menus;
        for (QAction* a : bar->actions()) menus << a->text();
        QCOMPARE(menus, (QStringList{"Pictova", "File", "Edit", "Window", "Help"}));
        const Row rows[] = {
            {"Pictova", "About Pictova", ""},      {"Pictova", "Check for Updates\u2026", ""},
            {"Pictova", "Settings\u2026", "Ctrl+,"}, {"Pictova", "Hide Pictova", "Ctrl+H"},
            {"Pictova", "Quit Pictova", "Ctrl+Q"}, {"File", "New Capture", "Ctrl+N"},
            {"File", "Open Library", "Ctrl+Shift+L"}, {"File", "Save", "Ctrl+S"},
            {"File", "Export\u2026", "Ctrl+Shift+S"}, {"File", "Print\u2026", "Ctrl+P"},
            {"File", "Close", "Ctrl+W"},           {"Edit", "Undo", "Ctrl+Z"},
            {"Edit", "Redo", "Ctrl+Shift+Z"},      {"Edit", "Cut", "Ctrl+X"},
            {"Edit", "Copy", "Ctrl+C"},            {"Edit", "Paste", "Ctrl+V"},
            {"Edit", "Duplicate", "Ctrl+D"},       {"Edit", "Delete", "Backspace"},
            {"Edit", "Select All", "Ctrl+A"},      {"Window", "Minimize", "Ctrl+M"},
            {"Window", "Zoom", ""},                {"Help", "Pictova Guides", "Ctrl+?"},
        };
        // Looks each item up by menu and title; the title is passed as the failure text, so a
        // missing item is named in the report.
        for (const Row& r : rows) {
            QAction* a = bar->item(QString::fromUtf8(r.menu), QString::fromUtf8(r.title));
            QVERIFY2(a, r.title);
            QCOMPARE(a->shortcut(), QKeySequence(QString::fromUtf8(r.key)));
        }
        // These counts take in all the actions of a menu, and Qt counts separators as actions too.
        // The table names 5, 6 and 8 items for these three menus, so an entry added or lost
        // without a row in the table still fails here.
        QCOMPARE(bar->actions()[0]->menu()->actions().size(), 7);
        QCOMPARE(bar->actions()[1]->menu()->actions().size(), 8);
        QCOMPARE(bar->actions()[2]->menu()->actions().size(), 9);
    }

    void withoutAnEditorTheDocumentItemsAreOff() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // Has no parent yet; addWidget() gives it to the window, which deletes it when the test
        // ends.
        auto* canvas = new FakeCanvas;
        layout->addWidget(canvas);
        MainMenu* bar = MainMenu::install(&window, commands_);
        window.show();
        // The test doesn't wait for the window to become active, but setFocus() makes the canvas
        // the window's own focus widget all the same.
        canvas->setFocus();
        bar->refresh();
        for (const char* off : {"Save", "Export\u2026", "Print\u2026"}) QVERIFY(!bar->item("File", off)->isEnabled());
        // Off for two different reasons: Duplicate, Delete and Copy lack a selection, while Cut
        // and Undo are refused by the canvas in any state.
        for (const char* off : {"Duplicate", "Delete", "Copy", "Cut", "Undo"}) QVERIFY(!bar->item("Edit", off)->isEnabled());
        QVERIFY(bar->item("Edit", "Select All")->isEnabled());
        // Close and Minimize are on although the canvas refuses whatever it doesn't know and the
        // window is no CommandTarget: they don't depend on a target's answer.
        QVERIFY(bar->item("File", "Close")->isEnabled());
        QVERIFY(bar->item("Window", "Minimize")->isEnabled());

        canvas->selection = true;
        bar->refresh();
        QVERIFY(bar->item("Edit", "Duplicate")->isEnabled());
        // The list keeps the order of the triggers, so this also shows that each of the two items
        // sent its own command, once.
        bar->item("Edit", "Delete")->trigger();
        bar->item("Edit", "Copy")->trigger();
        QCOMPARE(canvas->done, (QList<Command>{Command::remove, Command::copy}));
    }

    void anEditorTakesTheDocumentItemsThroughItsKeys() {
        FakeEditor window;
        auto* layout = new QVBoxLayout(&window);
        auto* canvas = new FakeCanvas;
        layout->addWidget(canvas);
        MainMenu* bar = MainMenu::install(&window, commands_);
        window.show();
        window.activateWindow();
        // Without this wait the keys below could arrive while the window is inactive, and their
        // shortcuts would not match.
        QVERIFY(QTest::qWaitForWindowActive(&window, pictova::testing::kStateWaitMs));
        canvas->setFocus();
        bar->refresh();
        // The canvas has the focus but refuses Save, so the item is on because the window behind
        // it accepts the command.
        QVERIFY(bar->item("File", "Save")->isEnabled());
        QTest::keyClick(canvas, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(canvas, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(canvas, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(window.done, (QList<Command>{Command::save, Command::exportImage, Command::print}));
        // Backspace deletes only with a selection, which the key brings up to date.
        QTest::keyClick(canvas, Qt::Key_Backspace);
        QVERIFY(canvas->done.isEmpty());
        // No refresh() follows on purpose: the item was off at the last key press, so the deletion
        // below happens only if the key itself has the canvas asked again.
        canvas->selection = true;
        QTest::keyClick(canvas, Qt::Key_Backspace);
        QCOMPARE(canvas->done, QList<Command>{Command::remove});
    }

    void aFocusedTextFieldKeepsItsEditingCommands() {
        FakeEditor window;
        auto* layout = new QVBoxLayout(&window);
        auto* canvas = new FakeCanvas;
        // With a selection the canvas would accept Copy and Delete. The empty list checked below
        // therefore means that the field came first, not that the canvas refused.
        canvas->selection = true;
        auto* field = new QLineEdit(QStringLiteral("hello world"));
        layout->addWidget(canvas);
        layout->addWidget(field);
        MainMenu* bar = MainMenu::install(&window, commands_);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, pictova::testing::kStateWaitMs));
        field->setFocus();
        // Selects characters 0 to 4, "hello". The blank after it isn't selected, so the cut leaves
        // " world" with its leading blank.
        field->setSelection(0, 5);
        bar->refresh();
        QVERIFY(bar->item("Edit", "Cut")->isEnabled());
        bar->item("Edit", "Cut")->trigger();
        QCOMPARE(field->text(), QStringLiteral(" world"));
        bar->item("Edit", "Select All")->trigger();
        QCOMPARE(field->selectedText(), QStringLiteral(" world"));
        // The cut left the field without a selection and Select All has just made a new one. The
        // items are read again so that Delete is on when it is triggered.
        bar->refresh();
        bar->item("Edit", "Delete")->trigger();
        QVERIFY(field->text().isEmpty());
        QVERIFY(canvas->done.isEmpty());  // the canvas behind saw none of it
        // Backspace in the field edits the text, never the canvas.
        field->setText(QStringLiteral("ab"));
        // Behind the last letter and with nothing selected, so Backspace takes away just the "b".
        field->setCursorPosition(2);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("a"));
        QVERIFY(canvas->done.isEmpty());
        // Save still reaches the window.
        QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(window.done, QList<Command>{Command::save});
    }

    // A menu closed with Escape gives the keys back to the window: the next
    // letter reaches the canvas, not the menu bar.
    void escapeFromAMenuGivesTheKeysBack() {
        FakeEditor window;
        auto* layout = new QVBoxLayout(&window);
        auto* canvas = new FakeCanvas;
        layout->addWidget(canvas);
        MainMenu* bar = MainMenu::install(&window, commands_);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, pictova::testing::kStateWaitMs));
        canvas->setFocus();
        // The starting point has to be certain: the end of the test compares with this focus, and
        // a late focus change would blur what the menu did.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(canvas), 10000);
        // Found by object name, which is the menu's title here.
        QMenu* file = bar->findChild<QMenu*>(QStringLiteral("File"));
        QVERIFY(file);
        bar->setActiveAction(file->menuAction());  // as a click on it does
        QTRY_VERIFY_WITH_TIMEOUT(file->isVisible(), 10000);
        // Sent to the open menu itself, as a popup receives the keys while it is shown.
        QTest::keyClick(file, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!file->isVisible(), 10000);
        // The window is active again once the menu is gone (a window manager
        // does this; the offscreen platform is told).
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, pictova::testing::kStateWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(canvas), 10000);
        // Focus alone doesn't settle it: the bar could have given it back and still keep a title
        // highlighted, so both are checked.
        QVERIFY(!bar->hasFocus());
        QVERIFY(!bar->activeAction());
    }

    // Typing in a field asks nothing of the window's commands; a key that
    // may be a shortcut brings the items up to date before it is matched.
    void onlyKeysThatMayBeShortcutsRefreshTheItems() {
        struct Counting : QWidget, CommandTarget {
            // Counts the questions asked of the window. It is mutable because canPerform() is
            // const.
            mutable int asked = 0;
            QList<Command> done;
            bool canPerform(Command c) const override {
                ++asked;
                return c == Command::save;
            }
            void perform(Command c) override { done.append(c); }
        } window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new QLineEdit;
        layout->addWidget(field);
        MainMenu::install(&window, commands_);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, pictova::testing::kStateWaitMs));
        field->setFocus();
        // Showing, activating and focusing may already have asked the window something, so the
        // count is compared with this value and not with 0.
        const int before = window.asked;
        QTest::keyClicks(field, QStringLiteral("Typed Along"));
        QCOMPARE(field->text(), QStringLiteral("Typed Along"));
        QCOMPARE(window.asked, before);
        QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
        // More than before is all that is required: how many commands one refresh asks about is no
        // part of the rule, and a new menu item must not break the test.
        QVERIFY(window.asked > before);
        QCOMPARE(window.done, QList<Command>{Command::save});
    }

    // Paste is on while the clipboard holds text and the field can take it.
    void pasteFollowsTheClipboard() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new QLineEdit;
        layout->addWidget(field);
        MainMenu* bar = MainMenu::install(&window, commands_);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, pictova::testing::kStateWaitMs));
        // The window is no CommandTarget, so whatever Paste does here it does through the focused
        // field.
        field->setFocus();
        QAction* paste = bar->item(QStringLiteral("Edit"), QStringLiteral("Paste"));

        QApplication::clipboard()->setText(QStringLiteral("copied"));
        bar->refresh();
        QVERIFY(paste->isEnabled());
        paste->trigger();
        QCOMPARE(field->text(), QStringLiteral("copied"));
        // The field knows this key as well as the menu item does. The text has to come out
        // doubled, not tripled: one key press pastes once.
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text(), QStringLiteral("copiedcopied"));

        // The clipboard still holds text, so the read-only field is the sole reason for Paste to
        // go off.
        field->setReadOnly(true);
        bar->refresh();
        QVERIFY(!paste->isEnabled());
        // Writable again before the clipboard is emptied, so that the second check rests on the
        // clipboard alone.
        field->setReadOnly(false);
        QApplication::clipboard()->clear();
        bar->refresh();
        QVERIFY(!paste->isEnabled());
    }

    // Every window shows the application's own actions, so one command
    // reaches the shell from any menu bar and from its key in any window.
    void theApplicationItemsAreTheSharedCommands() {
        // A set of its own instead of commands_: the connections below capture the local list by
        // reference, and on the shared actions they would remain after the list is gone.
        AppCommands commands;
        QStringList ran;
        const std::pair<QAction*, const char*> wired[] = {
            {commands.about, "about"},        {commands.checkForUpdates, "updates"}, {commands.settings, "settings"},
            {commands.quit, "quit"},          {commands.newCapture, "capture"},      {commands.openLibrary, "library"},
            {commands.guides, "guides"}};
        for (auto [action, name] : wired)
            connect(action, &QAction::triggered, this, [&ran, name = QString::fromUtf8(name)] { ran << name; });
        FakeEditor one, two;
        new QVBoxLayout(&one);
        new QVBoxLayout(&two);
        MainMenu* first = MainMenu::install(&one, commands);
        MainMenu* second = MainMenu::install(&two, commands);
        const std::tuple<const char*, const char*, QAction*> items[] = {
            {"Pictova", "About Pictova", commands.about},  {"Pictova", "Check for Updates…", commands.checkForUpdates},
            {"Pictova", "Settings…", commands.settings},   {"Pictova", "Quit Pictova", commands.quit},
            {"File", "New Capture", commands.newCapture},  {"File", "Open Library", commands.openLibrary},
            {"Help", "Pictova Guides", commands.guides}};
        for (auto [menu, title, action] : items) {
            // Compares pointers, not titles: both bars must hold the very same QAction, so that
            // one connection serves them both.
            QCOMPARE(first->item(menu, title), action);
            QCOMPARE(second->item(menu, title), action);
        }
        // Neither window has been shown yet; these items must be on without an active window or a
        // focused target.
        first->refresh();
        for (auto [menu, title, action] : items) {
            QVERIFY(first->item(menu, title)->isEnabled());
            first->item(menu, title)->trigger();
        }
        // Each name appears once although two bars show the action, and in the order of the items
        // above.
        QCOMPARE(ran, (QStringList{"about", "updates", "settings", "quit", "capture", "library", "guides"}));

        ran.clear();
        // The first window stays hidden, so the keys have to work through the second window, whose
        // bar shows the same actions.
        two.show();
        two.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&two, pictova::testing::kStateWaitMs));
        QTest::keyClick(&two, Qt::Key_Comma, Qt::ControlModifier);
        QTest::keyClick(&two, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(ran, (QStringList{"settings", "capture"}));
    }

    // Undo and Redo act on the window's own history: a window with one
    // undoes there, one without (the library) leaves them off.
    void undoAndRedoUseTheWindowsOwnHistory() {
        struct History : QWidget, CommandTarget {
            QUndoStack stack;
            bool canPerform(Command c) const override {
                // For a command other than undo, the right side is true just for redo with a step
                // to redo; all other commands come out false.
                return c == Command::undo ? stack.canUndo() : c == Command::redo && stack.canRedo();
            }
            // Whatever isn't undo is taken as redo, which holds because canPerform() lets no third
            // command through.
            void perform(Command c) override { c == Command::undo ? stack.undo() : stack.redo(); }
        };
        // Notes the current value when it is built and goes back to that, so it has to be built
        // right before it is pushed.
        struct Set : QUndoCommand {
            int& v;
            int from, to;
            Set(int& v, int to) : v(v), from(v), to(to) {}
            void redo() override { v = to; }
            void undo() override { v = from; }
        };
        History editor;
        new QVBoxLayout(&editor);
        MainMenu* bar = MainMenu::install(&editor, commands_);
        QWidget library;
        new QVBoxLayout(&library);
        MainMenu* libraryBar = MainMenu::install(&library, commands_);
        int value = 0;
        bar->refresh();
        QVERIFY(!bar->item("Edit", "Undo")->isEnabled());
        // push() runs redo() at once, so value is 4 from here on, and the stack takes ownership of
        // the command.
        editor.stack.push(new Set(value, 4));
        bar->refresh();
        libraryBar->refresh();
        QVERIFY(bar->item("Edit", "Undo")->isEnabled());
        QVERIFY(!bar->item("Edit", "Redo")->isEnabled());
        // Both bars were installed with the same commands_, yet the editor's history leaves this
        // item off: Undo and Redo belong to each window's bar, unlike the application's items.
        QVERIFY(!libraryBar->item("Edit", "Undo")->isEnabled());
        bar->item("Edit", "Undo")->trigger();
        QCOMPARE(value, 0);
        // Redo was off at the last refresh. The undo has made it possible, but the item doesn't
        // take a trigger until it is refreshed.
        bar->refresh();
        bar->item("Edit", "Redo")->trigger();
        QCOMPARE(value, 4);
    }

    // Undo and Redo name the step they would take, as the window's history
    // names it; an "&" of the name shows as it stands; without a step to take
    // the titles are bare.
    void undoAndRedoNameTheirStep() {
        struct History : QWidget, CommandTarget {
            QUndoStack stack;
            bool canPerform(Command c) const override {
                return c == Command::undo ? stack.canUndo() : c == Command::redo && stack.canRedo();
            }
            void perform(Command c) override { c == Command::undo ? stack.undo() : stack.redo(); }
            // QUndoStack gives the text of the step that would be undone or redone next, and an
            // empty one when there is none; an empty name leaves the title bare.
            QString commandName(Command c) const override {
                return c == Command::undo ? stack.undoText() : c == Command::redo ? stack.redoText() : QString();
            }
        };
        History editor;
        new QVBoxLayout(&editor);
        MainMenu* bar = MainMenu::install(&editor, commands_);
        QWidget library;
        new QVBoxLayout(&library);
        MainMenu* libraryBar = MainMenu::install(&library, commands_);
        // Makes a step that carries a name and changes nothing, since this test looks at titles
        // alone. Pushing it hands it to the stack.
        auto step = [](const QString& name) {
            auto* c = new QUndoCommand;
            c->setText(name);
            return c;
        };
        editor.stack.push(step(QStringLiteral("Style")));
        editor.stack.push(step(QStringLiteral("Add Arrow")));
        bar->refresh();
        libraryBar->refresh();
        // By now refresh() has put the step's name into the text, so item() has to find the action
        // by its bare title and not by what it shows. The two pointers are then kept, as later
        // refreshes change the text of the same actions.
        QAction* undo = bar->item("Edit", "Undo");
        QAction* redo = bar->item("Edit", "Redo");
        QVERIFY(undo && redo);
        // The last step pushed is the first to be undone, so "Add Arrow" is named and not "Style".
        QCOMPARE(undo->text(), QStringLiteral("Undo Add Arrow"));
        QCOMPARE(redo->text(), QStringLiteral("Redo"));
        QCOMPARE(libraryBar->item("Edit", "Undo")->text(), QStringLiteral("Undo"));
        undo->trigger();
        bar->refresh();
        QCOMPARE(undo->text(), QStringLiteral("Undo Style"));
        QCOMPARE(redo->text(), QStringLiteral("Redo Add Arrow"));
        undo->trigger();
        bar->refresh();
        QCOMPARE(undo->text(), QStringLiteral("Undo"));
        QVERIFY(!undo->isEnabled());
        // Both steps are undone at this point, and pushing a new one makes the stack drop them.
        // That is why Redo has a bare title afterwards instead of naming "Style".
        editor.stack.push(step(QStringLiteral("Ask: blur names & emails")));
        bar->refresh();
        // Qt reads a single "&" in an action's text as the mark of an access key; doubled, it is
        // drawn as one "&".
        QCOMPARE(undo->text(), QStringLiteral("Undo Ask: blur names && emails"));
        QCOMPARE(redo->text(), QStringLiteral("Redo"));
    }

    void stepTitles_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("shown");
        QTest::newRow("named") << "Undo" << "Rotate Right" << "Undo Rotate Right";
        // Without a step name the title must not end in a blank.
        QTest::newRow("unnamed") << "Redo" << "" << "Redo";
        QTest::newRow("ampersand") << "Undo" << "A & B" << "Undo A && B";
    }
    void stepTitles() {
        QFETCH(QString, title);
        QFETCH(QString, step);
        QFETCH(QString, shown);
        // Calls the function that joins title and step directly, with no window or history.
        QCOMPARE(MainMenu::stepTitle(title, step), shown);
    }
};

// Widgets, focus and the clipboard need a QApplication, which this main function creates.
QTEST_MAIN(MainMenuTest)
#include "MainMenuTest.moc"
