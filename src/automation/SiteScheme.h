#pragma once
// The web view of documentation mode sees nothing but the sample site: its
// files are served under a URL scheme of our own, rooted at the site folder,
// and every other request is blocked.

#include <QString>
#include <QStringList>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>

#include <optional>

namespace pictova {

namespace SiteScheme {

// "pictova-site"; pages live at pictova-site://site/<path>.
QByteArray name();
QString host();

// Before the application object exists, in documentation mode only (the
// only mode with web pages): registers the scheme, shares OpenGL contexts
// between windows (the web view needs it) and prepares the web engine for the
// display it runs on.
void prepareProcess(const QStringList& arguments);

// The file a request path names inside `root`, or nothing when the path
// reaches outside it (".." or "." segments, encoded dots, back slashes, links
// that resolve outside) or names no regular file.
std::optional<QString> resolve(const QString& root, const QString& encodedPath);

}  // namespace SiteScheme

class SiteSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    explicit SiteSchemeHandler(const QString& root, QObject* parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QString root_;
};

// Lets through only requests for the site's own scheme and host.
class SiteOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

}  // namespace pictova
