#include "app/MainMenu.h"

#include "app/AppCommands.h"
#include "app/TextFieldPaste.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QLayout>
#include <QMainWindow>

namespace pictova {

struct MainMenu::Item {
    QString title;  // empty (and no shared action): a separator
    QKeySequence key;
    std::function<void()> run;
    std::function<bool()> enabled;
    QAction* shared = nullptr;  // one of the application's commands, shown as it is
    std::optional<Command> named = std::nullopt;  // the title names this command's step
};

namespace {
// The title an item was made with, before any step name was added to it.
const char* const titleProperty = "menuTitle";
}

MainMenu::MainMenu(QWidget* window, AppCommands& commands) : QMenuBar(window), window_(window) {
    setObjectName(QStringLiteral("mainMenu"));
    auto command = [this](Command c) -> std::pair<std::function<void()>, std::function<bool()>> {
        return {[this, c] { Commands::perform(c, window_); }, [this, c] { return Commands::canPerform(c, window_); }};
    };
    auto item = [&](const QString& title, const QKeySequence& key, Command c) {
        auto [run, enabled] = command(c);
        return Item{title, key, run, enabled};
    };
    auto named = [&](const QString& title, const QKeySequence& key, Command c) {
        Item i = item(title, key, c);
        i.named = c;
        return i;
    };
    auto app = [](QAction* action) { return Item{{}, {}, {}, {}, action}; };
    const Item separator;

    addMenuWith(QStringLiteral("Pictova"),
                {app(commands.about), app(commands.checkForUpdates), separator, app(commands.settings), separator,
                 // Hiding an application is minimising its windows here.
                 Item{QStringLiteral("Hide Pictova"), QKeySequence(QStringLiteral("Ctrl+H")),
                      [] {
                          for (QWidget* w : QApplication::topLevelWidgets())
                              if (w->isVisible() && w->isWindow() && !(w->windowFlags() & Qt::Popup)) w->showMinimized();
                      },
                      [] { return true; }},
                 app(commands.quit)});
    addMenuWith(QStringLiteral("File"),
                {app(commands.newCapture), app(commands.openLibrary), separator, item(QStringLiteral("Save"), QKeySequence(QStringLiteral("Ctrl+S")), Command::save),
                 item(QStringLiteral("Export\u2026"), QKeySequence(QStringLiteral("Ctrl+Shift+S")), Command::exportImage),
                 item(QStringLiteral("Print\u2026"), QKeySequence(QStringLiteral("Ctrl+P")), Command::print), separator,
                 item(QStringLiteral("Close"), QKeySequence(QStringLiteral("Ctrl+W")), Command::close)});
    addMenuWith(QStringLiteral("Edit"),
                // The window's own history only: a window without one (the
                // library) leaves them off rather than undo in an editor behind it.
                {named(QStringLiteral("Undo"), QKeySequence(QStringLiteral("Ctrl+Z")), Command::undo),
                 named(QStringLiteral("Redo"), QKeySequence(QStringLiteral("Ctrl+Shift+Z")), Command::redo),
                 separator, item(QStringLiteral("Cut"), QKeySequence(QStringLiteral("Ctrl+X")), Command::cut),
                 item(QStringLiteral("Copy"), QKeySequence(QStringLiteral("Ctrl+C")), Command::copy),
                 item(QStringLiteral("Paste"), QKeySequence(QStringLiteral("Ctrl+V")), Command::paste),
                 item(QStringLiteral("Duplicate"), QKeySequence(QStringLiteral("Ctrl+D")), Command::duplicate),
                 item(QStringLiteral("Delete"), QKeySequence(Qt::Key_Backspace), Command::remove),
                 item(QStringLiteral("Select All"), QKeySequence(QStringLiteral("Ctrl+A")), Command::selectAll)});
    addMenuWith(QStringLiteral("Window"),
                {item(QStringLiteral("Minimize"), QKeySequence(QStringLiteral("Ctrl+M")), Command::minimize),
                 item(QStringLiteral("Zoom"), {}, Command::zoom)});
    addMenuWith(QStringLiteral("Help"), {app(commands.guides)});
    qApp->installEventFilter(this);
    // Its text fields, as every other, paste without waiting.
    TextFieldPaste::install();
    refresh();
}

MainMenu::~MainMenu() {
    if (qApp) qApp->removeEventFilter(this);
}

MainMenu* MainMenu::install(QWidget* window, AppCommands& commands) {
    auto* bar = new MainMenu(window, commands);
    if (auto* main = qobject_cast<QMainWindow*>(window))
        main->setMenuBar(bar);
    else if (window->layout())
        window->layout()->setMenuBar(bar);
    return bar;
}


QMenu* MainMenu::addMenuWith(const QString& title, const QList<Item>& items) {
    QMenu* menu = addMenu(title);
    menu->setObjectName(title);
    // A menu closed with Escape leaves the bar waiting for a letter of its
    // own: the keys go back to the window instead (a letter chooses a tool),
    // unless another of the bar's menus opened meanwhile.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (window()->focusWidget() != this || QApplication::activePopupWidget()) return;
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(this, &escape);
            },
            Qt::QueuedConnection);
    });
    for (const Item& i : items) {
        if (i.shared) {
            menu->addAction(i.shared);
            continue;
        }
        if (i.title.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(i.title);
        action->setProperty(titleProperty, i.title);
        action->setShortcut(i.key);
        connect(action, &QAction::triggered, this, [run = i.run] { run(); });
        validators_.append({action, i.enabled});
        if (i.named) named_.append({action, *i.named});
    }
    connect(menu, &QMenu::aboutToShow, this, &MainMenu::refresh);
    return menu;
}

QAction* MainMenu::item(const QString& menu, const QString& title) const {
    for (QAction* top : actions()) {
        if (!top->menu() || top->text() != menu) continue;
        for (QAction* a : top->menu()->actions())
            if (a->text() == title || a->property(titleProperty).toString() == title) return a;
    }
    return nullptr;
}

QString MainMenu::stepTitle(const QString& title, const QString& step) {
    if (step.isEmpty()) return title;
    QString shown = step;
    return title + QLatin1Char(' ') + shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void MainMenu::refresh() {
    for (auto& [action, enabled] : validators_) action->setEnabled(enabled());
    // Undo and Redo name the step they take back or again, as "Undo Add Arrow".
    for (auto& [action, command] : named_)
        action->setText(stepTitle(action->property(titleProperty).toString(),
                                  action->isEnabled() ? Commands::name(command, window_) : QString()));
}

bool MainMenu::eventFilter(QObject* watched, QEvent* event) {
    // Before a key is matched against the shortcuts of this window; only a
    // key that can be one of them (typing asks nothing).
    if (event->type() == QEvent::ShortcutOverride && window_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) ||
            key->key() == Qt::Key_Backspace)
            refresh();
    }
    return QMenuBar::eventFilter(watched, event);
}

}  // namespace pictova
