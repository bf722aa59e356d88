#include "app/AppDelegate.h"
#include "app/MainMenu.h"
#include "app/Printing.h"
#include "app/Product.h"
#include "app/SettingsWindow.h"
#include "app/UpdateChecker.h"
#include "library/PrintingSeam.h"
#include "assistant/AIPanel.h"
#include "assistant/Assistant.h"
#include "automation/RecipeRunner.h"
#include "automation/SelfTest.h"
#include "automation/SiteScheme.h"
#include "automation/UIShots.h"
#include "capture/EditorOpener.h"
#include "editor/AIButton.h"
#include "editor/EditorWindowController.h"
#include "library/LibraryWindowController.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QDesktopServices>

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

    pictova::SettingsView::setModelStatus([] { return pictova::AIEngine::shared().status(); });
    pictova::EditorWindowController::setPrintService(&pictova::Printing::print);
    pictova::PrintingSeam::install([](const QList<QUuid>& ids) { pictova::Printing::exportPDF(ids); },
                                   &pictova::Printing::print);

    pictova::AppDelegate::Services services;
    services.checkForUpdates = [](bool userInitiated) { pictova::UpdateChecker::check(userInitiated); };
    services.openGuides = [] { QDesktopServices::openUrl(pictova::Product::guides()); };
    pictova::AppDelegate delegate({.selfTest = &pictova::SelfTest::runIfAsked,
                                   .recipes = &pictova::RecipeRunner::runIfAsked,
                                   .uiShots = &pictova::UIShots::runIfAsked},
                                  services);
    pictova::MainMenu::setApplication({
        .about = [&delegate] { delegate.showAbout(); },
        .checkForUpdates = [&delegate] { delegate.menuUpdates(); },
        .settings = [&delegate] { delegate.menuSettings(); },
        .quit = [&delegate] { delegate.quit(); },
        .newCapture = [&delegate] { delegate.menuCapture(); },
        .openLibrary = [&delegate] { delegate.menuLibrary(); },
        .guides = [&delegate] { delegate.menuGuides(); },
    });
    delegate.setWindows({
        .showLibrary = [] { pictova::LibraryWindowController::show(); },
        .editorsOpen = [] { return !pictova::EditorWindowController::open().isEmpty(); },
        .libraryVisible = [] { return pictova::LibraryWindowController::windowVisible(); },
        .closeAllEditors = [] { pictova::EditorWindowController::closeAll(); },
        .showSettings = [] { pictova::SettingsWindowController::show(); },
    });
    return app.exec();
}
