#pragma once
// Interface pictures: a documentation run that stages the application's own
// windows, panels and overlays with sample state, photographs them off screen
// and writes one PNG per scene (or compares with the PNG already there).
//
// Everything runs on the main thread. A scene is a chain of steps bound to
// one Stage: the stage owns whatever the scene makes, and every pause or page
// the scene waits for answers through the stage. Dropping the stage (a time
// limit passed, the scene failed or finished) drops every answer still on its
// way, so a late page or timer can never reach a later attempt.

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QPainterPath;
class QWidget;

namespace pictova {

class EditorModel;

namespace UIShots {

// A picture, or the text of the error that took its place.
using Outcome = std::variant<QImage, QString>;

// The part of a sample page a scene keeps: the elements a target names, with
// `pad` CSS pixels around them.
struct PageCrop {
    QString target;
    double pad = 0;
};

// Renders pages of the sample web application: the light theme, a
// 1440 x 900 viewport at two pixels per point, no frame, no shadow.
class PageSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // `done` gets the page picture or the error; it is called once, maybe
    // later, and never after the source is gone.
    virtual void render(const QString& route, const std::optional<PageCrop>& crop,
                        std::function<void(Outcome)> done) = 0;
};

// One attempt at one scene.
class Stage : public QObject {
    Q_OBJECT

public:
    Stage(PageSource* pages, std::function<void(Outcome)> settle, QObject* parent = nullptr);
    ~Stage() override;

    // The pages of the current run; null when the run has none.
    PageSource* pages() const { return pages_; }

    // The scene's picture, or its error. Only the first call counts.
    void finish(const QImage& picture);
    void fail(const QString& error);
    bool settled() const { return settled_; }

    // Renders a sample page and hands it on; a failed render fails the scene.
    void page(const QString& route, const std::optional<PageCrop>& crop, std::function<void(QImage)> next);
    // Pages rendered one after the other.
    void pages(const QStringList& routes, std::function<void(QList<QImage>)> next);
    // Goes on after `seconds`, while the event loop lays out and draws.
    void pause(double seconds, std::function<void()> next);
    // Goes on once the interface is at rest, however busy the machine: the
    // event loop has turned a few times in a row with every posted layout
    // and change handled and no work running that `busy` tells of (by
    // default, the shared thread pool's), none of its results still on the
    // way.
    using Busy = std::function<bool()>;
    void settle(std::function<void()> next, Busy busy = {});
    // Hands on the picture, or fails the scene with the error.
    void then(const Outcome& outcome, const std::function<void(QImage)>& next);

    // Keeps an object alive for as long as the attempt.
    template <class T>
    T* keep(T* object) {
        kept_.emplace_back(object, [](void* p) { delete static_cast<T*>(p); });
        return object;
    }

private:
    void settleTurn(int quiet, Busy busy, std::function<void()> next);

    PageSource* pages_;
    std::function<void(Outcome)> settle_;
    bool settled_ = false;
    std::vector<std::unique_ptr<void, void (*)(void*)>> kept_;
};

struct Scene {
    QString name;
    std::function<void(Stage&)> make;
};

// Every scene, in run order.
const QList<Scene>& scenes();

// Starts a run when the command line holds "--ui" and a folder after it: the
// run ends the process itself. False, doing nothing, otherwise.
bool runIfAsked();

// The message of a time limit of `seconds`, or nothing when the number is not
// a finite number within the range of a 64-bit integer.
std::optional<QString> timeoutMessage(double seconds);

// Sample pages rendered by the documentation runs' page driver and recipe
// renderer at the site folder; the view is made at the first page.
PageSource* recipePages(const QString& site, QObject* parent);

// The run over the scene list.
class Run : public QObject {
    Q_OBJECT

public:
    struct Options {
        QString out;
        QString site;
        std::optional<QString> only;
        bool check = false;
    };
    using PageFactory = std::function<PageSource*(const Options&, QObject* parent)>;

    Run(Options options, QList<Scene> scenes, PageFactory pages, QObject* parent = nullptr);

    // Time limits of the first and the second attempt, in seconds.
    double firstLimit = 45;
    double secondLimit = 60;
    // Receives each console line without its line feed.
    std::function<void(const QString&)> print;

    // Runs every scene and then hands on the number of failures.
    void start(std::function<void(int failures)> done);

    // The page source of the current attempt (replaced on a retry).
    PageSource* currentPages() const { return pages_; }

private:
    void next();
    void attempt(int index, bool retry);
    void withTimeout(double seconds, const Scene& scene, std::function<void(Outcome)> done);
    void result(const Scene& scene, const QImage& picture);
    void renewPages();

    Options options_;
    QList<Scene> scenes_;
    PageFactory factory_;
    PageSource* pages_ = nullptr;
    int index_ = 0;
    int failures_ = 0;
    std::function<void(int)> done_;
};

// ---- pictures ---------------------------------------------------------------

// Where overlay() puts the smaller picture.
enum class Place { topCenter, bottomCenter, bottomRight };

// The Fusion style and a fixed light palette, for the whole run.
void applyLook();

// Photographs a widget at `size` points, laid out first, at two pixels per
// point; "no bitmap" when the picture cannot be made.
Outcome shot(QWidget* view, QSizeF size);
// The same at the widget's own preferred size.
Outcome shot(QWidget* view);
// Shows the widget as an off-screen window of `size` points titled `title`,
// waits for it to lay itself out and for the work `busy` tells of (none when
// not given), photographs it and puts a title bar over it. The widget is
// kept by the stage.
void windowShot(Stage& stage, QWidget* view, QSizeF size, const QString& title, bool fullSize,
                std::function<void(QImage)> next, Stage::Busy busy = [] { return false; });

// A title bar with three window buttons and the centred title on top of the
// picture (over its top 52 rows with `fullSize`), then shadow and corners of
// 2 x `radius` pixels. Without a title only shadow and corners.
QImage chrome(const QImage& picture, const std::optional<QString>& title, bool fullSize, double radius);
// The popover picture hanging from an arrow below `anchor` (window points).
QImage attachPopover(const QImage& popover, const QImage& window, QPointF anchor);
// A popover of the editor, pictured with its own outline (`outline`, in
// points of the popover), hanging with its top-left corner at `at` (pixels)
// over the window picture: cut to that outline and with a drop shadow, as it
// shows on screen.
QImage placePopover(const QImage& popover, const QPainterPath& outline, const QImage& window, QPointF at);
// The x of a popover of width `pw` under an anchor at `ax` pixels on a
// window `w` pixels wide.
double popoverX(double w, double pw, double ax);
// A panel floating over a page, `margin` points from the edges, with a shadow.
QImage overlay(const QImage& top, const QImage& base, Place place, double margin);
// The dashed outline of a capture area (pixels) over the picture.
QImage dashedOutline(const QImage& picture, const QRectF& rect);
// Soft drop shadow and rounded corners of `radius` pixels on a transparent margin.
QImage finish(const QImage& picture, double radius);

}  // namespace UIShots
}  // namespace pictova
