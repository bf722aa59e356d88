/*
 * Holds the settings in memory, reads them from a QSettings store when constructed, and writes a
 * changed one back at once. A setter updates its field first, then the store, then sends its own
 * signal and changed(), so that a slot already finds the new value. Two pointers name the stores:
 * d_ for the settings themselves and standard_ for the time of the last update check; often both
 * are the same store. When the settings file can no longer be used, both move on to a private copy
 * as needed, and the run continues on that.
 */
#include "core/Settings.h"

#include "core/AppMode.h"
#include "core/SettingsFile.h"
#include "model/Json.h"
#include "platform/LoginItem.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

namespace pictova {

namespace {

// Reads a stored value as a Boolean the way the store would convert it;
// `registered` when nothing is stored under the key.
bool readFlag(const QSettings& s, const char* key, bool registered) {
    const QVariant v = s.value(QLatin1String(key));
    if (!v.isValid()) return registered;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    // A store kept as text hands back a string. "Yes" and "2" read as true, "0" and "on" as false;
    // text that is not understood is false, not the registered default.
    const QString text = v.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("yes")) return true;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok && n != 0;
}

int readWhole(const QSettings& s, const char* key, int registered) {
    const QVariant v = s.value(QLatin1String(key));
    if (!v.isValid()) return registered;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    // Only a missing key gives the default. For delaySeconds that is 5, while a stored "abc" or
    // "5.0" gives 0.
    return ok ? n : 0;
}

// The JSON of a data value stored under the key; nothing when there is none or
// it does not parse.
std::optional<QJsonDocument> readJson(const QSettings& s, const char* key) {
    const QVariant v = s.value(QLatin1String(key));
    // saveJson() stores a byte array, so any other type is not its work. A missing key has no type
    // and ends here too.
    if (v.typeId() != QMetaType::QByteArray) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(v.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    return doc;
}

// All or nothing: one unreadable item discards the list, and the caller takes its default. An
// empty array is a valid list, so presets that were all deleted do not come back as the defaults.
template <typename T, typename Parse>
std::optional<QList<T>> readList(const QSettings& s, const char* key, Parse parse) {
    auto doc = readJson(s, key);
    if (!doc || !doc->isArray()) return std::nullopt;
    QList<T> out;
    for (const QJsonValue& v : doc->array()) {
        std::optional<T> item = parse(v);
        if (!item) return std::nullopt;
        out.append(*item);
    }
    return out;
}

template <typename T, typename Parse>
std::optional<QMap<QString, T>> readMap(const QSettings& s, const char* key, Parse parse) {
    auto doc = readJson(s, key);
    if (!doc || !doc->isObject()) return std::nullopt;
    QMap<QString, T> out;
    const QJsonObject o = doc->object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        std::optional<T> item = parse(it.value());
        // As in readList(), one bad entry discards the whole map rather than leaving it partly
        // filled.
        if (!item) return std::nullopt;
        out.insert(it.key(), *item);
    }
    return out;
}

template <typename T>
QJsonArray listJson(const QList<T>& list) {
    QJsonArray a;
    for (const T& item : list) a.append(item.toJson());
    return a;
}

template <typename T>
QJsonObject mapJson(const QMap<QString, T>& map) {
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it) o.insert(it.key(), it.value().toJson());
    return o;
}

}  // namespace

Settings::Settings(const QString& file, QObject* parent) : QObject(parent) {
    SettingsFile::Store opened = SettingsFile::open(file);
    owned_ = std::move(opened.settings);
    problem_ = opened.problem;
    // Set only when the file opened without a problem. While file_ is empty, write() makes no
    // check of the file.
    if (problem_.isEmpty()) file_ = file;
    d_ = owned_.get();
    standard_ = owned_.get();
    read();
}

// Both stores are borrowed and must outlive this object. No file is known here, so write() checks
// none unless shared() sets it afterwards.
Settings::Settings(QSettings& store, QSettings& standard, QObject* parent)
    : QObject(parent), d_(&store), standard_(&standard) {
    read();
}

Settings::~Settings() = default;

Settings& Settings::shared() {
    static Settings* instance = [] {
        const QString file = AppMode::standardDefaultsFile();
        // Static because the instance keeps a pointer to this store after the lambda has returned.
        static SettingsFile::Store standard = SettingsFile::open(file);
        // In docs mode the settings live in a store of their own, while the time of the last
        // update check still goes to the standard one.
        QSettings& store = AppMode::docs() ? AppMode::docsDefaults() : *standard.settings;
        auto* settings = new Settings(store, *standard.settings);
        settings->problem_ = standard.problem;
        if (standard.problem.isEmpty()) settings->file_ = file;
        return settings;
    }();
    return *instance;
}

// Fills the fields directly and sends no signal. The keys must match those the setters write, or a
// changed setting is lost at the next start.
void Settings::read() {
    const QSettings& s = *d_;
    openEditor_ = readFlag(s, "openEditor", true);
    copyToClipboard_ = readFlag(s, "copyToClipboard", true);
    playSound_ = readFlag(s, "playSound", true);
    delaySeconds_ = readWhole(s, "delaySeconds", 5);
    showMagnifier_ = readFlag(s, "showMagnifier", true);
    windowShadow_ = readFlag(s, "windowShadow", true);
    showThumbnail_ = readFlag(s, "showThumbnail", true);
    includeCursor_ = readFlag(s, "includeCursor", false);
    hideScrollbar_ = readFlag(s, "hideScrollbar", true);
    checkForUpdates_ = readFlag(s, "checkForUpdates", true);

    toolStyles_ = readMap<Style>(s, "toolStyles", Style::fromJson).value_or(QMap<QString, Style>{});
    quickStyles_ = readList<QuickStyle>(s, "quickStyles", QuickStyle::fromJson)
                       .value_or(QuickStyle::defaults());
    recentStamps_ = readList<QString>(s, "recentStamps", json::text).value_or(QStringList{});
    shortcuts_ = readMap<KeyCombo>(s, "shortcuts", KeyCombo::fromJson).value_or(QMap<QString, KeyCombo>{});
    presets_ = readList<Preset>(s, "presets", Preset::fromJson).value_or(Preset::defaults());
}

void Settings::announce(void (Settings::*signal)()) {
    Q_EMIT(this->*signal)();
    Q_EMIT changed();
}

// The store is a reference to the member pointer on purpose: leaveFile() redirects d_ and
// standard_, and the lines after it must then write to the new store. A plain pointer would still
// lead to the file just given up.
void Settings::write(QSettings*& store, const char* key, const QVariant& value) {
    // The file may have been swapped for something that must not be opened
    // since it was read: from then on this run keeps its settings privately.
    if (!file_.isEmpty() && store == standard_ && !SettingsFile::stillUsable(file_)) leaveFile();
    store->setValue(QLatin1String(key), value);
    // Writes to the file now rather than at some later moment, so that a crash soon after does not
    // lose the change.
    store->sync();
}

// Moves the run to a private store. The message needs the path, so file_ is cleared only after it;
// once empty, it keeps write() from coming here again.
void Settings::leaveFile() {
    problem_ = SettingsFile::problemText(file_, QStringLiteral("no longer a plain file"));
    qWarning().noquote() << QStringLiteral("Pictova: ") + problem_ + QStringLiteral(" (") + file_ + QStringLiteral(")");
    file_.clear();
    std::unique_ptr<QSettings> fresh = SettingsFile::openPrivate();
    // Everything is taken along, including settings not changed in this run, and must be copied
    // while standard_ still points to the old store.
    for (const QString& key : standard_->allKeys()) fresh->setValue(key, standard_->value(key));
    // Compared before standard_ changes; afterwards the two would differ and d_ would stay on the
    // old store. Docs mode has a separate d_, which stays as it is.
    if (d_ == standard_) d_ = fresh.get();
    standard_ = fresh.get();
    // Moving the owner does not move the QSettings object, so the pointers set above remain valid.
    fallback_ = std::move(fresh);
}

// There is no comparison with the old value: setting the same one again still writes and signals.
void Settings::assignFlag(bool& field, bool value, const char* key, void (Settings::*signal)()) {
    field = value;
    write(d_, key, value);
    announce(signal);
}

void Settings::saveJson(const QJsonValue& value, const char* key) {
    // JSON holds no infinite or NaN number: such a value is not written, and
    // the store keeps what it had.
    if (!json::allFinite(value)) return;
    // A document holds an array or an object. Any other kind of value would be stored as an empty
    // object, so callers pass only these two.
    const QJsonDocument doc = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    write(d_, key, doc.toJson(QJsonDocument::Compact));
}

void Settings::setOpenEditor(bool on) { assignFlag(openEditor_, on, "openEditor", &Settings::openEditorChanged); }
void Settings::setCopyToClipboard(bool on) {
    assignFlag(copyToClipboard_, on, "copyToClipboard", &Settings::copyToClipboardChanged);
}
void Settings::setPlaySound(bool on) { assignFlag(playSound_, on, "playSound", &Settings::playSoundChanged); }
void Settings::setShowMagnifier(bool on) {
    assignFlag(showMagnifier_, on, "showMagnifier", &Settings::showMagnifierChanged);
}
void Settings::setWindowShadow(bool on) {
    assignFlag(windowShadow_, on, "windowShadow", &Settings::windowShadowChanged);
}
void Settings::setShowThumbnail(bool on) {
    assignFlag(showThumbnail_, on, "showThumbnail", &Settings::showThumbnailChanged);
}
void Settings::setIncludeCursor(bool on) {
    assignFlag(includeCursor_, on, "includeCursor", &Settings::includeCursorChanged);
}
void Settings::setHideScrollbar(bool on) {
    assignFlag(hideScrollbar_, on, "hideScrollbar", &Settings::hideScrollbarChanged);
}
void Settings::setCheckForUpdates(bool on) {
    assignFlag(checkForUpdates_, on, "checkForUpdates", &Settings::checkForUpdatesChanged);
}

// Follows the order of assignFlag(), which takes only Booleans.
void Settings::setDelaySeconds(int seconds) {
    delaySeconds_ = seconds;
    write(d_, "delaySeconds", seconds);
    announce(&Settings::delaySecondsChanged);
}

void Settings::setToolStyles(const QMap<QString, Style>& styles) {
    toolStyles_ = styles;
    saveJson(mapJson(styles), "toolStyles");
    announce(&Settings::toolStylesChanged);
}

void Settings::setQuickStyles(const QList<QuickStyle>& styles) {
    quickStyles_ = styles;
    saveJson(listJson(styles), "quickStyles");
    announce(&Settings::quickStylesChanged);
}

void Settings::setRecentStamps(const QStringList& stamps) {
    recentStamps_ = stamps;
    // Stamps are plain strings without a toJson(), so listJson() does not fit; read() takes them
    // back with json::text.
    saveJson(QJsonArray::fromStringList(stamps), "recentStamps");
    announce(&Settings::recentStampsChanged);
}

void Settings::setShortcuts(const QMap<QString, KeyCombo>& shortcuts) {
    shortcuts_ = shortcuts;
    saveJson(mapJson(shortcuts), "shortcuts");
    announce(&Settings::shortcutsChanged);
}

void Settings::setPresets(const QList<Preset>& presets) {
    presets_ = presets;
    saveJson(listJson(presets), "presets");
    announce(&Settings::presetsChanged);
}

// Asked anew at each call and kept in no field or store, so there is no second copy that could
// disagree with the system.
bool Settings::launchAtLogin() const { return LoginItem::isEnabled(); }

namespace {

// The program a login starts: the `pictova` beside the application, which
// people start and which hands a second start over at once; the application
// itself where there is none.
QString startingProgram() {
    const QFileInfo app(QCoreApplication::applicationFilePath());
    // For "/opt/x/main" this looks at "/opt/x/pictova". A folder of that name, or a file that
    // cannot be run, does not count.
    const QFileInfo front(app.absolutePath() + QStringLiteral("/pictova"));
    return front.isFile() && front.isExecutable() ? front.absoluteFilePath() : app.absoluteFilePath();
}

}  // namespace

void Settings::setLaunchAtLogin(bool on) {
    QString error;
    if (!LoginItem::setEnabled(on, startingProgram(), &error))
        qWarning().noquote() << QStringLiteral("Pictova: launch at login failed: ") + error;
    // Sent after a failure too, so that a switch showing the setting can ask launchAtLogin() again
    // and show what really holds.
    Q_EMIT changed();
}

// Read from standard_ each time, so docs mode sees the same time as a normal run. A missing value
// or one that is no number gives 0.
double Settings::lastUpdateCheck() const {
    bool ok = false;
    const double t = standard_->value(QStringLiteral("lastUpdateCheck")).toDouble(&ok);
    return ok ? t : 0;
}

// Sends no signal, unlike the other setters, but passes through the same check of the file in
// write().
void Settings::setLastUpdateCheck(double secondsSince1970) {
    write(standard_, "lastUpdateCheck", secondsSince1970);
}

}  // namespace pictova
