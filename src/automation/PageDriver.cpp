// The documentation runs' hold on the sample page: the off-screen web view,
// loading, settling, page scripts with JSON arguments, actions, element
// lookup and snapshots.

#include "automation/PageDriver.h"
#include "automation/SiteScheme.h"

#include "model/Painting.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cmath>

namespace pictova {

namespace {

// Where the page keeps the replies of the scripts in flight, by call number.
constexpr auto kReplies = "__pictovaReplies";
// Pause between two looks at a script's reply that is not there yet.
constexpr int kPollMs = 8;
// The two colours of the freshness marker drawn for a snapshot.
const QColor kMarkA(1, 254, 3);
// The two differ by more than 200 in each channel, so near() with its small tolerance can't take
// one for the other.
const QColor kMarkB(254, 1, 252);

// A JSON value as a script literal. JSON text is valid script, except that
// older engines end a string at U+2028 and U+2029; those are escaped too.
QString literal(const QJsonValue& value) {
    // QJsonDocument holds only arrays and objects, so a bare value is wrapped in an array and the
    // brackets are cut off again: the string a becomes ["a"] and then "a", quotes included.
    QJsonArray wrap{value};
    QString text = QString::fromUtf8(QJsonDocument(wrap).toJson(QJsonDocument::Compact));
    text = text.mid(1, text.size() - 2);
    text.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    text.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return text;
}

// The sample page, whose console messages are its own business: the run
// reports a failing script through its own lines.
class QuietPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
};

// Allows a difference of 2 per channel for rounding in the rendering; alpha is not compared.
bool near(QRgb a, const QColor& b) {
    return std::abs(qRed(a) - b.red()) <= 2 && std::abs(qGreen(a) - b.green()) <= 2 &&
           std::abs(qBlue(a) - b.blue()) <= 2;
}

}  // namespace

// Only stores the settings. Until setUpWebView has run there is no view: load then calls back at
// once, and evaluate reports an error.
PageDriver::PageDriver(const QString& site, const QString& script, QObject* parent)
    : QObject(parent), site_(site), script_(script) {}

PageDriver::~PageDriver() {
    // Raised before the view is deleted, because the engine may still call pending script
    // callbacks while a page goes down; they find an old generation and do nothing. Deleting the
    // view here also removes the page before its profile, which is a child of this driver and has
    // to outlive the page.
    ++generation_;
    if (web_) delete web_.data();
}

void PageDriver::setUpWebView() {
    // View before profile: deferred deletes run in the order they were posted, and a page has to
    // be gone before the profile it uses.
    if (web_) web_->deleteLater();
    if (profile_) profile_->deleteLater();
    // An off-the-record profile: nothing of the run is stored on disk.
    profile_ = new QWebEngineProfile(this);
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile_->setSpellCheckEnabled(false);
    // The handler and the interceptor belong to the profile, so a fresh profile needs them
    // installed again before its page loads anything.
    profile_->installUrlSchemeHandler(SiteScheme::name(), new SiteSchemeHandler(site_, profile_));
    profile_->setUrlRequestInterceptor(new SiteOnlyInterceptor(profile_));
    QWebEngineSettings* s = profile_->settings();
    // Scroll bars would show up in the grabs, and animated scrolling would leave the page moving
    // after a scroll step has returned.
    s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    s->setAttribute(QWebEngineSettings::ScrollAnimatorEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);

    auto* view = new QWebEngineView;
    // The page is a child of the view and goes with it, so the two are replaced together.
    view->setPage(new QuietPage(profile_, view));
    // The view still has to be shown further down, or the engine would not render frames to grab;
    // this attribute keeps the shown widget off the screen.
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    view->setAttribute(Qt::WA_ShowWithoutActivating);
    view->move(-20000, -20000);
    web_ = view;
    connect(this, &QObject::destroyed, view, &QObject::deleteLater);
    connect(view->page(), &QWebEnginePage::loadingChanged, this, &PageDriver::onLoading);
    // Resets the remembered viewport too, which is why load saves the old size before it calls
    // this method.
    resizeView(1440, 900);
    view->show();
}

void PageDriver::resizeView(int w, int h) {
    // Remembered for load and onLoading, which apply the size again after a fresh view or a new
    // document.
    cssWidth_ = w;
    cssHeight_ = h;
    if (!web_) return;
    const double dpr = std::max(0.25, web_->devicePixelRatioF());
    // The page zoom reaches from a quarter to five times; the render scales the
    // picture to its exact width afterwards.
    const double zoom = std::clamp(zoom_ / dpr, 0.25, 5.0);
    // The widget is measured in logical pixels. For 1440 x 900 at a wanted 2 device pixels per CSS
    // pixel, a screen ratio of 2 gives zoom 1 and a widget of 1440 x 900; a ratio of 1 gives zoom
    // 2 and 2880 x 1800. Both render 2880 x 1800 device pixels.
    web_->resize(int(std::ceil(w * zoom)), int(std::ceil(h * zoom)));
    if (web_->page() && std::abs(web_->page()->zoomFactor() - zoom) > 1e-9) web_->page()->setZoomFactor(zoom);
}

// The callback carries no outcome: a finished, failed or stopped load and the time limit all call
// it in the same way.
void PageDriver::load(const QString& file, std::function<void()> done) {
    if (!web_) {
        done();
        return;
    }
    // Set by cancelPending. The old page may still be busy, so a new view and profile take over
    // with the old viewport.
    if (spent_) {
        spent_ = false;
        const int w = cssWidth_, h = cssHeight_;
        setUpWebView();
        resizeView(w, h);
    }
    const int serial = ++loadSerial_;
    QUrl url;
    url.setScheme(QString::fromLatin1(SiteScheme::name()));
    url.setHost(SiteScheme::host());
    url.setPath(QLatin1Char('/') + file);
    // Each load has an address of its own, so that a late report of an earlier
    // load can't end this one's wait.
    url.setQuery(QStringLiteral("load=%1").arg(serial));
    // Replaces any load still waiting, whose callback is then not called.
    loaded_ = PendingLoad{serial, url, std::move(done)};
    after(15000, [this, serial] {
        // The timer isn't stopped when the load ends, so the serial tells whether this is still
        // the load it was started for.
        if (!loaded_ || loaded_->serial != serial) return;
        // Moved out and cleared before the call, since the callback may start another load;
        // clearing afterwards would wipe out that new one.
        auto finish = std::move(loaded_->done);
        loaded_.reset();
        finish();
    });
    web_->load(url);
}

void PageDriver::onLoading(const QWebEngineLoadingInfo& info) {
    if (!loaded_ || info.status() == QWebEngineLoadingInfo::LoadStartedStatus) return;
    // The fragment is ignored, as a page may add one. A late report for load=3 does not match a
    // wait for load=4 and is dropped.
    if (info.url().adjusted(QUrl::RemoveFragment) != loaded_->url) return;
    auto finish = std::move(loaded_->done);
    loaded_.reset();
    // A new document may start at another zoom; the view's own comes back.
    resizeView(cssWidth_, cssHeight_);
    finish();
}

void PageDriver::after(int ms, std::function<void()> done) {
    const quint64 generation = generation_;
    // With this driver as context the timer dies with it, and the captured generation silences it
    // after cancelPending.
    QTimer::singleShot(ms, Qt::PreciseTimer, this, [this, generation, done = std::move(done)] {
        if (generation == generation_) done();
    });
}

// The callbacks of the operations given up are dropped, not called with an error, so a caller that
// needs an answer has to produce it itself, as timed() does.
void PageDriver::cancelPending() {
    ++generation_;
    // Cleared before stop(), whose report would otherwise end the load as if it had finished.
    loaded_.reset();
    spent_ = true;
    if (web_) {
        web_->stop();
        // Scripts still running hold on to the old reply object, so what they write later doesn't
        // reach the new one.
        web_->page()->runJavaScript(QStringLiteral("window.%1 = {};").arg(QLatin1String(kReplies)));
    }
}

// Works in two stages, because runJavaScript does not wait for a promise: the first script starts
// the async function and returns at once, and poll() then asks for the reply stored under the
// call's number. Several calls can be in flight together, each with its own number.
void PageDriver::evaluate(const QString& body, const QList<Arg>& args, Done<QJsonValue> done) {
    if (!web_) {
        done(RecipeError{QStringLiteral("no web view")});
        return;
    }
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    // Names become the parameters of the function and values the arguments of its call: t = "#a"
    // with the body "return t;" gives new F("t","return t;") and f("#a"). Both lists go into the
    // template through one arg() call, so a %4 inside the body stays as it is.
    QStringList names, values;
    for (const Arg& a : args) {
        Q_ASSERT(identifier.match(a.name).hasMatch());
        names << literal(a.name);
        values << literal(a.value);
    }
    const int id = ++opSerial_;
    // The body and every argument arrive as JSON literals; the body becomes an
    // async function through the constructor, so no text is spliced into code.
    const QString script = QStringLiteral(
        "(() => {"
        "const R = window.%1 || (window.%1 = {});"
        "const id = %2;"
        "R[id] = null;"
        "const put = (x) => { try { R[id] = JSON.stringify(x); }"
        " catch (e) { R[id] = JSON.stringify({ ok: false, e: 'the result cannot be read' }); } };"
        "try {"
        " const F = Object.getPrototypeOf(async function () {}).constructor;"
        " const f = new F(%3);"
        " f(%4).then((v) => put({ ok: true, v: v === undefined ? null : v }),"
        "  (e) => put({ ok: false, e: String(e && e.message !== undefined ? e.message : e) }));"
        "} catch (e) { put({ ok: false, e: String(e && e.message !== undefined ? e.message : e) }); }"
        "return true; })()")
                               .arg(QLatin1String(kReplies))
                               .arg(id)
                               .arg((names + QStringList{literal(body)}).join(QLatin1Char(',')),
                                    values.join(QLatin1Char(',')));
    const quint64 generation = generation_;
    // World 0 is the page's own script world, so the body sees the page's globals and poll finds
    // the reply store there. The value returned here only says that the script was started.
    web_->page()->runJavaScript(script, 0, [this, self = QPointer<PageDriver>(this), id, generation,
                                            done](const QVariant&) {
        // The QPointer is tested first, since the callback can arrive after the driver is gone and
        // generation_ must not be read then.
        if (!self || generation != generation_) return;
        poll(id, generation, done);
    });
}

// The page answers with one of three texts: empty while the script runs, "gone" when the store or
// the number is missing, as after a navigation, or the JSON reply. A reply is never empty text, so
// the cases can't be confused. Reading it also deletes it.
void PageDriver::poll(int id, quint64 generation, Done<QJsonValue> done) {
    if (!web_ || generation != generation_) return;
    const QString script = QStringLiteral(
                               "(() => { const R = window.%1; const id = %2;"
                               " if (!R || !(id in R)) return 'gone';"
                               " const v = R[id]; if (v === null) return '';"
                               " delete R[id]; return v; })()")
                               .arg(QLatin1String(kReplies))
                               .arg(id);
    web_->page()->runJavaScript(script, 0, [this, self = QPointer<PageDriver>(this), id, generation,
                                            done](const QVariant& reply) {
        if (!self || generation != generation_) return;
        const QString text = reply.toString();
        // Asks again without a limit of its own; a script that never ends is polled until
        // cancelPending raises the generation, for instance through timed().
        if (text.isEmpty()) {
            after(kPollMs, [this, id, generation, done] { poll(id, generation, done); });
            return;
        }
        if (text == QLatin1String("gone")) {
            done(RecipeError{QStringLiteral("the page was replaced while a script ran")});
            return;
        }
        // A body of "return 3;" leaves {"ok":true,"v":3} and hands on 3, while a thrown error
        // leaves ok false and its message in e. Text that does not parse gives an empty object and
        // so counts as a failure.
        const QJsonObject result = QJsonDocument::fromJson(text.toUtf8()).object();
        if (result.value(QStringLiteral("ok")).toBool()) {
            done(result.value(QStringLiteral("v")));
            return;
        }
        QString message = result.value(QStringLiteral("e")).toString();
        if (message.isEmpty()) message = QStringLiteral("the page script failed");
        done(RecipeError{message});
    });
}

void PageDriver::settle(Done<Nothing> done) {
    // Reading offsetHeight forces a layout with the fonts in place; the value itself is thrown
    // away.
    evaluate(QStringLiteral("await document.fonts.ready; void document.body.offsetHeight;"
                            " await new Promise(r => setTimeout(r, 120));"),
             {}, [done](Result<QJsonValue> r) {
                 if (!r.ok()) return done(r.error());
                 done(Nothing{});
             });
}

QString PageDriver::pageScript() {
    QFile file(QStringLiteral(":/pictova/page-script.js"));
    // An unreadable resource gives an empty script, not an error.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// One action may name several steps. The first that fails ends the chain: its error goes to the
// callback, and neither the later steps nor the wait and the settling run.
void PageDriver::perform(const Recipe::Action& action, Done<Nothing> done) {
    // The steps in their fixed order, each awaited before the next.
    struct Step {
        QString body;
        QList<Arg> args;
    };
    QList<Step> steps;
    if (action.click)
        steps << Step{QStringLiteral("return __pictov.click(t);"), {{QStringLiteral("t"), *action.click}}};
    if (action.type)
        steps << Step{QStringLiteral("return __pictov.type(t, s);"),
                      {{QStringLiteral("t"), *action.type}, {QStringLiteral("s"), action.text.value_or(QString())}}};
    if (action.scroll)
        steps << Step{QStringLiteral("return __pictov.scroll(t, x, y);"),
                      {{QStringLiteral("t"), *action.scroll},
                       {QStringLiteral("x"), action.x.value_or(0)},
                       {QStringLiteral("y"), action.y.value_or(0)}}};
    // The recipe's own code runs as the function body, without arguments.
    if (action.js) steps << Step{*action.js, {}};
    const qint64 wait = action.wait.value_or(0);

    // Each step's reply holds the chain; nothing else does, so it ends with
    // the last step or with a reply that never comes.
    auto chain = std::make_shared<std::function<void(int)>>();
    // The function refers to itself through a weak pointer. A shared one would make it own itself,
    // and it would never be freed.
    std::weak_ptr<std::function<void(int)>> weak = chain;
    *chain = [this, steps, wait, done, weak](int i) {
        // Reached at once when the action has no steps, so even an empty action settles.
        if (i == steps.size()) {
            // Milliseconds, capped at 600000, which is ten minutes, before the narrowing to int;
            // zero or less goes straight to settling.
            if (wait > 0)
                after(int(std::min<qint64>(wait, 600000)), [this, done] { settle(done); });
            else
                settle(done);
            return;
        }
        // This strong reference travels in the reply callback and keeps the chain alive after
        // perform has returned.
        auto hold = weak.lock();
        evaluate(steps[i].body, steps[i].args, [done, hold, i](Result<QJsonValue> r) {
            if (!r.ok()) return done(r.error());
            (*hold)(i + 1);
        });
    };
    (*chain)(0);
}

void PageDriver::find(const QString& target, bool all, Done<QList<QRectF>> done) {
    evaluate(QStringLiteral("return __pictov.rects(t, all);"),
             {{QStringLiteral("t"), target}, {QStringLiteral("all"), all}}, [done](Result<QJsonValue> r) {
                 if (!r.ok()) return done(r.error());
                 QList<QRectF> out;
                 // A result that is no array counts as no match, not as an error.
                 if (!r.value().isArray()) return done(out);
                 for (const QJsonValue& v : r.value().toArray()) {
                     const QJsonObject o = v.toObject();
                     const QJsonValue x = o.value(QStringLiteral("x")), y = o.value(QStringLiteral("y")),
                                      w = o.value(QStringLiteral("w")), h = o.value(QStringLiteral("h"));
                     // An entry without four numbers is left out, so the list can be shorter than
                     // the page's.
                     if (!x.isDouble() || !y.isDouble() || !w.isDouble() || !h.isDouble()) continue;
                     out << QRectF(x.toDouble(), y.toDouble(), w.toDouble(), h.toDouble());
                 }
                 done(out);
             });
}

double PageDriver::zoom() const {
    if (!web_) return 1;
    // The factor the page really has, after the clamping in resizeView, times the screen's ratio
    // with the same lower bound as there.
    return web_->page()->zoomFactor() * std::max(0.25, web_->devicePixelRatioF());
}

// Rounded up so that a colour covers at least 2 device pixels: 1 CSS pixel at zoom 2, 2 at zoom 1,
// and 3 at zoom 0.75, where they cover 2.25.
int PageDriver::markerCell() const { return std::max(1, int(std::ceil(2 / zoom()))); }

void PageDriver::snapshot(int width, int height, Done<QImage> done) {
    // A grab of the view shows the last frame the engine handed over, which
    // can lag behind the page. A two-colour marker in the top-left corner
    // proves freshness: once a grab shows it, and a later one no longer does,
    // that later grab shows the page as it is now.
    evaluate(QStringLiteral(
                 "const m = document.createElement('div');"
                 "m.id = '__pictova_marker';"
                 "m.style.cssText = 'position:fixed;left:0;top:0;width:' + 2 * c + 'px;height:' + c + 'px;"
                 "z-index:2147483647;pointer-events:none;"
                 "background:linear-gradient(to right, ' + a + ' 50%, ' + b + ' 50%)';"
                 "document.documentElement.appendChild(m);"
                 "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"),
             {{QStringLiteral("a"), kMarkA.name()}, {QStringLiteral("b"), kMarkB.name()},
              {QStringLiteral("c"), markerCell()}},
             [this, width, height, done](Result<QJsonValue> r) {
                 // Control passes on in stages: awaitMarker(true) waits for the marker and removes
                 // it, awaitMarker(false) waits for it to vanish, and awaitSteady makes the
                 // picture. Width and height are carried along unchanged as the picture's limits
                 // in grabbed pixels.
                 if (!r.ok()) return done(r.error());
                 awaitMarker(true, width, height, 0, done);
             });
}

void PageDriver::awaitMarker(bool shown, int width, int height, int tries, Done<QImage> done) {
    if (!web_) return done(RecipeError{QStringLiteral("no snapshot")});
    QImage grab = web_->grab(QRect(0, 0, web_->width(), web_->height())).toImage();
    // Each colour spans at least two device pixels; the second is probed on
    // the first pixel wholly inside it.
    const int bx = int(std::ceil(markerCell() * zoom()));
    // At zoom 0.75 the second colour starts at 2.25, so the pixel at 3 is probed. The width test
    // comes first, so pixel() is not asked for a point outside the grab.
    const bool visible = !grab.isNull() && grab.width() > bx && near(grab.pixel(0, 0), kMarkA) &&
                         near(grab.pixel(bx, 0), kMarkB);
    if (shown && visible) {
        // Two animation frames give the removal time to be drawn before grabbing resumes.
        evaluate(QStringLiteral("document.getElementById('__pictova_marker')?.remove();"
                                "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"),
                 {}, [this, width, height, done](Result<QJsonValue> r) {
                     if (!r.ok()) return done(r.error());
                     awaitMarker(false, width, height, 0, done);
                 });
        return;
    }
    // A null grab also counts as not visible, so it is ruled out here before the absence of the
    // marker is taken as proof.
    if (!shown && !visible && !grab.isNull()) return awaitSteady(grab, width, height, 0, done);
    // The first 20 tries come 15 ms apart, later ones 60 ms. The count only slows the pace; an end
    // has to come from a time limit around the snapshot.
    after(tries < 20 ? 15 : 60, [this, shown, width, height, tries, done] {
        awaitMarker(shown, width, height, tries + 1, done);
    });
}

void PageDriver::awaitSteady(QImage last, int width, int height, int tries, Done<QImage> done) {
    evaluate(QStringLiteral("await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"), {},
             [this, last, width, height, tries, done](Result<QJsonValue> r) {
                 if (!r.ok()) return done(r.error());
                 // The view may have gone while the frames were awaited.
                 if (!web_) return done(RecipeError{QStringLiteral("no snapshot")});
                 const QImage grab = web_->grab(QRect(0, 0, web_->width(), web_->height())).toImage();
                 if (grab.isNull()) return done(RecipeError{QStringLiteral("no snapshot")});
                 // Each unequal grab becomes the one to compare with next. The count starts at 0
                 // and goes on while below 40, so the 41st mismatch in a row gives up; a page with
                 // a running animation ends here.
                 if (grab != last) {
                     if (tries < 40) return awaitSteady(grab, width, height, tries + 1, done);
                     return done(RecipeError{QStringLiteral("the page kept changing")});
                 }
                 // The view's size is rounded up, so a grab can be a pixel too large: 2881 wide
                 // with a limit of 2880 is cut to 2880. A smaller grab stays smaller, because
                 // copy() past the edge would add empty pixels.
                 QImage picture = Painting::standard(
                     grab.copy(0, 0, std::min(width, grab.width()), std::min(height, grab.height())));
                 // A grab carries the screen's pixel ratio; with 1 the picture's size is counted
                 // in its own pixels.
                 picture.setDevicePixelRatio(1);
                 if (picture.isNull()) return done(RecipeError{QStringLiteral("no snapshot")});
                 done(picture);
             });
}

}  // namespace pictova
