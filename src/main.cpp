#include "app/AppDelegate.h"
#include "assistant/AIPanel.h"
#include "assistant/Assistant.h"
#include "automation/RecipeRunner.h"
#include "automation/SelfTest.h"
#include "automation/SiteScheme.h"
#include "capture/EditorOpener.h"
#include "editor/AIButton.h"
#include "editor/EditorWindowController.h"
#include "library/LibraryWindowController.h"
#include "platform/Fonts.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // The self-test needs no display: without one it draws off screen.
    if (qEnvironmentVariableIsSet("PICTOVA_SELFTEST") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    // The documentation run's web view needs its URL scheme and shared GL
    // contexts before the application object exists.
    pictova::SiteScheme::prepareProcess(arguments);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pictova"));
    QApplication::setOrganizationName(QStringLiteral("Pictova"));
    QApplication::setQuitOnLastWindowClosed(false);
    pictova::Fonts::registerAll();
    pictova::Assistant::install();
    pictova::AIButton::setOpener([](pictova::EditorModel& model, QWidget* anchor) { pictova::AIPanel::open(model, anchor); });
    pictova::EditorOpener::install([](const QUuid& id) { pictova::EditorWindowController::show(id); });

    pictova::AppDelegate delegate({.selfTest = &pictova::SelfTest::runIfAsked,
                                   .recipes = &pictova::RecipeRunner::runIfAsked,
                                   .uiShots = {}});
    delegate.setWindows({
        .showLibrary = [] { pictova::LibraryWindowController::show(); },
        .editorsOpen = [] { return !pictova::EditorWindowController::open().isEmpty(); },
        .libraryVisible = [] { return pictova::LibraryWindowController::windowVisible(); },
        .closeAllEditors = [] { pictova::EditorWindowController::closeAll(); },
        .showSettings = {},
    });
    return app.exec();
}
