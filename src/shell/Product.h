#pragma once
// Where the product lives on the web and which version this build is. The
// site and the version are fixed when the program is built.

#include <QString>
#include <QUrl>

namespace pictova::Product {

// The help pages, opened by the guides commands.
const QUrl& guides();
// The update feed.
const QUrl& updatesFeed();
// This build's version, for example "1.4.2".
QString version();

}  // namespace pictova::Product
