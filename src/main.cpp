#include "app/AppDelegate.h"
#include "assistant/Assistant.h"
#include "automation/SelfTest.h"
#include "platform/Fonts.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // The self-test needs no display: without one it draws off screen.
    if (qEnvironmentVariableIsSet("PICTOVA_SELFTEST") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pictova"));
    QApplication::setOrganizationName(QStringLiteral("Pictova"));
    QApplication::setQuitOnLastWindowClosed(false);
    pictova::Fonts::registerAll();
    pictova::Assistant::install();

    // The documentation runs and the windows above the shell are wired in as
    // they arrive.
    pictova::AppDelegate delegate({.selfTest = &pictova::SelfTest::runIfAsked, .recipes = {}, .uiShots = {}});
    return app.exec();
}
