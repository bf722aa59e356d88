/*
 * Builds the tray menu from the delegate's settings, library and commands, and keeps it current.
 * fill throws the old entries away and makes new ones, whose callbacks hold guarded pointers and
 * do nothing once their target is gone. attach fills the menu at once, again before each opening,
 * and after changes in the settings, the library or the shortcut recorder. Those changes go
 * through a zero-interval timer that gathers them into one rebuild and leaves an open menu alone.
 */
#include "shell/StatusMenu.h"

#include "app/AppCommands.h"
#include "app/StatusMenuItems.h"

#include "shell/AppDelegate.h"
#include "app/FormLook.h"
#include "app/PresetEditor.h"
#include "app/ShortcutRecorder.h"
#include "core/Library.h"
#include "core/Settings.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QCursor>
#include <QSystemTrayIcon>
#include <QTimer>

namespace pictova::StatusMenu {

namespace {

// Carries an entry's fixed name, which stays the same whatever its title says. The entries that
// open submenus get it too.
constexpr const char* actionProperty = "statusAction";

// The recent captures' menu shows each picture at its own size, up to 80 x
// 40: the rows are 40 high and the picture column is widened to 80, since a
// menu's icons are otherwise squares of the small icon size.
class PictureMenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    static constexpr int height = 40, width = 80;

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        // Makes Qt's square icon column 40 wide; the two overrides below add the other 40.
        if (metric == PM_SmallIconSize) return height;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type != CT_MenuItem) return s;
        s.rwidth() += width - height;
        // A wide picture's row is as high as any other's.
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // A row with a picture is at least 44 high: the picture's 40 and 4 to spare. One without
        // keeps the base style's height.
        if (item && !item->icon.isNull()) s.setHeight(std::max(s.height(), height + 4));
        return s;
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !item || item->icon.isNull()) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The row without its picture, its text moved past the wider column...
        QStyleOptionMenuItem row(*item);
        // Without this the base style would paint its own version of the icon as well. The change
        // is made on a copy, so the caller's option keeps its icon for the drawing below.
        row.icon = QIcon();
        row.maxIconWidth = item->maxIconWidth + (width - height);
        QProxyStyle::drawControl(element, &row, painter, widget);
        // ...and the picture centred in that column.
        const QRect column(item->rect.x() + 4, item->rect.y(), row.maxIconWidth, item->rect.height());
        const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
        // The icon may give back less than 80 x 40, as for a square capture, so the place is
        // worked out from the pixmap that came.
        const QPixmap pixmap = item->icon.pixmap(QSize(width, height), ratio,
                                                 item->state & State_Enabled ? QIcon::Normal : QIcon::Disabled);
        // In logical units, as the row's rectangle is: 160 x 80 pixels at a ratio of 2 take up 80
        // x 40.
        QRect place(QPoint(), pixmap.deviceIndependentSize().toSize());
        // visualRect mirrors the column for right-to-left layouts, where the picture belongs at
        // the other end of the row.
        place.moveCenter(visualRect(item->direction, item->rect, column).center());
        painter->drawPixmap(place, pixmap);
    }
};

// The colour is read from the menu's palette at this moment, so a later palette shows after the
// next fill.
QIcon symbol(const QString& name, const QMenu& menu) {
    return FormLook::symbolIcon(name, 16, menu.palette().color(QPalette::Text));
}

// Appends an entry that the menu owns, with the menu as the context of its connection too, so both
// end with it. An empty symbolName means no picture. An empty run is left unconnected, since
// calling an empty function would throw.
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
    // The menu would write the Super key as "Meta": text after a tab takes
    // the place of the shortcut's own.
    if (!key.isEmpty() && key[0].keyboardModifiers().testFlag(Qt::MetaModifier))
        a->setText(a->text() + QLatin1Char('\t') + StatusMenuItems::keyText(key));
}

// Scales to twice the logical size to stay sharp on dense screens: a 1600 x 900 thumbnail is shown
// at about 71 x 40 and stored as 142 x 80 pixels.
QIcon recentPicture(const QImage& thumbnail) {
    const QSizeF size = recentPictureSize(thumbnail.size());
    const double ratio = 2;
    // A very flat picture could round to no height: 4000 x 10 gives 80 x 0.2, doubled to 0.4,
    // which rounds to 0. At least one pixel is kept.
    const QSize pixels = (size * ratio).toSize().expandedTo(QSize(1, 1));
    QImage canvas = thumbnail.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    canvas.setDevicePixelRatio(ratio);
    return QIcon(QPixmap::fromImage(canvas));
}

}  // namespace

QKeySequence keyEquivalent(const KeyCombo& combo) { return StatusMenuItems::keyEquivalent(combo); }

// Fits the height first, then caps the width: 1000 x 1000 becomes 40 x 40, while 3000 x 1000 would
// be 120 wide, is cut to 80 and so ends up about 26.7 high. Small thumbnails are enlarged by the
// same rule.
QSizeF recentPictureSize(const QSizeF& thumbnail) {
    if (thumbnail.isEmpty()) return {};
    const double aspect = thumbnail.width() / std::max(thumbnail.height(), 1.0);
    const double width = std::min(40 * aspect, 80.0);
    return {width, width / aspect};
}

// A menu takes a single & as the mark of a mnemonic and hides it, so "Black & White" has to be
// passed on as "Black && White".
QString itemTitle(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

void fill(QMenu& menu, AppDelegate& delegate) {
    menu.clear();
    // clear removes the entries but not the submenus, which are child widgets and would pile up
    // with each rebuild. They are deleted later, not here, in case one of them is still delivering
    // a signal.
    for (QMenu* old : menu.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) old->deleteLater();
    Settings& settings = delegate.settings();
    Library& library = delegate.library();
    QPointer<AppDelegate> d(&delegate);
    // Turns a delegate method into a callback that can outlive the delegate: the pointer is tested
    // at the click, not when the menu is filled.
    auto call = [d](void (AppDelegate::*action)()) {
        return [d, action] {
            if (d) (d.data()->*action)();
        };
    };
    const bool recording = delegate.services().steps->recording();
    // The library case leaves the switch for the return below it, which also gives a value outside
    // the enumeration a valid method.
    const auto actionOf = [](ShortcutAction shortcut) -> void (AppDelegate::*)() {
        switch (shortcut) {
        case ShortcutAction::area: return &AppDelegate::menuCapture;
        case ShortcutAction::screen: return &AppDelegate::menuScreen;
        case ShortcutAction::scrolling: return &AppDelegate::menuScrolling;
        case ShortcutAction::steps: return &AppDelegate::menuSteps;
        case ShortcutAction::delayed: return &AppDelegate::menuDelayed;
        case ShortcutAction::text: return &AppDelegate::menuText;
        case ShortcutAction::library: break;
        }
        return &AppDelegate::menuLibrary;
    };
    for (const StatusMenuItems::Capture& item : StatusMenuItems::captures(settings.delaySeconds(), recording)) {
        QAction* a = add(menu, item.title, item.symbol, item.name, call(actionOf(item.shortcut)));
        showKey(a, keyEquivalent(ShortcutActions::combo(item.shortcut, settings.shortcuts())));
    }

    if (!settings.presets().isEmpty()) {
        auto* presets = new QMenu(StatusMenuItems::presetsTitle(), &menu);
        presets->setObjectName(QStringLiteral("presetsMenu"));
        presets->setToolTipsVisible(true);  // each preset's summary
        const int delayMs = delegate.services().menuDelayMs;
        for (const Preset& p : settings.presets()) {
            // The callback keeps a copy of the id, not a reference to the preset, because the
            // settings' list may have changed by the time of the click.
            const QUuid id = p.id;
            QAction* a = add(*presets, itemTitle(p.name), PresetEditor::modeSymbol(p.mode), "menuPreset", [d, id, delayMs] {
                // The preset runs menuDelayMs after the click. The delegate may go away in
                // between, hence the second test when the timer fires.
                QTimer::singleShot(delayMs, d, [d, id] {
                    if (d) d->run(id);
                });
            });
            a->setData(id);
            a->setToolTip(p.summary());
            // Only Ctrl+Shift+1 to 9 are ever registered; a stored key
            // outside them runs nothing and is not shown.
            if (p.key >= 1 && p.key <= 9)
                showKey(a, QKeySequence(QStringLiteral("Ctrl+Shift+%1").arg(p.key), QKeySequence::PortableText));
        }
        presets->addSeparator();
        add(*presets, QStringLiteral("Edit Presets\u2026"), QString(), "menuSettings", call(&AppDelegate::menuSettings));
        // addMenu returns the submenu's own entry, which did not come from add and so gets its
        // picture and name here.
        QAction* item = menu.addMenu(presets);
        item->setIcon(symbol(StatusMenuItems::presetsSymbol(), menu));
        item->setProperty(actionProperty, QStringLiteral("presets"));
    }
    menu.addSeparator();

    // Only the text comes from the shared command; a click goes to the delegate's menuLibrary.
    QAction* open = add(menu, delegate.commands().openLibrary->text(), StatusMenuItems::librarySymbol(), "menuLibrary",
                        call(&AppDelegate::menuLibrary));
    showKey(open, keyEquivalent(ShortcutActions::combo(ShortcutAction::library, settings.shortcuts())));
    if (!library.docs().isEmpty()) {
        auto* recent = new QMenu(StatusMenuItems::recentTitle(), &menu);
        recent->setObjectName(QStringLiteral("recentMenu"));
        // The proxy gets a base style of its own, made by name. Given the application's style
        // object, it would take ownership of it.
        recent->setStyle(new PictureMenuStyle(QApplication::style()->name()));
        // A widget does not own the style set on it, so the style is made a child of the submenu
        // and goes when that is deleted.
        recent->style()->setParent(recent);
        const QList<CaptureDoc>& docs = library.docs();
        for (qsizetype i = 0; i < std::min<qsizetype>(5, docs.size()); ++i) {
            const QUuid id = docs[i].id;
            QAction* a = add(*recent, itemTitle(docs[i].displayName()), QString(), "openRecent", [d, id] {
                if (d) Q_EMIT d->editorRequested(id);
            });
            a->setData(id);
            // A capture without a thumbnail is listed by its name alone; the thumbVersionChanged
            // signal connected in attach rebuilds the menu later.
            if (std::optional<QImage> thumb = library.thumbnail(id); thumb && !thumb->isNull()) {
                a->setIcon(recentPicture(*thumb));
                a->setProperty("pictureSize", recentPictureSize(thumb->size()));
            }
        }
        QAction* item = menu.addMenu(recent);
        item->setIcon(symbol(StatusMenuItems::recentSymbol(), menu));
        item->setProperty(actionProperty, QStringLiteral("recent"));
    }
    menu.addSeparator();

    // The application's own commands, as every window's menu bar has them,
    // with the tray's pictures.
    for (const StatusMenuItems::Command& item : StatusMenuItems::commands(delegate.commands())) {
        // The tray gets an entry of its own beside each shared action, so that its picture, name
        // and shortcut text don't alter the one in the windows' menu bars. A click is passed on by
        // triggering the shared action.
        QAction* a = add(menu, item.action->text(), item.symbol, item.name,
                         [shared = QPointer<QAction>(item.action)] {
                             if (shared) shared->trigger();
                         });
        if (item.showsKey) showKey(a, item.action->shortcut());
    }
}

// Call it once for a menu, since each call adds another timer and another set of connections. They
// all have the menu as their context and end with it.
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
    // Fires when control is back in the event loop. Starting it again before then only restarts
    // it, so a capture that changes both docs and thumbnails in one go costs one rebuild.
    pending->setInterval(0);
    // Rebuilding an open menu would remove entries from under the pointer. A change skipped here
    // is picked up by the next aboutToShow.
    QObject::connect(pending, &QTimer::timeout, &menu, [m, d] {
        if (m && d && !m->isVisible()) fill(*m, *d);
    });
    auto later = [pending] { pending->start(); };
    // This fill is direct, as the timer would fire only after the old entries were on screen.
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [m, d] {
        if (m && d) fill(*m, *d);
    });
    Settings& settings = delegate.settings();
    Library& library = delegate.library();
    QObject::connect(&settings, &Settings::changed, &menu, later);
    QObject::connect(&library, &Library::docsChanged, &menu, later);
    QObject::connect(&library, &Library::thumbVersionChanged, &menu, later);
    QObject::connect(ShortcutRecorder::notifier(), &ShortcutRecorderNotifier::changed, &menu, later);
    // A choice can change what fill reads without a signal above telling of it, such as whether
    // steps are being recorded. Going through the timer keeps fill from deleting the chosen entry
    // inside its own signal.
    QObject::connect(&menu, &QMenu::triggered, &menu, later);
    fill(menu, delegate);
}

}  // namespace pictova::StatusMenu
