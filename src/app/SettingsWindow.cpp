/*
 * Builds the settings form and the window that holds it. The view fills in missing services, makes
 * its controls once in build(), and from then on sync() copies the settings into them. In the
 * other direction a control's signal calls a setter of Settings, whose changed signal runs sync()
 * again. sync() blocks the signals of the switches and the stepper while it sets them, so a
 * refresh does not write back. Preset edits pass through an editor whose callback ends in
 * closeEditor(), which hands the whole list back to the settings.
 */
#include "app/SettingsWindow.h"

#include "app/FormLook.h"
#include "app/ShortcutRecorder.h"
#include "core/AppMode.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "platform/Required.h"
#include "platform/widgets/ScreenPermission.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace pictova {

using namespace FormLook;

namespace {

// Closes its window on Escape or Ctrl+W that no control of the window took.
class WindowKeys : public QObject {
public:
    // The window is also the QObject parent, so it deletes this filter with itself and the pointer
    // needs no check of its own.
    explicit WindowKeys(QWidget* window) : QObject(window), window_(window) {}

    // The keypad flag is masked out first, as it says where a key sits and not what is held. The
    // rest must match exactly: Ctrl+W closes, while Ctrl+Shift+W and Shift+Escape do not.
    static bool closes(const QKeyEvent& key) {
        const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
        return (key.key() == Qt::Key_Escape && mods == Qt::NoModifier) ||
               (key.key() == Qt::Key_W && mods == Qt::ControlModifier);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt offers a key press to the focused control first and passes it up the parents while it
        // is ignored. Testing for the window itself therefore leaves Escape to a control that uses
        // it.
        if (watched == window_ && event->type() == QEvent::KeyPress && closes(*static_cast<QKeyEvent*>(event))) {
            window_->close();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* window_;
};

// Fills the gaps before the view stores the services, so the rest of the view can use them without
// testing for empty members. The hot keys and the folder chooser get no default and are passed on
// as given.
SettingsServices completed(SettingsServices s) {
    // This comes first because settings() dereferences the pointer, and there is no default to put
    // in its place.
    require(s.settings, "SettingsView", "settings");
    if (s.libraryFolder.isEmpty()) s.libraryFolder = Library::shared().folder();
    // Tests whether a value was given, not the value: an explicit false stays false, and only an
    // unset optional asks AppMode.
    if (!s.documentationMode) s.documentationMode = AppMode::docs();
    if (s.home.isEmpty()) s.home = QDir::homePath();
    // Calling an empty std::function throws, and sync() calls this one on each run, so a missing
    // status becomes a function that returns no text.
    if (!s.modelStatus) s.modelStatus = [] { return QString(); };
    if (!s.screenAccess) s.screenAccess = &ScreenPermission::system();
    if (!s.openFolder) s.openFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    return s;
}

// Gives the modifier names for Ctrl+Shift followed by the digit, so key 3 ends in "3". The
// modifiers are fixed here; a preset stores just its number.
QString presetKeyText(int key) { return KeyCombo::modifierNames(KeyCombo::control | KeyCombo::shift) + QString::number(key); }

}  // namespace

// The order matters: the permission is read before sync() shows it, and build() must have made the
// controls before sync() can run, whether called here or by the changed signal. The last call
// gives the controls their first values, as build() leaves them unset.
SettingsView::SettingsView(SettingsServices services, QWidget* parent) : QWidget(parent), s_(completed(std::move(services))) {
    hasPermission_ = s_.screenAccess->readable();
    build();
    connect(s_.settings, &Settings::changed, this, &SettingsView::sync);
    sync();
}

SettingsView::~SettingsView() {
    if (editor_) editor_->disconnect(this);
}

Settings& SettingsView::settings() const { return *s_.settings; }

// Tries the numbers in rising order, so gaps are filled first: with 1, 2 and 4 in use the result
// is 3. With all nine in use it is 0, which presetRow() shows as no shortcut.
int SettingsView::firstFreeKey(const QList<Preset>& presets) {
    for (int k = 1; k <= 9; ++k)
        if (std::none_of(presets.begin(), presets.end(), [k](const Preset& p) { return p.key == k; })) return k;
    return 0;
}

// Polishing applies the style's fonts, and activating the layout brings its cached sizes up to
// date; without them a form not shown yet could be measured wrongly. Wrapped labels make the
// height depend on the width, hence the two ways to ask. The result never falls below the
// content's minimum: a column that needs 480 still gives 520.
int SettingsView::fittingHeight(int width) const {
    content_->ensurePolished();
    QLayout* column = content_->layout();
    column->activate();
    const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(width) : column->sizeHint().height();
    return std::max(height, content_->minimumHeight());
}

// In documentation mode the title is a fixed text, whatever the folder and home are. Only the
// title changes: the button still opens the real library folder.
QString SettingsView::libraryTitle(const QString& folder, const QString& home, bool documentationMode) {
    if (documentationMode) return QStringLiteral("~/Pictures/Pictova");
    return tildePath(folder, home);
}

// Runs once, from the constructor. It makes the controls and connects them but reads no values;
// the members it sets are what sync() later fills. The preset section stays without rows here,
// since rebuildPresets() owns them.
void SettingsView::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The content follows the width of the viewport, so its rows are laid out anew as the window
    // is resized and just the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget();
    content_ = content;
    content->setObjectName(QStringLiteral("settingsContent"));
    content->setMinimumSize(500, 520);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 24);
    column->setSpacing(22);
    scroll->setWidget(content);

    // Ties one switch to a getter and setter pair of Settings. The setter runs on toggled; the
    // getter goes into switches_, where sync() finds it. A switch made without this helper is not
    // refreshed by that loop and needs its own lines in sync(), as login_ has.
    auto addSwitch = [this](Section* section, const QString& text, bool (Settings::*get)() const,
                            void (Settings::*set)(bool)) {
        auto* s = new Switch(text);
        connect(s, &Switch::toggled, this, [this, set](bool on) { (settings().*set)(on); });
        switches_.append({s, [this, get] { return (settings().*get)(); }});
        section->addRow(s);
        return s;
    };

    auto* after = new Section(QStringLiteral("After a capture"), content);
    addSwitch(after, QStringLiteral("Open it in the editor"), &Settings::openEditor, &Settings::setOpenEditor);
    addSwitch(after, QStringLiteral("Copy it to the clipboard"), &Settings::copyToClipboard, &Settings::setCopyToClipboard);
    addSwitch(after, QStringLiteral("Play a sound"), &Settings::playSound, &Settings::setPlaySound);
    addSwitch(after, QStringLiteral("Show a thumbnail in the corner (when the editor doesn't open)"),
              &Settings::showThumbnail, &Settings::setShowThumbnail);
    column->addWidget(after);

    auto* capturing = new Section(QStringLiteral("Capturing"), content);
    addSwitch(capturing, QStringLiteral("Show the magnifier while selecting"), &Settings::showMagnifier,
              &Settings::setShowMagnifier);
    addSwitch(capturing, QStringLiteral("Keep the window shadow on window captures"), &Settings::windowShadow,
              &Settings::setWindowShadow);
    addSwitch(capturing, QStringLiteral("Include the pointer in captures"), &Settings::includeCursor,
              &Settings::setIncludeCursor);
    addSwitch(capturing, QStringLiteral("Hide the scroll bar in scrolling captures"), &Settings::hideScrollbar,
              &Settings::setHideScrollbar);
    // The stepper keeps the delay within 1 to 30 seconds and writes its own label from the value:
    // 5 reads "Delay for delayed captures: 5 s".
    delay_ = new Stepper(1, 30, [](int s) { return QStringLiteral("Delay for delayed captures: %1 s").arg(s); });
    delay_->setObjectName(QStringLiteral("settingsDelay"));
    connect(delay_, &Stepper::valueChanged, this, [this](int s) { settings().setDelaySeconds(s); });
    capturing->addRow(delay_);
    column->addWidget(capturing);

    presets_ = new Section(QStringLiteral("Presets"), content);
    presets_->setObjectName(QStringLiteral("settingsPresets"));
    presets_->setFooter(QStringLiteral("A preset remembers what to capture and what to do with it. Run one from the "
                                       "tray menu or with its shortcut."));
    column->addWidget(presets_);

    auto* general = new Section(QStringLiteral("General"), content);
    addSwitch(general, QStringLiteral("Check for updates once a day"), &Settings::checkForUpdates,
              &Settings::setCheckForUpdates);
    login_ = new Switch(QStringLiteral("Open Pictova at login"));
    // Uses clicked where the other switches use toggled: clicked comes from the user's action and
    // not from setChecked(), so showing the present state does not ask for a change.
    login_->setObjectName(QStringLiteral("settingsLogin"));
    // Shows the autostart entry as it is; a failed change flips back at the next sync.
    connect(login_, &Switch::clicked, this, [this](bool on) { settings().setLaunchAtLogin(on); });
    general->addRow(login_);
    library_ = linkButton(QString());
    library_->setObjectName(QStringLiteral("settingsLibrary"));
    // The folder is read at the click from the completed services, so the button opens the same
    // folder that its tooltip shows.
    connect(library_, &QPushButton::clicked, this, [this] { s_.openFolder(s_.libraryFolder); });
    general->addRow(row(QStringLiteral("Library"), library_));
    model_ = captionLabel(QString());
    model_->setObjectName(QStringLiteral("settingsModel"));
    model_->setFont(bodyFont());
    model_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // sync() takes this as the ceiling for the label's minimum width. A status 120 pixels wide
    // gets a minimum of 122; one of 500 gets 300.
    model_->setMaximumWidth(300);
    general->addRow(row(QStringLiteral("On-device model"), model_));
    auto* permission = new QWidget();
    auto* permissionLayout = new QHBoxLayout(permission);
    permissionLayout->setContentsMargins(0, 0, 0, 0);
    // This holder and the Allow button share one row. sync() shows one and hides the other, so the
    // check mark and its text are kept in a widget that can be hidden as a whole.
    allowed_ = new QWidget(permission);
    allowed_->setObjectName(QStringLiteral("settingsAllowed"));
    auto* allowedLayout = new QHBoxLayout(allowed_);
    allowedLayout->setContentsMargins(0, 0, 0, 0);
    allowedLayout->setSpacing(4);
    const QColor green(0x1E, 0x9E, 0x4A);
    allowedLayout->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"), 16, green, allowed_));
    auto* allowedText = new QLabel(QStringLiteral("Allowed"), allowed_);
    allowedText->setFont(bodyFont());
    QPalette greenText = allowedText->palette();
    greenText.setColor(QPalette::WindowText, green);
    allowedText->setPalette(greenText);
    allowedLayout->addWidget(allowedText);
    permissionLayout->addWidget(allowed_);
    allow_ = new QPushButton(QStringLiteral("Allow\u2026"), permission);
    allow_->setObjectName(QStringLiteral("settingsAllow"));
    allow_->setAutoDefault(false);
    connect(allow_, &QPushButton::clicked, this, &SettingsView::allowScreenAccess);
    permissionLayout->addWidget(allow_);
    general->addRow(row(QStringLiteral("Screen Recording"), permission));
    column->addWidget(general);

    auto* shortcuts = new Section(QStringLiteral("Shortcuts (work in any app)"), content);
    // One row per action, in the order of allCases(). The recorders listen to the settings
    // themselves, so sync() does not touch them. The hot keys pointer may be null when the view is
    // used without the window controller.
    for (ShortcutAction a : ShortcutActions::allCases()) {
        auto* recorder = new ShortcutRecorder(a, settings(), s_.hotKeys);
        recorder->setObjectName(QStringLiteral("recorder-") + ShortcutActions::rawValue(a));
        shortcuts->addRow(row(ShortcutActions::title(a), recorder));
    }
    shortcuts->setFooter(QStringLiteral("Click a shortcut, then press the new keys. Esc cancels, Delete turns it off. "
                                        "Presets use Ctrl+Shift+1\u20139."));
    column->addWidget(shortcuts);
    column->addStretch(1);
}

// Builds one row as a snapshot of the preset. Nothing updates a row in place; a changed preset
// gets a new row from rebuildPresets().
QWidget* SettingsView::presetRow(const Preset& preset) {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("presetRow"));
    w->setProperty("presetId", preset.id);
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* symbol = symbolLabel(PresetEditor::modeSymbol(preset.mode), 18, secondaryText(palette()), w);
    symbol->setFixedWidth(20);
    layout->addWidget(symbol);
    auto* text = new QVBoxLayout();
    text->setSpacing(2);
    auto* name = new QLabel(preset.name, w);
    name->setObjectName(QStringLiteral("presetName"));
    // The name is the user's own text. As plain text, a name such as "<b>x</b>" is shown as typed
    // and not read as markup.
    name->setTextFormat(Qt::PlainText);
    name->setFont(bodyFont());
    text->addWidget(name);
    auto* summary = captionLabel(preset.summary(), w);
    summary->setObjectName(QStringLiteral("presetSummary"));
    summary->setWordWrap(false);
    text->addWidget(summary);
    layout->addLayout(text, 1);
    // A key of 0 means that the preset has no shortcut, so the row gets no key label.
    if (preset.key >= 1) {
        auto* key = new QLabel(presetKeyText(preset.key), w);
        key->setObjectName(QStringLiteral("presetKey"));
        key->setFont(monoFont());
        QPalette pal = key->palette();
        pal.setColor(QPalette::WindowText, secondaryText(pal));
        key->setPalette(pal);
        layout->addWidget(key);
    }
    // The click handlers keep a copy of the id and look the preset up again when they run. The
    // reference passed in belongs to the caller's loop and is gone by then.
    const QUuid id = preset.id;
    auto* edit = symbolButton(QStringLiteral("pencil"), QStringLiteral("Edit"), w);
    edit->setObjectName(QStringLiteral("presetEdit"));
    connect(edit, &QPushButton::clicked, this, [this, id] { editPreset(id); });
    layout->addWidget(edit);
    auto* remove = symbolButton(QStringLiteral("minus.circle"), QStringLiteral("Delete"), w);
    remove->setObjectName(QStringLiteral("presetDelete"));
    connect(remove, &QPushButton::clicked, this, [this, id] { deletePreset(id); });
    layout->addWidget(remove);
    return w;
}

// Replaces all rows: one per preset in list order, then the row with the Add button. That last row
// is there even for an empty list, so the section is not left without rows. Pointers to earlier
// rows must not be kept across this call.
void SettingsView::rebuildPresets() {
    presets_->removeRows();
    for (const Preset& p : settings().presets()) presets_->addRow(presetRow(p));
    auto* add = new QPushButton(QStringLiteral("Add Preset\u2026"));
    add->setObjectName(QStringLiteral("presetAdd"));
    add->setAutoDefault(false);
    add->setFont(bodyFont());
    connect(add, &QPushButton::clicked, this, &SettingsView::addPreset);
    auto* holder = new QWidget();
    auto* holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(add);
    holderLayout->addStretch(1);
    add->setParent(holder);
    presets_->addRow(holder);
}

// Reads everything afresh from the settings and services, so it can be called at any time after
// build() and repeated without effect. The permission is the exception: it shows the stored
// hasPermission_, which is read in the constructor and in allowScreenAccess().
void SettingsView::sync() {
    for (auto& [s, get] : switches_) {
        // setChecked() emits toggled when the state changes, which would call the setter in the
        // middle of a refresh. The blocker ends with each pass of the loop.
        const QSignalBlocker block(s);
        s->setChecked(get());
    }
    {
        const QSignalBlocker block(delay_);
        delay_->setValue(settings().delaySeconds());
    }
    {
        const QSignalBlocker block(login_);
        login_->setChecked(settings().launchAtLogin());
    }
    library_->setText(buttonTitle(libraryTitle(s_.libraryFolder, s_.home, *s_.documentationMode)));
    library_->setToolTip(s_.libraryFolder);
    const QString status = s_.modelStatus();
    model_->setText(status);
    // A wrapping label asks for little width: a short status keeps to one line.
    model_->setMinimumWidth(std::min(model_->maximumWidth(), model_->fontMetrics().horizontalAdvance(status) + 2));
    allowed_->setVisible(hasPermission_);
    allow_->setVisible(!hasPermission_);

    // The preset rows only when the list changed, so that other changes
    // leave the rows (and a click in progress) alone.
    QJsonArray list;
    // The compact JSON serves as a fingerprint of the list: a new order, name or key changes the
    // bytes. An empty list gives "[]", which differs from the initially empty shownPresets_, so
    // the first sync() builds the rows.
    for (const Preset& p : settings().presets()) list.append(p.toJson());
    const QByteArray shown = QJsonDocument(list).toJson(QJsonDocument::Compact);
    if (shownPresets_ != shown || presets_->rowCount() == 0) {
        shownPresets_ = shown;
        rebuildPresets();
    }
}

// Makes a draft with a fresh id and opens the editor on it. The settings are untouched until
// closeEditor() receives the finished preset, so cancelling leaves no trace in the list.
void SettingsView::addPreset() {
    Preset p;
    p.id = QUuid::createUuid();
    p.name = QStringLiteral("New preset");
    p.mode = CaptureMode::allInOne;
    p.delay = 0;
    p.openEditor = true;
    p.copy = true;
    p.border = p.shadow = p.redact = false;
    p.key = firstFreeKey(settings().presets());
    p.saveFolder.clear();
    p.saveFormat = QStringLiteral("png");
    editing_ = p;
    QSet<int> taken;
    // The editor is told which numbers the other presets hold. The draft's own number came from
    // firstFreeKey() and is not among them.
    for (const Preset& other : settings().presets()) taken.insert(other.key);
    editor_ = new PresetEditor(p, taken, [this](std::optional<Preset> done) { closeEditor(done); }, s_.chooseFolder,
                               window());
    editor_->setAttribute(Qt::WA_DeleteOnClose);
    editor_->open();
}

// Opens the editor on a stored preset. An id that is no longer in the list does nothing, since the
// row may outlast the preset it was built from.
void SettingsView::editPreset(const QUuid& id) {
    const QList<Preset>& all = settings().presets();
    auto it = std::find_if(all.begin(), all.end(), [&](const Preset& p) { return p.id == id; });
    if (it == all.end()) return;
    editing_ = *it;
    QSet<int> taken;
    // The preset's own number is left out, or the editor would count it as taken by another preset
    // and the user could not keep it.
    for (const Preset& other : all)
        if (other.id != id) taken.insert(other.key);
    editor_ = new PresetEditor(*it, taken, [this](std::optional<Preset> done) { closeEditor(done); }, s_.chooseFolder,
                               window());
    editor_->setAttribute(Qt::WA_DeleteOnClose);
    editor_->open();
}

// Works on a copy and hands the whole list back, so Settings sees one change. An unknown id leaves
// the list as it was.
void SettingsView::deletePreset(const QUuid& id) {
    QList<Preset> kept = settings().presets();
    kept.removeIf([&](const Preset& p) { return p.id == id; });
    settings().setPresets(kept);
}

// No value means that the edit was given up, and the list is not written. Otherwise the list is
// read again at this point, so changes made while the editor was open are kept, and the preset is
// matched by id and not by position.
void SettingsView::closeEditor(const std::optional<Preset>& preset) {
    if (preset) {
        QList<Preset> list = settings().presets();
        auto it = std::find_if(list.begin(), list.end(), [&](const Preset& p) { return p.id == preset->id; });
        if (it != list.end())
            *it = *preset;
        else
            list.append(*preset);
        settings().setPresets(list);
    }
    editing_.reset();
}

// Reads the permission again after asking, as the request itself returns no answer here. sync()
// then swaps the button for the check mark if access was given.
void SettingsView::allowScreenAccess() {
    s_.screenAccess->ask();
    hasPermission_ = s_.screenAccess->readable();
    sync();
}

// The window

SettingsWindowController::SettingsWindowController(SettingsServices services, QObject* parent) : QObject(parent) {
    // These checks must come before the view is made: completed() would quietly replace a missing
    // status with an empty one, and a null hot keys pointer would pass through to the recorders.
    require(services.modelStatus, "SettingsWindowController", "modelStatus");
    require(services.hotKeys, "SettingsWindowController", "hotKeys");
    window_ = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    window_->setObjectName(QStringLiteral("settingsWindow"));
    window_->setWindowTitle(QStringLiteral("Pictova Settings"));
    // Closing just hides the window, so window_ and view_ stay valid for the next show(). The
    // window has no parent widget, which leaves its deletion to the destructor below.
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new SettingsView(std::move(services), window_);
    layout->addWidget(view_);
    // The window's own keys: Ctrl+W (Close, as in every window) and Escape.
    // They are read from the key presses that reach the window, not made
    // shortcuts: a shortcut would also fire while another window of ours
    // holds the keyboard (the selection overlay over this window, which the
    // window system still counts as active).
    window_->installEventFilter(new WindowKeys(window_));
    window_->resize(540, 680);
    // Centres the window in the area that panels leave free. With 1920 by 1040 available from the
    // origin, the 540 by 680 window goes to (690, 180). Without a screen the placement is left to
    // the window system.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window_->size());
        frame.moveCenter(screen->availableGeometry().center());
        window_->move(frame.topLeft());
    }
}

SettingsWindowController::~SettingsWindowController() { delete window_; }

// show() alone does nothing for a window that is already visible, perhaps behind others, so it is
// also raised and activated.
void SettingsWindowController::show() {
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace pictova
