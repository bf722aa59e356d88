// One recipe into one finished picture: the page is sized, loaded, themed,
// routed and acted on, photographed, and then edited as any capture is,
// through a capture document and its editing model.

#include "automation/RecipeRenderer.h"

#include "assistant/AIEngine.h"
#include "assistant/Describer.h"
#include "editing/EditorModel.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "editing/TextLines.h"
#include "model/Redactor.h"
#include "model/Renderer.h"
#include "model/Simplifier.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QWebEngineView>

#include <climits>
#include <cmath>

namespace pictova {

namespace {

// The largest viewport side in CSS pixels.
constexpr qint64 kMaxViewport = 10000;

// Up to twelve significant digits without trailing zeros and independent of the locale, so
// messages say "2" and "1.5".
QString number(double value) { return QString::number(value, 'g', 12); }

}  // namespace

// Works on doubles so that a huge size can be judged before it is converted to int. Callers must
// pass finite values, because NaN would pass both comparisons.
std::optional<RecipeError> RecipeRenderer::sizeProblem(double width, double height, const QString& what) {
    const auto tooLarge = [&](const QString& limit) {
        return RecipeError{QStringLiteral("%1: the picture would be %2 × %3 pixels, more than %4")
                               .arg(what, number(width), number(height), limit)};
    };
    if (width > maxPictureSide || height > maxPictureSide)
        return tooLarge(QStringLiteral("%1 on a side").arg(number(maxPictureSide)));
    // Two sides that are each within the limit can still multiply to too many pixels, so the area
    // is tested separately.
    if (width * height > maxPicturePixels)
        return tooLarge(QStringLiteral("%1 pixels in all").arg(number(maxPicturePixels)));
    return std::nullopt;
}

// Checks what can be known before the page is loaded. start() relies on it: afterwards the
// viewport has a first entry and both sides fit an int. The height of a full page is not known yet
// and is checked in lookUpCrop().
std::optional<RecipeError> RecipeRenderer::geometryProblem(const Recipe& recipe) {
    // These defaults are repeated in start() and must stay the same there, or the size checked
    // would not be the size rendered.
    const QList<qint64> viewport = recipe.viewport.value_or(QList<qint64>{1440, 900});
    if (viewport.isEmpty()) return RecipeError{QStringLiteral("viewport needs a width")};
    const qint64 vw = viewport[0], vh = viewport.size() > 1 ? viewport[1] : 900;
    if (vw < 1 || vh < 1 || vw > kMaxViewport || vh > kMaxViewport)
        return RecipeError{QStringLiteral("viewport %1 × %2 is outside 1 to %3").arg(vw).arg(vh).arg(kMaxViewport)};
    const double scale = recipe.scale.value_or(2);
    if (!std::isfinite(scale) || scale < minScale)
        return RecipeError{QStringLiteral("scale %1 is below %2").arg(number(scale), number(minScale))};
    // The default viewport of 1440 × 900 at scale 2 is tested as 2880 × 1800.
    if (auto problem = sizeProblem(std::round(scale * double(vw)), std::round(scale * double(vh)),
                                   QStringLiteral("viewport %1 × %2 at scale %3").arg(vw).arg(vh).arg(number(scale))))
        return problem;
    if (recipe.crop && recipe.crop->pad) {
        const double pad = *recipe.crop->pad;
        if (!std::isfinite(pad) || pad < 0)
            return RecipeError{QStringLiteral("crop pad %1 is negative").arg(number(pad))};
    }
    // A step badge shows its number, and the next badge counts on from it.
    for (const Recipe::Mark& mark : recipe.marks.value_or(QList<Recipe::Mark>{}))
        if (mark.number && (*mark.number < INT_MIN || *mark.number >= INT_MAX))
            return RecipeError{QStringLiteral("number %1 is outside %2 to %3")
                                   .arg(*mark.number)
                                   .arg(INT_MIN)
                                   .arg(qint64(INT_MAX) - 1)};
    return std::nullopt;
}

// Carries one recipe through a chain of asynchronous steps: start, afterLoad, act, lookUpCrop,
// measured, photographed, markNext and finish. Each step stores its result in the members and
// starts the next, mostly from a driver callback, and the chain ends in `done` through fail() or
// finish(). Jobs must be made by run(), which sets up `done` and `self`.
class RecipeRenderer::RenderJob {
public:
    RenderJob(RecipeRenderer* renderer, Recipe recipe, Done<Rendered> done)
        : r(renderer), d(renderer->driver_), recipe(std::move(recipe)), done(std::move(done)) {}

    void start();

private:
    // Ends the job, so a caller has to return at once and start no further step.
    void fail(const RecipeError& e) { done(e); }
    void afterLoad();
    void act(int i);
    void lookUpCrop();
    void measured(int height);
    void photographed(const QImage& snapshot);
    std::optional<RecipeError> edit();
    void markNext(int i);
    void finish();

    // The renderer and the driver are borrowed and must outlive the job.
    RecipeRenderer* r;
    PageDriver* d;
    Recipe recipe;
    Done<Rendered> done;
    std::shared_ptr<RenderJob> self;  // keeps the job alive until it ends

    // `w` and `h` are the viewport in CSS pixels, and `H` is the height photographed, which grows
    // beyond `h` for a tall page. `scale` is what the recipe asks for; `px` is the picture pixels
    // per CSS pixel actually obtained, and everything drawn is measured with it.
    int w = 1440, h = 900, H = 900;
    double scale = 2, px = 2;
    // In CSS pixels, and unset when the recipe has no crop or its target matched nothing.
    std::optional<QRectF> cropFound;
    QImage P;
    std::unique_ptr<EditorModel> model;
    int step = 1;
    QImage F;

public:
    static void run(RecipeRenderer* runner, const Recipe& recipe, Done<Rendered> done) {
        auto job = std::make_shared<RenderJob>(runner, recipe, nullptr);
        std::weak_ptr<RenderJob> weak = job;
        // The job owns this callback, so holding the job strongly here would form a cycle that
        // nothing breaks. Once `self` is reset, only the running step's `keep` holds the job and
        // this lambda; a callback that may end the job must therefore capture it.
        job->done = [weak, done](Result<Rendered> result) {
            // The job ends here: whatever is still queued for it finds nothing.
            if (auto j = weak.lock()) j->self.reset();
            done(std::move(result));
        };
        // The local pointer still holds the job during start(), which may fail at once and drop
        // `self`.
        job->self = job;
        job->start();
    }
};

RecipeRenderer::RecipeRenderer(PageDriver* driver, QObject* parent) : QObject(parent), driver_(driver) {
    Q_ASSERT(driver);
}

void RecipeRenderer::render(const Recipe& recipe, Done<Rendered> done) { RenderJob::run(this, recipe, std::move(done)); }

void RecipeRenderer::RenderJob::start() {
    if (std::optional<RecipeError> problem = geometryProblem(recipe)) return fail(*problem);
    const QList<qint64> viewport = recipe.viewport.value_or(QList<qint64>{1440, 900});
    w = int(viewport[0]);
    h = H = int(viewport.size() > 1 ? viewport[1] : 900);
    scale = recipe.scale.value_or(2);
    if (!d->web()) return fail({QStringLiteral("no web view")});

    // Zoom refines the picture without changing the layout: the page stays `w` CSS pixels wide,
    // while the snapshot asks for `w` times the zoom.
    d->setZoom(scale);
    d->resizeView(w, h);
    auto keep = self;
    d->load(QStringLiteral("index.html"), [this, keep] { afterLoad(); });
}

void RecipeRenderer::RenderJob::afterLoad() {
    // Anything other than "dark", including no theme at all, gives the light one.
    const QString theme = recipe.theme == QStringLiteral("dark") ? QStringLiteral("dark") : QStringLiteral("light");
    auto keep = self;
    // Theme and route are passed as named values instead of being pasted into the script, so
    // quotes in a route cannot break it. Assigning location.hash the value it already has raises
    // no event, so one is dispatched by hand to make the page follow the route in that case too.
    d->evaluate(QStringLiteral("document.documentElement.dataset.theme = theme; location.hash = route;"
                               " window.dispatchEvent(new HashChangeEvent('hashchange'));"),
                {{QStringLiteral("theme"), theme}, {QStringLiteral("route"), recipe.route}},
                [this, keep](Result<QJsonValue> res) {
                    if (!res.ok()) return fail(res.error());
                    // The page has to settle on its route before the page script goes in, and the
                    // script has to be there before the first action.
                    d->settle([this, keep](Result<Nothing> s) {
                        if (!s.ok()) return fail(s.error());
                        if (d->script().isEmpty()) return fail({QStringLiteral("the page script is missing")});
                        d->evaluate(d->script(), {}, [this, keep](Result<QJsonValue> p) {
                            if (!p.ok()) return fail(p.error());
                            act(0);
                        });
                    });
                });
}

// Runs action `i` and moves on only after it has succeeded, so later actions can build on earlier
// ones. Past the last action, or at once when there are none, the page settles so that the effects
// are in place before anything is measured.
void RecipeRenderer::RenderJob::act(int i) {
    auto keep = self;
    const QList<Recipe::Action> actions = recipe.actions.value_or(QList<Recipe::Action>{});
    if (i < actions.size()) {
        d->perform(actions[i], [this, keep, i](Result<Nothing> res) {
            if (!res.ok()) return fail(res.error());
            act(i + 1);
        });
        return;
    }
    d->settle([this, keep](Result<Nothing> res) {
        if (!res.ok()) return fail(res.error());
        lookUpCrop();
    });
}

void RecipeRenderer::RenderJob::lookUpCrop() {
    auto keep = self;
    auto measureIfNeeded = [this, keep] {
        // The padding counts too: with a viewport of 900, a target ending at 880 reaches 904 with
        // the default of 24 and needs the taller view. edit() uses the same default, and the two
        // must agree.
        const double pad = recipe.crop ? recipe.crop->pad.value_or(24) : 24;
        const bool tall = recipe.fullPage.value_or(false) || (cropFound && cropFound->bottom() + pad > h);
        if (!tall) return measured(h);
        d->evaluate(QStringLiteral("return document.documentElement.scrollHeight"), {},
                    [this, keep](Result<QJsonValue> res) {
                        if (!res.ok()) return fail(res.error());
                        // An answer that is not a number falls back to the viewport height.
                        const double height = res.value().isDouble() ? res.value().toDouble() : h;
                        if (!std::isfinite(height) || height < 1)
                            return fail({QStringLiteral("the page has no height to measure")});
                        const QString what =
                            recipe.fullPage.value_or(false)
                                ? QStringLiteral("fullPage (the page is %1 CSS pixels tall)").arg(number(height))
                                : QStringLiteral("crop (it reaches below the viewport, into a page %1 CSS pixels "
                                                 "tall)")
                                      .arg(number(height));
                        // Checked while the height is still a double, before the cast to int and
                        // before the view is enlarged.
                        if (auto problem = sizeProblem(std::round(scale * w), std::round(scale * std::ceil(height)), what))
                            return fail(*problem);
                        H = int(std::ceil(height));
                        // The view is made as tall as the page so that one snapshot covers it all.
                        // Resizing can move the layout, hence the further wait before the picture
                        // is taken.
                        d->resizeView(w, H);
                        d->settle([this, keep](Result<Nothing> s) {
                            if (!s.ok()) return fail(s.error());
                            measured(H);
                        });
                    });
    };
    if (!recipe.crop) return measureIfNeeded();
    // The target is looked up before the height is settled, because its lower edge helps to decide
    // it. Finding nothing is no failure yet; edit() reports it.
    d->find(recipe.crop->target, false, [this, keep, measureIfNeeded](Result<QList<QRectF>> res) {
        if (!res.ok()) return fail(res.error());
        if (!res.value().isEmpty()) cropFound = res.value().first();
        measureIfNeeded();
    });
}

void RecipeRenderer::RenderJob::measured(int height) {
    H = height;
    auto keep = self;
    // The zoom is read back from the driver, so the snapshot size follows the value in force
    // rather than the one requested.
    const double zoom = d->zoom();
    const int pw = int(std::lround(w * zoom)), ph = int(std::lround(H * zoom));
    d->timed<QImage>(
        QStringLiteral("snapshot"), 20,
        [this, pw, ph](Done<QImage> next) { d->snapshot(pw, ph, std::move(next)); },
        [this, keep](Result<QImage> res) {
            if (!res.ok()) return fail(res.error());
            photographed(res.value());
        });
}

void RecipeRenderer::RenderJob::photographed(const QImage& snapshot) {
    if (snapshot.isNull()) return fail({QStringLiteral("no snapshot")});
    P = snapshot;
    // The snapshot may arrive in another width and is brought to the one the recipe asks for: 1440
    // at scale 2 means 2880, so a picture 1440 wide is doubled. If scaling fails, the snapshot is
    // kept as it came.
    const int T = int(std::round(scale * w));
    if (P.width() != T) {
        if (std::optional<QImage> resized = Renderer::scaled(P, double(T) / P.width())) P = *resized;
    }
    // Taken from the real width, so marks land correctly after rounding or a failed resize: 1001
    // CSS pixels at scale 1.5 give 1502 pixels and a px of about 1.5005.
    px = double(P.width()) / w;
    if (std::optional<RecipeError> e = edit()) return fail(*e);
    markNext(0);
}

// Opens the picture in an editing model and sets the crop. It must run before markNext(), which
// needs both the model and the bounds.
std::optional<RecipeError> RecipeRenderer::RenderJob::edit() {
    CaptureDoc doc;
    doc.width = P.width();
    doc.height = P.height();
    doc.app = QStringLiteral("Orbitask");
    doc.title = recipe.title.value_or(QString());
    model = std::make_unique<EditorModel>(doc, P, Library::shared(), Settings::shared());
    model->setStyle([this](Style& s) {
        s.lineWidth = 3 * px;
        s.fontSize = 15 * px;
        s.color = RecipeRenderer::defaultColor;
    });

    if (recipe.crop) {
        if (!cropFound) return RecipeError{QStringLiteral("nothing matches crop ") + recipe.crop->target};
        const double pad = recipe.crop->pad.value_or(24);
        // The padded target is cut to the page, so padding near an edge shrinks instead of
        // reaching outside. An empty result means that even the padded target misses the page.
        QRectF c = cropFound->adjusted(-pad, -pad, pad, pad).intersected(QRectF(0, 0, w, H));
        if (c.isEmpty())
            return RecipeError{QStringLiteral("crop target %1 lies outside the page").arg(recipe.crop->target)};
        c = QRectF(c.x() * px, c.y() * px, c.width() * px, c.height() * px);
        // Rounded outwards to whole pixels so that no edge of the target is shaved off: 16.5 to
        // 31.5 becomes 16 to 32.
        const QRectF whole(QPointF(std::floor(c.left()), std::floor(c.top())),
                           QPointF(std::ceil(c.right()), std::ceil(c.bottom())));
        model->crop(whole);
        // Given in pixels of the full picture, like the rectangles of the marks, so no crop offset
        // is subtracted anywhere when marks are placed.
        r->bounds_ = whole;
    } else {
        r->bounds_ = QRectF(0, 0, P.width(), P.height());
    }
    return std::nullopt;
}

void RecipeRenderer::RenderJob::markNext(int i) {
    const QList<Recipe::Mark> marks = recipe.marks.value_or(QList<Recipe::Mark>{});
    if (i == marks.size()) return finish();
    const Recipe::Mark& mark = marks[i];
    const RGBA color = (mark.color ? RecipeRenderer::hex(*mark.color) : std::nullopt).value_or(RecipeRenderer::defaultColor);
    // Set anew for each mark, so a colour does not carry over to the next one.
    model->setStyle([color](Style& s) { s.color = color; });
    auto keep = self;

    if (mark.type == QLatin1String("redact")) {
        // The search runs on the plain snapshot, so marks drawn earlier do not affect what it
        // finds. Findings not flagged for inclusion are dropped.
        QList<Redactor::Finding> found = Redactor::find(P);
        found.removeIf([](const Redactor::Finding& f) { return !f.include; });
        QList<Annotation> marksMade = Redactor::annotations(found, false);
        d->evaluate(QStringLiteral("return __pictov.private()"), {},
                    [this, keep, i, marksMade](Result<QJsonValue> res) mutable {
                        if (!res.ok()) return fail(res.error());
                        for (const QJsonValue& v : res.value().toArray()) {
                            const QJsonObject o = v.toObject();
                            const QJsonValue x = o.value(QStringLiteral("x")), y = o.value(QStringLiteral("y")),
                                             bw = o.value(QStringLiteral("w")), bh = o.value(QStringLiteral("h"));
                            // The page script reports further boxes in CSS pixels; an entry
                            // without four numbers is skipped. The others are scaled to picture
                            // pixels, widened by 3 px on each side and added together with the
                            // findings from the picture.
                            if (!x.isDouble() || !y.isDouble() || !bw.isDouble() || !bh.isDouble()) continue;
                            const QRectF box = QRectF(x.toDouble() * px, y.toDouble() * px, bw.toDouble() * px,
                                                      bh.toDouble() * px)
                                                   .adjusted(-3 * px, -3 * px, 3 * px, 3 * px);
                            Annotation a;
                            a.kind = Annotation::Kind::blur;
                            a.start = box.topLeft();
                            a.end = box.bottomRight();
                            a.color = RGBA(0, 0, 0, 1);
                            a.lineWidth = 6;
                            a.fontSize = 32;
                            a.number = 1;
                            marksMade << a;
                        }
                        model->addMarks(marksMade);
                        markNext(i + 1);
                    });
        return;
    }
    if (mark.type == QLatin1String("simplify")) {
        // Any mode other than "text", including none, turns the first option on.
        const Simplifier::Options options{mark.mode != QStringLiteral("text"), true};
        const QList<Annotation> made = Simplifier::simplify(P, options);
        model->addMarks(made);
        return markNext(i + 1);
    }
    // "redact" and "simplify" work on the whole picture and have returned above; everything from
    // here on needs an element.
    if (!mark.target) return fail({mark.type + QStringLiteral(" needs a target")});
    // The mark is captured as a copy, because the list it comes from is local and gone when the
    // callback runs.
    d->find(*mark.target, mark.all.value_or(false), [this, keep, i, mark](Result<QList<QRectF>> res) {
        if (!res.ok()) return fail(res.error());
        if (res.value().isEmpty()) return fail({QStringLiteral("nothing matches ") + *mark.target});
        for (const QRectF& page : res.value()) {
            const QRectF rect(page.x() * px, page.y() * px, page.width() * px, page.height() * px);
            // `step` is passed by reference, so badges count on over the matches of one mark and
            // over later marks: three matches followed by another step mark show 1, 2, 3 and 4.
            const QList<Annotation> made = RecipeRenderer::annotations(mark, rect, *model, px, step, r->bounds_);
            model->addMarks(made);
        }
        markNext(i + 1);
    });
}

void RecipeRenderer::RenderJob::finish() {
    const CaptureDoc& doc = model->doc();
    const std::optional<QImage> flat = Renderer::flatten(model->base(), doc, model->pixelated(), true);
    F = flat.value_or(P);
    // The browser bar is on by default, but only for a picture of the whole page; a crop does not
    // get one even when the recipe asks for it.
    if (!recipe.crop && recipe.frame.value_or(true))
        F = RecipeRenderer::browserFrame(F, RecipeRenderer::sampleHost + QLatin1Char('/') + recipe.route, px);
    if (recipe.shadow.value_or(true)) {
        // The shadow is applied through a fresh document holding only the size and the effects, so
        // the marks already painted into the picture are not drawn again. If this fails, the
        // picture stays without a shadow.
        CaptureDoc frame;
        frame.width = F.width();
        frame.height = F.height();
        frame.effects.shadow = true;
        frame.effects.cornerRadius = (recipe.crop ? 10 : 12) * px;
        if (std::optional<QImage> shadowed = Renderer::flatten(F, frame, std::nullopt, false)) F = *shadowed;
    }

    const QString alt = recipe.alt.value_or(QString());
    // A single "-" asks for an empty alt text on purpose, whereas an empty or absent one asks for
    // a generated text.
    if (alt == QLatin1String("-")) return done(Rendered{F, QString()});
    if (!alt.isEmpty()) return done(Rendered{F, alt});

    // The alt text is written from the text of the marked picture, without
    // frame and shadow.
    const QImage marked = flat.value_or(F);
    PictureFacts facts;
    facts.app = QStringLiteral("Orbitask");
    facts.window = recipe.title.value_or(QString());
    for (const TextLine& line : TextLines::findLines(marked)) facts.lines << line.text;
    for (const Recipe::Mark& m : recipe.marks.value_or(QList<Recipe::Mark>{}))
        if (m.label) facts.labels << *m.label;
    auto keep = self;
    // The facts are captured as a copy, since the answer can arrive after this function has
    // returned. Without an answer the text is built from the same facts, so a missing description
    // does not fail the recipe.
    AIEngine::shared().describe(facts, r, [this, keep, facts](std::optional<QString> answer) {
        done(Rendered{F, answer ? *answer : Describer::fallback(facts)});
    });
}

}  // namespace pictova
