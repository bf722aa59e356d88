#pragma once
// The hold of the documentation runs on the sample page: an off-screen web
// view at the site folder, loading, settling, page scripts with JSON
// arguments, actions, element lookup, snapshots and time limits.
//
// Everything runs on the main thread. Page operations complete later through
// callbacks; each carries a number and belongs to one generation of the
// driver, so that a reply arriving after its operation was given up is
// dropped and can never end a later wait.

#include "automation/Recipe.h"

#include <QImage>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QWebEngineLoadingInfo;

namespace pictova {

// The one error of the documentation runners: its text is what is printed.
struct RecipeError {
    QString description;
    bool operator==(const RecipeError&) const = default;
};

// A value or the error that took its place.
template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(RecipeError error) : v_(std::move(error)) {}
    bool ok() const { return v_.index() == 0; }
    const T& value() const { return std::get<0>(v_); }
    T& value() { return std::get<0>(v_); }
    const RecipeError& error() const { return std::get<1>(v_); }

private:
    std::variant<T, RecipeError> v_;
};
using Nothing = std::monostate;
template <class T>
using Done = std::function<void(Result<T>)>;

class PageDriver : public QObject {
    Q_OBJECT

public:
    // A named argument of a page script, passed as a JSON literal.
    struct Arg {
        QString name;
        QJsonValue value;
    };

    // Serves the pages of the `site` folder; `script` is the page script the
    // renders place in every page (pageScript(), or the file of the source
    // tree in tests).
    explicit PageDriver(const QString& site, const QString& script = pageScript(), QObject* parent = nullptr);
    ~PageDriver() override;

    // The script that defines window.__pictov in the page.
    static QString pageScript();
    // The page script this driver places in every page.
    const QString& script() const { return script_; }

    // Makes the off-screen web view (again).
    void setUpWebView();
    QWebEngineView* web() const { return web_.data(); }
    // Loads a file of the site; done when it has loaded or after 15 s.
    void load(const QString& file, std::function<void()> done);
    // Waits for the fonts, a layout and 120 ms more.
    void settle(Done<Nothing> done);
    // Carries out one recipe action, then settles.
    void perform(const Recipe::Action& action, Done<Nothing> done);
    // Page rectangles (CSS pixels) of the elements a target names.
    void find(const QString& target, bool all, Done<QList<QRectF>> done);
    // Runs `body` as an async function of the named arguments in the page and
    // hands on its result, or the page's error message.
    void evaluate(const QString& body, const QList<Arg>& args, Done<QJsonValue> done);

    // Two page frames, then grabs of the view until one is known to show the
    // page as it is now.
    void snapshot(int width, int height, Done<QImage> done);
    // The device pixels per CSS pixel the view is to render at, from the next
    // resizeView() on.
    void setZoom(double zoom) { zoom_ = zoom; }
    // Device pixels per CSS pixel of the view as it renders now.
    double zoom() const;
    // Sizes the view for a viewport of w x h CSS pixels at `scale` picture
    // pixels per CSS pixel.
    void resizeView(int w, int h);

    // Runs `operation` against a time limit: its own result when it ends
    // first, else "timed out: " and `what`, after every pending page
    // operation has been given up (their late replies are dropped).
    template <class T>
    void timed(const QString& what, double seconds, std::function<void(Done<T>)> operation, Done<T> done);

    // Gives up every pending page operation: their replies and timers are
    // dropped and the page stops loading. The page is not used again: a
    // script that never ends keeps its renderer busy, so the next load puts
    // a fresh page, in a renderer of its own, in its place.
    void cancelPending();

private:
    void onLoading(const QWebEngineLoadingInfo& info);
    void poll(int id, quint64 generation, Done<QJsonValue> done);
    // Runs `done` after `ms` milliseconds unless the pending operations are
    // given up first.
    void after(int ms, std::function<void()> done);
    void awaitMarker(bool shown, int width, int height, int tries, Done<QImage> done);
    // Grabs until two grabs a frame apart agree: a busy machine can hand
    // over a frame whose tiles are not all drawn yet.
    void awaitSteady(QImage last, int width, int height, int tries, Done<QImage> done);
    // The side in CSS pixels of each colour of the snapshot marker.
    int markerCell() const;

    QString site_;
    QString script_;
    QPointer<QWebEngineView> web_;
    QPointer<QWebEngineProfile> profile_;
    double zoom_ = 2;  // device pixels per CSS pixel the view renders at
    int cssWidth_ = 1440;
    int cssHeight_ = 900;

    struct PendingLoad {
        int serial = 0;
        QUrl url;
        std::function<void()> done;
    };
    std::optional<PendingLoad> loaded_;
    int loadSerial_ = 0;
    bool spent_ = false;  // the page was given up; the next load replaces it
    int opSerial_ = 0;
    quint64 generation_ = 0;
};

template <class T>
void PageDriver::timed(const QString& what, double seconds, std::function<void(Done<T>)> operation,
                       Done<T> done) {
    auto over = std::make_shared<bool>(false);
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    const quint64 generation = generation_;
    QObject::connect(timer, &QTimer::timeout, this, [this, over, timer, generation, what, done] {
        timer->deleteLater();
        if (*over || generation != generation_) return;
        *over = true;
        cancelPending();
        done(RecipeError{QStringLiteral("timed out: ") + what});
    });
    timer->start(int(std::clamp(seconds, 0.0, 86400.0) * 1000));
    operation([over, timer = QPointer<QTimer>(timer), done](Result<T> result) {
        if (*over) return;
        *over = true;
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
        done(std::move(result));
    });
}

}  // namespace pictova
