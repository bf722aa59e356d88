#pragma once
// A delegate on a settings file and a library of a temporary folder, with
// every service it calls replaced by one that records the call, and hot keys
// grabbed from a fake that can refuse combinations and press them.

#include "app/AppCommands.h"
#include "shell/AppDelegate.h"
#include "capture/Capturer.h"
#include "editing/Desktop.h"
#include "editing/Library.h"
#include "editing/Settings.h"
#include "platform/widgets/ScreenPermission.h"

#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace pictova::testing {

class FakeKeys : public HotKeyBackend {
public:
    QSet<QPair<qint64, uint32_t>> taken;  // refused, as if another program had them
    int grabs = 0;

    std::optional<quint64> grab(qint64 keyCode, uint32_t modifiers, std::function<void()> pressed) override {
        ++grabs;
        const QPair<qint64, uint32_t> key(keyCode, modifiers);
        if (taken.contains(key)) return std::nullopt;
        for (const auto& h : held_)
            if (h.first == key) return std::nullopt;
        held_.insert(next_, {key, std::move(pressed)});
        return next_++;
    }
    void release(quint64 handle) override { held_.remove(handle); }

    // Presses the combination; false when nothing holds it.
    bool press(qint64 keyCode, uint32_t modifiers) {
        for (auto it = held_.begin(); it != held_.end(); ++it)
            if (it->first == QPair<qint64, uint32_t>(keyCode, modifiers)) {
                auto action = it->second;
                action();
                return true;
            }
        return false;
    }
    int held() const { return int(held_.size()); }

private:
    QHash<quint64, QPair<QPair<qint64, uint32_t>, std::function<void()>>> held_;
    quint64 next_ = 1;
};

struct Start {
    CaptureMode mode;
    int delay;
    std::optional<CaptureOptions> options;
};

struct Message {
    QString text, symbol;
    double seconds;
};

struct ShellRig {
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.ini"))};
    std::unique_ptr<Library> library = std::make_unique<Library>(dir.filePath(QStringLiteral("library")));
    FakeKeys keys;
    std::unique_ptr<Capturer> capturer = std::make_unique<Capturer>(settings, Capturer::Services{});

    QList<Start> starts;
    QList<Message> messages;
    QList<bool> updateChecks;
    QList<QImage> copiedPictures;
    QStringList copiedTexts;
    QList<QUuid> editors;
    QList<QUuid> thumbnails;
    int libraryShown = 0, settingsShown = 0, stepsStarted = 0, stepsFinished = 0, editorsClosed = 0, guides = 0,
        abouts = 0, screenAsks = 0, backgroundStops = 0;
    std::optional<QColor> trayInk;  // what the tray advertises
    bool recording = false, tray = false, screenReadable = true, editorsOpen = false, libraryVisible = false;
    double now = 1'800'000'000;
    std::function<std::optional<QList<Annotation>>(const QImage&)> findPrivate = [](const QImage&) {
        return std::optional<QList<Annotation>>(QList<Annotation>{});
    };
    AppCommands commands;
    std::unique_ptr<AppDelegate> delegate;

    ShellRig() { settings.setPresets({}); }

    AppDelegate::Services services() {
        AppDelegate::Services s;
        s.settings = &settings;
        s.library = library.get();
        s.keys = &keys;
        s.capturer = capturer.get();
        s.startCapture = [this](CaptureMode m, int d, std::optional<CaptureOptions> o) { starts.append({m, d, o}); };
        s.steps = &steps;
        s.tray = &trayHost;
        s.stopBackgroundReading = [this] { ++backgroundStops; };
        s.screenAccess = &access;
        s.checkForUpdates = [this](bool user) { updateChecks.append(user); };
        s.openGuides = [this] { ++guides; };
        s.showAbout = [this] { ++abouts; };
        s.now = [this] { return now; };
        s.findPrivate = [this](const QImage& i) { return findPrivate(i); };
        s.instancePath = QString();
        s.menuDelayMs = 150;
        return s;
    }

    // The windows and the desktop the delegate is given: each call is
    // counted or kept above.
    struct Windows final : AppDelegate::Windows {
        ShellRig& rig;
        explicit Windows(ShellRig& r) : rig(r) {}
        void showLibrary() override { ++rig.libraryShown; }
        bool editorsOpen() const override { return rig.editorsOpen; }
        bool libraryVisible() const override { return rig.libraryVisible; }
        void closeAllEditors() override { ++rig.editorsClosed; }
        void showSettings() override { ++rig.settingsShown; }
    };
    struct FakeDesktop final : Desktop {
        ShellRig& rig;
        explicit FakeDesktop(ShellRig& r) : rig(r) {}
        void message(const QString& t, const QString& sym, double sec) override { rig.messages.append({t, sym, sec}); }
        void copyPicture(const QImage& i) override { rig.copiedPictures.append(i); }
        void copyText(const QString& t) override { rig.copiedTexts.append(t); }
        void showThumbnail(const QUuid& id, const QImage&) override { rig.thumbnails.append(id); }
    };
    struct Steps final : AppDelegate::Steps {
        ShellRig& rig;
        explicit Steps(ShellRig& r) : rig(r) {}
        bool recording() const override { return rig.recording; }
        void start() override {
            ++rig.stepsStarted;
            rig.recording = true;
        }
        void finish() override {
            ++rig.stepsFinished;
            rig.recording = false;
        }
    };
    struct Access final : ScreenAccess {
        ShellRig& rig;
        explicit Access(ShellRig& r) : rig(r) {}
        bool readable() const override { return rig.screenReadable; }
        void ask() override { ++rig.screenAsks; }
    };
    struct Tray final : AppDelegate::Tray {
        ShellRig& rig;
        explicit Tray(ShellRig& r) : rig(r) {}
        bool available() const override { return rig.tray; }
        std::optional<QColor> ink() const override { return rig.trayInk; }
    };
    Windows shownWindows{*this};
    Tray trayHost{*this};
    Access access{*this};
    Steps steps{*this};
    FakeDesktop desktop{*this};

    AppDelegate::Windows& windows() { return shownWindows; }

    // Keeps the captures the delegate asks an editor for.
    void watch(AppDelegate& d) {
        QObject::connect(&d, &AppDelegate::editorRequested, [this](const QUuid& id) { editors.append(id); });
    }

    // Makes the delegate and finishes launching at once; a normal launch is
    // waited for until what comes after the tray icon is set up too (false
    // when it never was).
    bool launched = false;
    AppDelegate& launch(AppDelegate::Runs runs = {}) {
        delegate = std::make_unique<AppDelegate>(std::move(runs), services(), windows(), desktop, commands);
        watch(*delegate);
        delegate->finishLaunching();
        AppDelegate* d = delegate.get();
        launched = d->mode() != AppDelegate::Mode::normal ||
                   QTest::qWaitFor([d] { return d->isReady(); }, kStateWaitMs);
        return *delegate;
    }

    QStringList messageTexts() const {
        QStringList out;
        for (const Message& m : messages) out.append(m.text);
        return out;
    }
};

}  // namespace pictova::testing
