#include "platform/Fonts.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pictova"));
    QApplication::setOrganizationName(QStringLiteral("Pictova"));
    QApplication::setQuitOnLastWindowClosed(false);
    pictova::Fonts::registerAll();
    return app.exec();
}
