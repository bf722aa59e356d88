#include "automation/SelfTest.h"
#ifdef PICTOVA_WEB_PAGES
#include "automation/RecipeRunner.h"
#include "automation/SiteScheme.h"
#include "automation/UIShots.h"
#endif
#include "core/Library.h"
#include "core/Settings.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/SingleInstance.h"
#include "shell/Product.h"
#include "shell/Shell.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <memory>

#ifndef PICTOVA_WEB_PAGES
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Documentation runs need the web engine, which only pictova-docs (beside
// this program) carries: a command line asking for one becomes that program,
// with the same arguments and the same process.
void becomeDocsRunnerIfAsked(char* argv[]) {
    bool asked = false;
    for (char** a = argv + 1; *a; ++a) asked = asked || !std::strcmp(*a, "--recipes") || !std::strcmp(*a, "--ui");
    if (!asked) return;
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self);
    std::string runner = n > 0 && size_t(n) < sizeof self ? std::string(self, size_t(n)) : std::string();
    // Only ever the runner beside this program, never one found elsewhere.
    if (runner.empty() || runner.front() != '/') {
        std::fprintf(stderr, "pictova: can't tell where this program lies, so documentation runs can't start\n");
        std::exit(1);
    }
    runner = runner.substr(0, runner.rfind('/') + 1) + "pictova-docs";
    execv(runner.c_str(), argv);
    std::fprintf(stderr, "pictova: documentation runs need %s, which could not be started\n", runner.c_str());
    std::exit(1);
}

bool noDocumentationRun() { return false; }

}  // namespace
#endif

namespace {

// The self-test or a documentation run is asked for.
bool headlessRunAsked(char* argv[]) {
    if (qEnvironmentVariableIsSet("PICTOVA_SELFTEST")) return true;
    for (char** a = argv + 1; *a; ++a)
        if (!std::strcmp(*a, "--recipes") || !std::strcmp(*a, "--ui")) return true;
    return false;
}

// A second start of the application hands over to the running one before
// anything of its own is set up (display connection, fonts, settings): the
// running one shows its library window and this process ends. The `pictova`
// program that starts this one has mostly asked already, before any library
// was loaded; this covers what it left to the application and a start of
// the application itself. The self-test and the documentation runs don't
// hand over. Answers the exit status when this process is to end, else -1.
int handOverIfRunning(char* argv[]) {
    if (headlessRunAsked(argv)) return -1;
    switch (pictova::SingleInstance::ask(pictova::SingleInstance::defaultPath())) {
    case pictova::SingleInstance::Answer::answered:
        return 0;
    case pictova::SingleInstance::Answer::notAnswering:
        std::fputs(pictova::SingleInstance::notAnsweringText(), stderr);
        return 1;
    case pictova::SingleInstance::Answer::none:
        break;
    }
    return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
#ifndef PICTOVA_WEB_PAGES
    becomeDocsRunnerIfAsked(argv);
#endif
    if (const int handedOver = handOverIfRunning(argv); handedOver >= 0) return handedOver;
    pictova::Memory::setUpHeaps();
    // The self-test needs no display: without one it draws off screen.
    if (qEnvironmentVariableIsSet("PICTOVA_SELFTEST") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

#ifdef PICTOVA_WEB_PAGES
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    // The documentation run's web view needs its URL scheme and shared GL
    // contexts before the application object exists.
    pictova::SiteScheme::prepareProcess(arguments);
#endif

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pictova"));
    QApplication::setOrganizationName(QStringLiteral("Pictova"));
    QApplication::setApplicationVersion(pictova::Product::version());
    QApplication::setQuitOnLastWindowClosed(false);
    // The headless runs draw text from their first picture on; a normal
    // launch registers the faces once its tray icon shows.
    if (headlessRunAsked(argv)) pictova::Fonts::registerAll();
    // The run's library and settings. The self-test works on a library of
    // its own; the shell it runs in gets one without a folder, so that the
    // user's library is neither made nor read.
    std::unique_ptr<pictova::Library> selfTestShellLibrary;
    if (qEnvironmentVariableIsSet("PICTOVA_SELFTEST")) selfTestShellLibrary = std::make_unique<pictova::Library>(QString());
    pictova::Library& library = selfTestShellLibrary ? *selfTestShellLibrary : pictova::Library::shared();
    pictova::Settings& settings = pictova::Settings::shared();
#ifdef PICTOVA_WEB_PAGES
    pictova::Shell shell({.selfTest = &pictova::SelfTest::runIfAsked,
                          .recipes = &pictova::RecipeRunner::runIfAsked,
                          .uiShots = &pictova::UIShots::runIfAsked},
                         library, settings);
#else
    pictova::Shell shell(
        {.selfTest = &pictova::SelfTest::runIfAsked, .recipes = &noDocumentationRun, .uiShots = &noDocumentationRun},
        library, settings);
#endif
    return app.exec();
}
