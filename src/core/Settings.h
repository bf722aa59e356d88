#pragma once
// The user's preferences. Every assignment is written through to the store at
// once (nothing is flushed at quit) and announced by the property's signal and
// by changed(). Values that the store cannot give back whole take their
// defaults; a list or map with one bad element falls back as a whole.

#include "core/KeyCombo.h"
#include "core/Preset.h"
#include "core/QuickStyle.h"
#include "core/Tool.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

namespace pictova {

class Settings : public QObject {
    Q_OBJECT

public:
    // Preferences and "lastUpdateCheck" both in the INI file at `file` (tests,
    // the self-test).
    explicit Settings(const QString& file, QObject* parent = nullptr);
    // Preferences in `store`, "lastUpdateCheck" in `standard`. Both stores
    // must outlive this object.
    Settings(QSettings& store, QSettings& standard, QObject* parent = nullptr);
    ~Settings() override;

    // The process's settings, made at the first call (main thread): the store of
    // documentation mode when it is on, else the normal settings file.
    static Settings& shared();

    // The store every preference is read from and written to.
    QSettings& store() const { return *d_; }
    // Why the settings file is not used (see SettingsFile): empty while it
    // is, else the text to show the user.
    const QString& problem() const { return problem_; }

    bool openEditor() const { return openEditor_; }
    bool copyToClipboard() const { return copyToClipboard_; }
    bool playSound() const { return playSound_; }
    int delaySeconds() const { return delaySeconds_; }
    bool showMagnifier() const { return showMagnifier_; }
    bool windowShadow() const { return windowShadow_; }
    bool showThumbnail() const { return showThumbnail_; }
    bool includeCursor() const { return includeCursor_; }
    bool hideScrollbar() const { return hideScrollbar_; }
    bool checkForUpdates() const { return checkForUpdates_; }
    // Keyed by the tool's raw name.
    const QMap<QString, Style>& toolStyles() const { return toolStyles_; }
    const QList<QuickStyle>& quickStyles() const { return quickStyles_; }
    // Stamp references, newest first.
    const QStringList& recentStamps() const { return recentStamps_; }
    // Keyed by the raw value of a ShortcutAction; an action without an entry
    // uses its built-in combination.
    const QMap<QString, KeyCombo>& shortcuts() const { return shortcuts_; }
    const QList<Preset>& presets() const { return presets_; }

    void setOpenEditor(bool on);
    void setCopyToClipboard(bool on);
    void setPlaySound(bool on);
    void setDelaySeconds(int seconds);
    void setShowMagnifier(bool on);
    void setWindowShadow(bool on);
    void setShowThumbnail(bool on);
    void setIncludeCursor(bool on);
    void setHideScrollbar(bool on);
    void setCheckForUpdates(bool on);
    void setToolStyles(const QMap<QString, Style>& styles);
    void setQuickStyles(const QList<QuickStyle>& styles);
    void setRecentStamps(const QStringList& stamps);
    void setShortcuts(const QMap<QString, KeyCombo>& shortcuts);
    void setPresets(const QList<Preset>& presets);

    // Not stored: whether the autostart entry is in place. Assigning writes or
    // removes it; a failure logs "Pictova: launch at login failed: " and the
    // reason. Every assignment announces changed().
    bool launchAtLogin() const;
    void setLaunchAtLogin(bool on);

    // Seconds since 1970 of the last update check, kept in the normal store
    // (never the one of documentation mode); 0 when never checked.
    double lastUpdateCheck() const;
    void setLastUpdateCheck(double secondsSince1970);

Q_SIGNALS:
    void openEditorChanged();
    void copyToClipboardChanged();
    void playSoundChanged();
    void delaySecondsChanged();
    void showMagnifierChanged();
    void windowShadowChanged();
    void showThumbnailChanged();
    void includeCursorChanged();
    void hideScrollbarChanged();
    void checkForUpdatesChanged();
    void toolStylesChanged();
    void quickStylesChanged();
    void recentStampsChanged();
    void shortcutsChanged();
    void presetsChanged();
    // After every assignment of any property, launchAtLogin included.
    void changed();

private:
    void read();
    // Stores the value in `store` (d_ or standard_) and writes it out.
    void write(QSettings*& store, const char* key, const QVariant& value);
    // Goes on in a private store once the file is no longer fit to use.
    void leaveFile();
    void assignFlag(bool& field, bool value, const char* key, void (Settings::*signal)());
    void saveJson(const QJsonValue& value, const char* key);
    void announce(void (Settings::*signal)());

    std::unique_ptr<QSettings> owned_;
    std::unique_ptr<QSettings> fallback_;
    // The settings file standard_ reads and writes; empty when it isn't one
    // that must be checked before each write.
    QString file_;
    QString problem_;
    QSettings* d_ = nullptr;
    QSettings* standard_ = nullptr;

    bool openEditor_ = true;
    bool copyToClipboard_ = true;
    bool playSound_ = true;
    int delaySeconds_ = 5;
    bool showMagnifier_ = true;
    bool windowShadow_ = true;
    bool showThumbnail_ = true;
    bool includeCursor_ = false;
    bool hideScrollbar_ = true;
    bool checkForUpdates_ = true;
    QMap<QString, Style> toolStyles_;
    QList<QuickStyle> quickStyles_;
    QStringList recentStamps_;
    QMap<QString, KeyCombo> shortcuts_;
    QList<Preset> presets_;
};

}  // namespace pictova
