#include "automation/SiteScheme.h"

#include "core/AppMode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <xcb/xcb.h>

#include <unistd.h>

namespace pictova {

namespace SiteScheme {

QByteArray name() { return QByteArrayLiteral("pictova-site"); }
QString host() { return QStringLiteral("site"); }

namespace {

// Whether the X display offers direct rendering (DRI2 or DRI3). A virtual
// frame buffer, a VNC server or a forwarded display does not, and there the
// web engine's GPU process only fails and falls back.
bool displayHasDirectRendering() {
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) return false;
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return false;
    }
    bool direct = false;
    for (const char* ext : {"DRI3", "DRI2"}) {
        xcb_query_extension_reply_t* reply =
            xcb_query_extension_reply(c, xcb_query_extension(c, uint16_t(strlen(ext)), ext), nullptr);
        if (reply && reply->present) direct = true;
        free(reply);
    }
    xcb_disconnect(c);
    return direct;
}

void addChromiumFlag(const QByteArray& flag) {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.split(' ').contains(flag)) return;
    if (!flags.isEmpty()) flags += ' ';
    flags += flag;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

}  // namespace

void prepareProcess(const QStringList& arguments) {
    // Only documentation runs show web pages. Elsewhere the web engine stays
    // out of the process: sharing OpenGL contexts would load a GL driver at
    // start, tens of megabytes for an application that waits in the tray.
    if (!AppMode::docsFor(arguments, std::nullopt) && qgetenv("PICTOVA_DOCS") != "1") return;
    QWebEngineUrlScheme scheme(name());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    // The run's console is its own: the web engine's start-up report and
    // Chromium's diagnostics stay out of it. QT_LOGGING_RULES still turns
    // the report back on.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    addChromiumFlag("--disable-logging");
    addChromiumFlag("--log-level=3");

    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen" || !displayHasDirectRendering()) addChromiumFlag("--disable-gpu");
    // Chromium refuses to start its sandbox as root; only then is it turned off.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

std::optional<QString> resolve(const QString& root, const QString& encodedPath) {
    if (encodedPath.contains(QLatin1String("%2e"), Qt::CaseInsensitive) ||
        encodedPath.contains(QLatin1String("%2f"), Qt::CaseInsensitive) ||
        encodedPath.contains(QLatin1String("%5c"), Qt::CaseInsensitive))
        return std::nullopt;
    const QString path = QUrl::fromPercentEncoding(encodedPath.toUtf8());
    if (path.contains(QLatin1Char('\\')) || path.contains(QChar(0))) return std::nullopt;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return std::nullopt;
    for (const QString& part : parts)
        if (part == QLatin1String(".") || part == QLatin1String("..")) return std::nullopt;

    const QString base = QFileInfo(root).canonicalFilePath();
    if (base.isEmpty()) return std::nullopt;
    const QFileInfo file(base + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    const QString real = file.canonicalFilePath();
    if (real.isEmpty() || !real.startsWith(base + QLatin1Char('/'))) return std::nullopt;
    if (!QFileInfo(real).isFile()) return std::nullopt;
    return real;
}

}  // namespace SiteScheme

SiteSchemeHandler::SiteSchemeHandler(const QString& root, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), root_(root) {}

void SiteSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (job->requestMethod() != "GET" || url.host() != SiteScheme::host()) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const std::optional<QString> file = SiteScheme::resolve(root_, url.path(QUrl::FullyEncoded));
    if (!file) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* device = new QFile(*file, job);
    if (!device->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    static const QMimeDatabase types;
    QByteArray mime = types.mimeTypeForFile(*file, QMimeDatabase::MatchExtension).name().toUtf8();
    if (file->endsWith(QLatin1String(".js"))) mime = "text/javascript";
    job->reply(mime, device);
}

void SiteOnlyInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    const bool ours = url.scheme().toUtf8() == SiteScheme::name() && url.host() == SiteScheme::host();
    info.block(!ours);
}

}  // namespace pictova
