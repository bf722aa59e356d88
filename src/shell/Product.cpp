/*
 * Supplies the web addresses and the version from macros the build may define, each address being
 * made once, on first use.
 */
#include "shell/Product.h"

#ifndef PICTOVA_WEB_SITE
#define PICTOVA_WEB_SITE "https://pictova.app"
#endif
#ifndef PICTOVA_VERSION
#define PICTOVA_VERSION "0.0.0"
#endif

namespace pictova::Product {

namespace {
QUrl onSite(const char* path) {
    QUrl url(QStringLiteral(PICTOVA_WEB_SITE));
    url.setPath(QString::fromLatin1(path));
    return url;
}
}  // namespace

const QUrl& guides() {
    static const QUrl url = onSite("/products/pictova/learn");
    return url;
}

const QUrl& updatesFeed() {
    static const QUrl url = onSite("/products/pictova/updates.json");
    return url;
}

QString version() {
    const QString v = QStringLiteral(PICTOVA_VERSION);
    // A version macro defined as empty gives the same result as one left undefined.
    return v.isEmpty() ? QStringLiteral("0.0.0") : v;
}

}  // namespace pictova::Product
