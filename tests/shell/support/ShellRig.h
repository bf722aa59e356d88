#pragma once
// A delegate on a settings file and a library of a temporary folder, with
// every service it calls replaced by one that records the call, on a fake
// session: its desktop keeps what is shown and handed over, and its hot keys
// can refuse combinations and press them.

#include "app/AppCommands.h"
#include "common/FakeDesktop.h"
#include "common/FakeKeys.h"
#include "common/FakeScreenAccess.h"
#include "common/FakeTray.h"
#include "shell/AppDelegate.h"
#include "core/Library.h"
#include "core/Settings.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace pictova::testing {

struct Start {
    CaptureMode mode;
    int delay;
    std::optional<CaptureOptions> options;
};

struct ShellRig {
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.ini"))};
    std::unique_ptr<Library> library = std::make_unique<Library>(dir.filePath(QStringLiteral("library")));
    FakeKeys keys;
    FakeDesktop desktop;
    FakeTray trayHost;
    FakeScreenAccess access;

    QList<Start> starts;
    QList<bool> updateChecks;
    QList<QUuid> editors;
    int libraryShown = 0, settingsShown = 0, stepsStarted = 0, stepsFinished = 0, editorsClosed = 0, guides = 0,
        abouts = 0, backgroundStops = 0;
    bool recording = false, editorsOpen = false, libraryVisible = false;
    double now = 1'800'000'000;
    std::function<std::optional<QList<Annotation>>(const QImage&)> findPrivate = [](const QImage&) {
        return std::optional<QList<Annotation>>(QList<Annotation>{});
    };
    AppCommands commands;
    std::unique_ptr<AppDelegate> delegate;

    ShellRig() {
        settings.setPresets({});
        access.askingAllows = false;
    }

    AppDelegate::Session session() { return {desktop, access, trayHost, keys}; }

    AppDelegate::Services services() {
        AppDelegate::Services s;
        s.startCapture = [this](CaptureMode m, int d, std::optional<CaptureOptions> o) { starts.append({m, d, o}); };
        s.steps = &steps;
        s.stopBackgroundReading = [this] { ++backgroundStops; };
        s.checkForUpdates = [this](bool user) { updateChecks.append(user); };
        s.openGuides = [this] { ++guides; };
        s.showAbout = [this] { ++abouts; };
        s.now = [this] { return now; };
        s.findPrivate = [this](const QImage& i) { return findPrivate(i); };
        s.instancePath = QString();
        s.menuDelayMs = 150;
        return s;
    }

    // The windows and the step recordings the delegate is given: each call
    // is counted or kept above.
    struct Windows final : AppDelegate::Windows {
        ShellRig& rig;
        explicit Windows(ShellRig& r) : rig(r) {}
        void showLibrary() override { ++rig.libraryShown; }
        bool editorsOpen() const override { return rig.editorsOpen; }
        bool libraryVisible() const override { return rig.libraryVisible; }
        void closeAllEditors() override { ++rig.editorsClosed; }
        void showSettings() override { ++rig.settingsShown; }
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
    Windows shownWindows{*this};
    Steps steps{*this};

    AppDelegate::Windows& windows() { return shownWindows; }

    // Keeps the captures the delegate asks an editor for.
    void watch(AppDelegate& d) {
        QObject::connect(&d, &AppDelegate::editorRequested, [this](const QUuid& id) { editors.append(id); });
    }

    // A delegate on the rig, with `services`.
    std::unique_ptr<AppDelegate> make(AppDelegate::Services s, AppDelegate::Runs runs = {}) {
        return std::make_unique<AppDelegate>(std::move(runs), *library, settings, session(), std::move(s), windows(),
                                             commands);
    }

    // Makes the delegate and finishes launching at once; a normal launch is
    // waited for until what comes after the tray icon is set up too (false
    // when it never was).
    bool launched = false;
    AppDelegate& launch(AppDelegate::Runs runs = {}) {
        delegate = make(services(), std::move(runs));
        watch(*delegate);
        delegate->finishLaunching();
        AppDelegate* d = delegate.get();
        launched = d->mode() != AppDelegate::Mode::normal ||
                   QTest::qWaitFor([d] { return d->isReady(); }, kStateWaitMs);
        return *delegate;
    }
};

}  // namespace pictova::testing
