#pragma once
// Looks for a newer version of the application in the update feed, a small
// JSON document on the product's web site, and offers its download page.
// Only HTTPS is ever used: a feed at any other address, a redirect away from
// HTTPS or a download page that isn't HTTPS counts as no feed.

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QMessageBox;
class QNetworkAccessManager;

namespace pictova::UpdateChecker {

struct Feed {
    QString version;
    QString released;
    QUrl url;       // the download page, always https
    QString notes;  // empty when the feed has none

    bool operator==(const Feed&) const = default;
};

// The largest feed body that is read; a larger one counts as no feed.
inline constexpr qint64 maxFeedBytes = 64 * 1024;

// Reads a feed: "version", "released" and "url" must be strings, "url" a
// valid https address; "notes" a string, null or absent. Other keys are
// ignored. Nothing for anything else.
std::optional<Feed> readFeed(const QByteArray& json);

// True when version `a` is higher than `b`: dotted parts compared as whole
// numbers from the left, a missing or non-numeric part counting as 0.
bool isNewer(const QString& a, const QString& b);

// A message to the user: the title line, the explanation (always plain text)
// and the buttons; no buttons means the single default button.
struct Alert {
    QString message;
    QString informative;
    QStringList buttons;
};

// What a check uses; members left empty take the application's own, but for
// recordCheck, which a check needs.
struct Environment {
    QUrl feed;        // Product::updatesFeed()
    QString version;  // Product::version()
    double now = 0;   // seconds since 1970; the current time when 0
    std::function<void(double)> recordCheck;  // stores "lastUpdateCheck" in the run's settings
    QNetworkAccessManager* network = nullptr;
    int timeoutMs = 15000;
    // Shows the alert and answers the index of the chosen button.
    std::function<int(const Alert&)> ask;
    std::function<void(const QUrl&)> open;  // the user's browser
};

// Notes the time of this check at once, then fetches the feed (no cache) and,
// on the main thread: offers a newer version; when `userInitiated`, also says
// that the check failed or that this version is the newest.
void check(bool userInitiated, Environment environment = {});

// Offers the feed's version: "Download" opens its page, "Later" does nothing.
void offer(const Feed& feed, Environment environment = {});

// The message box the default `ask` shows, explanation as plain text.
QMessageBox* makeAlert(const Alert& alert);

}  // namespace pictova::UpdateChecker
