#include "shell/StatusMenu.h"

#include "app/AppCommands.h"

#include "shell/AppDelegate.h"
#include "app/FormLook.h"
#include "app/PresetEditor.h"
#include "app/ShortcutRecorder.h"
#include "editing/Library.h"
#include "editing/Settings.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QCursor>
#include <QSystemTrayIcon>
#include <QTimer>

namespace pictova::StatusMenu {

namespace {

constexpr const char* actionProperty = "statusAction";

// Larger icons in the recent captures' menu, so that their pictures show.
class PictureMenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_SmallIconSize) return 40;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QIcon symbol(const QString& name, const QMenu& menu) {
    return FormLook::symbolIcon(name, 16, menu.palette().color(QPalette::Text));
}

QAction* add(QMenu& menu, const QString& title, const QString& symbolName, const char* name,
             std::function<void()> run) {
    QAction* a = menu.addAction(title);
    if (!symbolName.isEmpty()) a->setIcon(symbol(symbolName, menu));
    a->setProperty(actionProperty, QString::fromLatin1(name));
    a->setProperty("symbol", symbolName);
    if (run) QObject::connect(a, &QAction::triggered, &menu, std::move(run));
    return a;
}

// Shows the shortcut beside the item; the tray menu never runs it itself
// (the global hot key does that).
void showKey(QAction* a, const QKeySequence& key) {
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetShortcut);
    a->setShortcutVisibleInContextMenu(true);
}

QIcon recentPicture(const QImage& thumbnail) {
    const QSizeF size = recentPictureSize(thumbnail.size());
    const double ratio = 2;
    QImage canvas((QSizeF(80, 40) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(ratio, ratio);
        p.drawImage(QRectF(QPointF((80 - size.width()) / 2, (40 - size.height()) / 2), size), thumbnail);
    }
    canvas.setDevicePixelRatio(ratio);
    return QIcon(QPixmap::fromImage(canvas));
}

}  // namespace

QKeySequence keyEquivalent(const KeyCombo& combo) {
    if (combo.isOff() || KeyCombo::specialName(combo.keyCode)) return {};
    const QString name = KeyCombo::keyName(combo.keyCode);
    if (name.isEmpty() || name.startsWith(QLatin1Char('#'))) return {};
    QString text;
    if (combo.modifiers & KeyCombo::control) text += QStringLiteral("Ctrl+");
    if (combo.modifiers & KeyCombo::option) text += QStringLiteral("Alt+");
    if (combo.modifiers & KeyCombo::shift) text += QStringLiteral("Shift+");
    if (combo.modifiers & KeyCombo::command) text += QStringLiteral("Meta+");
    return QKeySequence(text + name.toUpper(), QKeySequence::PortableText);
}

QSizeF recentPictureSize(const QSizeF& thumbnail) {
    if (thumbnail.isEmpty()) return {};
    const double aspect = thumbnail.width() / std::max(thumbnail.height(), 1.0);
    const double width = std::min(40 * aspect, 80.0);
    return {width, width / aspect};
}

QString itemTitle(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

void fill(QMenu& menu, AppDelegate& delegate) {
    menu.clear();
    for (QMenu* old : menu.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) old->deleteLater();
    Settings& settings = delegate.services().settings ? *delegate.services().settings : Settings::shared();
    Library& library = delegate.services().library ? *delegate.services().library : Library::shared();
    QPointer<AppDelegate> d(&delegate);
    auto call = [d](void (AppDelegate::*action)()) {
        return [d, action] {
            if (d) (d.data()->*action)();
        };
    };
    auto capture = [&](const QString& title, const QString& sym, const char* name, void (AppDelegate::*action)(),
                       ShortcutAction shortcut) {
        QAction* a = add(menu, title, sym, name, call(action));
        showKey(a, keyEquivalent(ShortcutActions::combo(shortcut, settings.shortcuts())));
    };

    capture(QStringLiteral("Capture Area or Window"), QStringLiteral("viewfinder"), "menuCapture",
            &AppDelegate::menuCapture, ShortcutAction::area);
    capture(QStringLiteral("Capture Full Screen"), QStringLiteral("display"), "menuScreen", &AppDelegate::menuScreen,
            ShortcutAction::screen);
    capture(QStringLiteral("Scrolling Capture"), QStringLiteral("arrow.up.and.down.text.horizontal"), "menuScrolling",
            &AppDelegate::menuScrolling, ShortcutAction::scrolling);
    const bool recording = delegate.services().stepRecording && delegate.services().stepRecording();
    capture(recording ? QStringLiteral("Finish Step Capture") : QStringLiteral("Step Capture"),
            QStringLiteral("list.number"), "menuSteps", &AppDelegate::menuSteps, ShortcutAction::steps);
    capture(QStringLiteral("Capture in %1 Seconds").arg(settings.delaySeconds()), QStringLiteral("timer"), "menuDelayed",
            &AppDelegate::menuDelayed, ShortcutAction::delayed);
    capture(QStringLiteral("Grab Text"), QStringLiteral("text.viewfinder"), "menuText", &AppDelegate::menuText,
            ShortcutAction::text);

    if (!settings.presets().isEmpty()) {
        auto* presets = new QMenu(QStringLiteral("Presets"), &menu);
        presets->setObjectName(QStringLiteral("presetsMenu"));
        const int delayMs = delegate.services().menuDelayMs;
        for (const Preset& p : settings.presets()) {
            const QUuid id = p.id;
            QAction* a = add(*presets, itemTitle(p.name), PresetEditor::modeSymbol(p.mode), "menuPreset", [d, id, delayMs] {
                QTimer::singleShot(delayMs, d, [d, id] {
                    if (d) d->run(id);
                });
            });
            a->setData(id);
            a->setToolTip(p.summary());
            if (p.key > 0)
                showKey(a, QKeySequence(QStringLiteral("Ctrl+Shift+%1").arg(p.key), QKeySequence::PortableText));
        }
        presets->addSeparator();
        add(*presets, QStringLiteral("Edit Presets\u2026"), QString(), "menuSettings", call(&AppDelegate::menuSettings));
        QAction* item = menu.addMenu(presets);
        item->setIcon(symbol(QStringLiteral("star.square.on.square"), menu));
        item->setProperty(actionProperty, QStringLiteral("presets"));
    }
    menu.addSeparator();

    QAction* open = add(menu, QStringLiteral("Open Library"), QStringLiteral("photo.on.rectangle"), "menuLibrary",
                        call(&AppDelegate::menuLibrary));
    showKey(open, keyEquivalent(ShortcutActions::combo(ShortcutAction::library, settings.shortcuts())));
    if (!library.docs().isEmpty()) {
        auto* recent = new QMenu(QStringLiteral("Recent Captures"), &menu);
        recent->setObjectName(QStringLiteral("recentMenu"));
        recent->setStyle(new PictureMenuStyle(QApplication::style()->name()));
        recent->style()->setParent(recent);
        const QList<CaptureDoc>& docs = library.docs();
        for (qsizetype i = 0; i < std::min<qsizetype>(5, docs.size()); ++i) {
            const QUuid id = docs[i].id;
            QAction* a = add(*recent, itemTitle(docs[i].displayName()), QString(), "openRecent", [d, id] {
                if (d && d->services().openEditor) d->services().openEditor(id);
            });
            a->setData(id);
            if (std::optional<QImage> thumb = library.thumbnail(id); thumb && !thumb->isNull()) {
                a->setIcon(recentPicture(*thumb));
                a->setProperty("pictureSize", recentPictureSize(thumb->size()));
            }
        }
        QAction* item = menu.addMenu(recent);
        item->setIcon(symbol(QStringLiteral("clock"), menu));
        item->setProperty(actionProperty, QStringLiteral("recent"));
    }
    menu.addSeparator();

    // The application's own commands, as every window's menu bar has them,
    // with the tray's pictures.
    auto command = [&](QAction* shared, const QString& sym, const char* name) {
        return add(menu, shared->text(), sym, name, [shared = QPointer<QAction>(shared)] {
            if (shared) shared->trigger();
        });
    };
    AppCommands& commands = delegate.commands();
    command(commands.checkForUpdates, QStringLiteral("arrow.triangle.2.circlepath"), "menuUpdates");
    command(commands.settings, QStringLiteral("gearshape"), "menuSettings");
    command(commands.guides, QStringLiteral("book"), "menuGuides");
    QAction* quit = command(commands.quit, QString(), "quit");
    showKey(quit, QKeySequence(QStringLiteral("Ctrl+Q")));
}

void attach(QMenu& menu, AppDelegate& delegate, QSystemTrayIcon* icon) {
    if (icon)
        // A left click opens the menu as well, as a menu-bar item does.
        QObject::connect(icon, &QSystemTrayIcon::activated, &menu, [m = QPointer<QMenu>(&menu)](auto reason) {
            if (m && reason == QSystemTrayIcon::Trigger && !m->isVisible()) m->popup(QCursor::pos());
        });
    QPointer<QMenu> m(&menu);
    QPointer<AppDelegate> d(&delegate);
    // Changes are gathered and the menu rebuilt once, unless it is open.
    auto* pending = new QTimer(&menu);
    pending->setSingleShot(true);
    pending->setInterval(0);
    QObject::connect(pending, &QTimer::timeout, &menu, [m, d] {
        if (m && d && !m->isVisible()) fill(*m, *d);
    });
    auto later = [pending] { pending->start(); };
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [m, d] {
        if (m && d) fill(*m, *d);
    });
    Settings& settings = delegate.services().settings ? *delegate.services().settings : Settings::shared();
    Library& library = delegate.services().library ? *delegate.services().library : Library::shared();
    QObject::connect(&settings, &Settings::changed, &menu, later);
    QObject::connect(&library, &Library::docsChanged, &menu, later);
    QObject::connect(&library, &Library::thumbVersionChanged, &menu, later);
    QObject::connect(ShortcutRecorder::notifier(), &ShortcutRecorderNotifier::changed, &menu, later);
    QObject::connect(&menu, &QMenu::triggered, &menu, later);
    fill(menu, delegate);
}

}  // namespace pictova::StatusMenu
