#pragma once
// The documentation run: renders the recipes of a folder into decorated
// pictures of the sample web application, driven in an off-screen web view,
// and writes them with a manifest, or compares them with the pictures already
// there. Also lends its page driver and rendering to the interface pictures.
//
// Everything runs on the main thread. Page operations complete later through
// callbacks; each carries a number and belongs to one generation of the
// runner, so that a reply arriving after its operation was given up is
// dropped and can never end a later wait.

#include "automation/Recipe.h"
#include "model/CaptureDoc.h"

#include <QImage>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QWebEngineLoadingInfo;

namespace pictova {

class EditorModel;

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

class RecipeRunner : public QObject {
    Q_OBJECT

public:
    // A finished picture and its alt text.
    struct Rendered {
        QImage picture;
        QString alt;
    };
    // A named argument of a page script, passed as a JSON literal.
    struct Arg {
        QString name;
        QJsonValue value;
    };

    RecipeRunner(const QString& site, const QString& out, bool check, QObject* parent = nullptr);
    ~RecipeRunner() override;

    // Starts a run when the command line holds "--recipes" and a folder: the
    // run ends the process itself. False, doing nothing, otherwise.
    static bool runIfAsked();
    // Ends a documentation run's process: removes the run's temporary library,
    // flushes the console and exits, with 0 when nothing failed. The web engine
    // is not shut down.
    [[noreturn]] static void endRun(int failures);
    // The argument after the first occurrence of `flag`, when there is one.
    static std::optional<QString> value(const QStringList& arguments, const QString& flag);

    // Renders every recipe of the folder (or only the one named) and hands on
    // the failure count, plus the changed pictures in check mode.
    void runAll(const QString& folder, const std::optional<QString>& only, std::function<void(int)> done);
    // The recipe files of a folder that a run takes, in run order.
    static QStringList recipeFiles(const QString& folder, const std::optional<QString>& only);
    // Where a recipe's picture goes, or the reason it may not go there: the
    // name must stay inside the output folder.
    static std::variant<QString, RecipeError> outputPath(const QString& out, const QString& name);
    // What keeps a folder from serving as the sample site, if anything: it
    // must exist and hold index.html.
    static std::optional<RecipeError> siteProblem(const QString& site);
    // What in a recipe's sizes, scale, crop pad or step numbers can't make a
    // sound picture, if anything; the message names the field.
    static std::optional<RecipeError> geometryProblem(const Recipe& recipe);
    // Why a picture of `width` x `height` pixels is too large to make, if it
    // is; `what` says where the size comes from.
    static std::optional<RecipeError> sizeProblem(double width, double height, const QString& what);

    // The largest picture a recipe makes: pixels on a side (the web view
    // paints into one surface, and software GL surfaces stop at 16384) and in
    // all (a picture is held several times over while it is finished).
    static constexpr double maxPictureSide = 16384;
    static constexpr double maxPicturePixels = double(qint64(1) << 25);
    // The smallest scale: the web view draws a page at no less than a
    // quarter of its size.
    static constexpr double minScale = 0.25;

    // ---- the page driver ------------------------------------------------------

    // Makes the off-screen web view (again).
    void setUpWebView();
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
    // The script that defines window.__pictov in the page.
    static QString pageScript();

    // ---- rendering ----------------------------------------------------------

    void render(const Recipe& recipe, Done<Rendered> done);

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

    // Exact comparison of two encoded pictures after conversion to one form.
    static bool samePixels(const QByteArray& first, const QByteArray& second);

    // ---- marks and frame --------------------------------------------------------

    static const RGBA defaultColor;
    static const QString sampleHost;
    // "#RRGGBB" (hash signs and spaces at the ends ignored) as a colour.
    static std::optional<RGBA> hex(const QString& text);
    // The annotations that draw one mark over one target rectangle (picture
    // pixels); reads `bounds`; advances `step` for step badges.
    QList<Annotation> annotations(const Recipe::Mark& mark, const QRectF& rect, const EditorModel& model,
                                  double px, int& step) const;
    QList<Annotation> arrow(const QRectF& rect, const std::optional<QString>& from,
                            const std::optional<QString>& label, const EditorModel& model, double px) const;
    // The page picture under a browser bar showing `url`.
    static QImage browserFrame(const QImage& page, const QString& url, double scale);

    QString site;
    QString out;
    bool check = false;
    // The page script this runner places in every page (pageScript() unless
    // replaced, as tests do with the file of the source tree).
    QString script;
    // The visible region of the picture being made, in picture pixels.
    QRectF bounds;

    QWebEngineView* web() const { return web_.data(); }

private:
    class RenderJob;
    friend class RenderJob;

    void onLoading(const QWebEngineLoadingInfo& info);
    void poll(int id, quint64 generation, Done<QJsonValue> done);
    // Runs `done` after `ms` milliseconds unless the pending operations are
    // given up first.
    void after(int ms, std::function<void()> done);
    // Two page frames, then grabs of the view until one is known to show the
    // page as it is now.
    void snapshot(int width, int height, Done<QImage> done);
    void awaitMarker(bool shown, int width, int height, int tries, Done<QImage> done);
    // Grabs until two grabs a frame apart agree: a busy machine can hand
    // over a frame whose tiles are not all drawn yet.
    void awaitSteady(QImage last, int width, int height, int tries, Done<QImage> done);
    // Device pixels per CSS pixel of the view as it renders now.
    double zoom() const;
    // The side in CSS pixels of each colour of the snapshot marker.
    int markerCell() const;
    // Sizes the view for a viewport of w x h CSS pixels at `scale` picture
    // pixels per CSS pixel.
    void resizeView(int w, int h);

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
void RecipeRunner::timed(const QString& what, double seconds, std::function<void(Done<T>)> operation,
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
