/*
 * Fetches a small JSON feed over HTTPS and tells the user when it names a newer version. check
 * records the attempt, sends the request and returns; once the reply has finished, report offers
 * the version, says there is none or says the check failed. The last two are said only if the user
 * asked for the check. The clock, network, question and link opener come from the Environment,
 * with the real ones filled in where it has none.
 */
#include "shell/UpdateChecker.h"

#include "shell/Product.h"
#include "platform/Required.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTimer>

namespace pictova::UpdateChecker {

namespace {

bool isHttps(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// Made on first use as a child of the application object, which must exist by then and which
// deletes it.
QNetworkAccessManager& sharedNetwork() {
    static QNetworkAccessManager* manager = new QNetworkAccessManager(qApp);
    return *manager;
}

// Blocks until the box is closed. The result is the clicked button's index in alert.buttons, or -1
// if none of them was clicked; an alert without buttons gives 0.
int showAlert(const Alert& alert) {
    std::unique_ptr<QMessageBox> box(makeAlert(alert));
    box->show();
    box->raise();
    box->activateWindow();
    box->exec();
    const QList<QAbstractButton*> buttons = box->buttons();
    for (int i = 0; i < alert.buttons.size(); ++i)
        if (box->clickedButton() && box->clickedButton()->property("alertIndex").toInt() == i) return i;
    return alert.buttons.isEmpty() ? 0 : -1;
}

// Fills in only what is still empty, so completing an environment twice, as happens when check
// leads to offer, keeps the first values. A now of 0 counts as unset; the time is in seconds.
Environment completed(Environment e) {
    if (e.feed.isEmpty()) e.feed = Product::updatesFeed();
    if (e.version.isEmpty()) e.version = Product::version();
    if (e.now == 0) e.now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    if (!e.network) e.network = &sharedNetwork();
    if (!e.ask) e.ask = showAlert;
    if (!e.open) e.open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return e;
}

void report(bool userInitiated, const Environment& env, const std::optional<Feed>& feed) {
    if (!feed) {
        if (userInitiated) env.ask({QStringLiteral("Couldn't check for updates"), QStringLiteral("Try again later."), {}});
        return;
    }
    if (isNewer(feed->version, env.version)) {
        offer(*feed, env);
        return;
    }
    if (userInitiated)
        env.ask({QStringLiteral("You're up to date"),
                 QStringLiteral("Pictova ") + env.version + QStringLiteral(" is the newest version."),
                 {}});
}

}  // namespace

std::optional<Feed> readFeed(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue version = o.value(QLatin1String("version")), released = o.value(QLatin1String("released")),
                     url = o.value(QLatin1String("url")), notes = o.value(QLatin1String("notes"));
    if (!version.isString() || !released.isString() || !url.isString()) return std::nullopt;
    // Notes may be absent or null and then read as empty text, but notes of another type reject
    // the whole feed.
    if (!notes.isUndefined() && !notes.isNull() && !notes.isString()) return std::nullopt;
    // Strict mode leaves a malformed address invalid instead of repairing it, and the test below
    // then refuses it.
    Feed feed{version.toString(), released.toString(), QUrl(url.toString(), QUrl::StrictMode), notes.toString()};
    if (!isHttps(feed.url)) return std::nullopt;
    return feed;
}

// Compares part by part as numbers, so 1.10 is newer than 1.9. Missing parts count as 0, which
// makes 1.2 and 1.2.0 equal, and so does a part that is not a number, such as "0-beta".
bool isNewer(const QString& a, const QString& b) {
    auto numbers = [](const QString& v) {
        QList<qlonglong> out;
        for (const QString& part : v.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qlonglong n = part.toLongLong(&ok);
            out.append(ok ? n : 0);
        }
        return out;
    };
    const QList<qlonglong> x = numbers(a), y = numbers(b);
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const qlonglong p = i < x.size() ? x[i] : 0, q = i < y.size() ? y[i] : 0;
        if (p != q) return p > q;
    }
    return false;
}

// The box has no parent, so the caller owns it and must delete it.
QMessageBox* makeAlert(const Alert& alert) {
    auto* box = new QMessageBox();
    box->setWindowTitle(QStringLiteral("Pictova"));
    box->setIcon(QMessageBox::Information);
    box->setTextFormat(Qt::PlainText);
    box->setText(alert.message);
    box->setInformativeText(alert.informative);
    // The explanation may come from the feed: never read it as markup.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    if (alert.buttons.isEmpty()) {
        box->setStandardButtons(QMessageBox::Ok);
    } else {
        for (int i = 0; i < alert.buttons.size(); ++i) {
            QString title = alert.buttons[i];
            QPushButton* button =
                box->addButton(title.replace(QLatin1Char('&'), QStringLiteral("&&")),
                               i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
            // The box may arrange its buttons by role and platform, so each carries its index for
            // showAlert to read back.
            button->setProperty("alertIndex", i);
            if (i == 0) box->setDefaultButton(button);
        }
    }
    return box;
}

void check(bool userInitiated, Environment environment) {
    require(environment.recordCheck, "UpdateChecker::check", "recordCheck");
    const Environment env = completed(std::move(environment));
    // Recorded before the request goes out, so a check that fails counts as well.
    env.recordCheck(env.now);

    if (!isHttps(env.feed)) {
        // Reported from the event loop, so that check returns before an alert appears, as it does
        // when a request is sent.
        QTimer::singleShot(0, qApp, [userInitiated, env] { report(userInitiated, env, std::nullopt); });
        return;
    }
    QNetworkRequest request(env.feed);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects are followed, but not from HTTPS down to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(env.timeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Pictova/") + env.version);

    QNetworkReply* reply = env.network->get(request);
    // The declared length stops a large reply early; the byte count catches one that declares none
    // or too little. Nothing is read before the end, so bytesAvailable is all that has arrived.
    // Aborting still emits finished, with an error, and so ends in report without a feed.
    auto guardSize = [reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (reply->bytesAvailable() > maxFeedBytes || (length.isValid() && length.toLongLong() > maxFeedBytes))
            reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, guardSize);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, guardSize);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, userInitiated, env] {
        // Deletion is put off because the reply is still delivering this signal.
        reply->deleteLater();
        std::optional<Feed> feed;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status == 200 && isHttps(reply->url()) &&
            reply->bytesAvailable() <= maxFeedBytes)
            feed = readFeed(reply->readAll());
        report(userInitiated, env, feed);
    });
}

void offer(const Feed& feed, Environment environment) {
    // Completed here too, as offer can be called without check.
    const Environment env = completed(std::move(environment));
    const QString informative =
        feed.notes.isEmpty() ? QStringLiteral("You have ") + env.version + QStringLiteral(".") : feed.notes;
    const int choice = env.ask({QStringLiteral("Pictova ") + feed.version + QStringLiteral(" is available"), informative,
                                {QStringLiteral("Download"), QStringLiteral("Later")}});
    // Only Download, index 0, opens the link. The address is tested again because a feed handed to
    // offer need not have come from readFeed.
    if (choice == 0 && isHttps(feed.url)) env.open(feed.url);
}

}  // namespace pictova::UpdateChecker
