#include "automation/UIShots.h"

#include "automation/RecipeRunner.h"
#include "core/AppMode.h"
#include "core/Library.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace pictova::UIShots {

// ---- Stage --------------------------------------------------------------------

Stage::Stage(PageSource* pages, std::function<void(Outcome)> settle, QObject* parent)
    : QObject(parent), pages_(pages), settle_(std::move(settle)) {}

Stage::~Stage() {
    // Windows first, then whatever they show.
    while (!kept_.empty()) kept_.pop_back();
}

void Stage::finish(const QImage& picture) {
    if (settled_) return;
    settled_ = true;
    if (auto settle = std::move(settle_)) settle(picture);
}

void Stage::fail(const QString& error) {
    if (settled_) return;
    settled_ = true;
    if (auto settle = std::move(settle_)) settle(error);
}

void Stage::then(const Outcome& outcome, const std::function<void(QImage)>& next) {
    if (const auto* error = std::get_if<QString>(&outcome)) return fail(*error);
    next(std::get<QImage>(outcome));
}

void Stage::page(const QString& route, const std::optional<PageCrop>& crop, std::function<void(QImage)> next) {
    if (!pages_) return fail(QStringLiteral("no page driver"));
    QPointer<Stage> self(this);
    pages_->render(route, crop, [self, next = std::move(next)](Outcome outcome) {
        // The attempt may have been given up while the page was on its way.
        if (!self || self->settled_) return;
        self->then(outcome, next);
    });
}

void Stage::pages(const QStringList& routes, std::function<void(QList<QImage>)> next) {
    auto got = std::make_shared<QList<QImage>>();
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, routes, got, step, next = std::move(next)] {
        if (got->size() == routes.size()) {
            // Clearing *step destroys this closure: everything used after it
            // is copied out first.
            auto done = next;
            const QList<QImage> pictures = *got;
            *step = nullptr;  // breaks the cycle
            return done(pictures);
        }
        page(routes.at(got->size()), std::nullopt, [got, step](QImage picture) {
            got->append(picture);
            if (*step) (*step)();
        });
    };
    (*step)();
}

void Stage::pause(double seconds, std::function<void()> next) {
    QPointer<Stage> self(this);
    QTimer::singleShot(int(std::lround(seconds * 1000)), this, [self, next = std::move(next)] {
        if (self && !self->settled_) next();
    });
}

void Stage::settle(std::function<void()> next, Busy busy) {
    if (!busy) busy = [] { return QThreadPool::globalInstance()->activeThreadCount() > 0; };
    settleTurn(0, std::move(busy), std::move(next));
}

void Stage::settleTurn(int quiet, Busy busy, std::function<void()> next) {
    // Turns of the event loop in a row that found nothing to wait for: the
    // results of background work arrive as posted calls, which the next turn
    // delivers, and what they change posts its layouts in turn.
    constexpr int kQuietTurns = 3;
    QCoreApplication::sendPostedEvents();
    const bool working = busy();
    quiet = working ? 0 : quiet + 1;
    if (quiet >= kQuietTurns) return next();
    QPointer<Stage> self(this);
    // While work runs the main thread has nothing to do but look again now and then.
    QTimer::singleShot(working ? 10 : 0, this, [self, quiet, busy = std::move(busy), next = std::move(next)]() mutable {
        if (self && !self->settled_) self->settleTurn(quiet, std::move(busy), std::move(next));
    });
}

// ---- helpers ----------------------------------------------------------------------

std::optional<QString> timeoutMessage(double seconds) {
    if (!std::isfinite(seconds) || seconds < double(std::numeric_limits<qint64>::min()) ||
        seconds >= double(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return QStringLiteral("timed out after %1 s").arg(qint64(seconds));
}

// ---- Run ----------------------------------------------------------------------------

Run::Run(Options options, QList<Scene> scenes, PageFactory pages, QObject* parent)
    : QObject(parent), options_(std::move(options)), scenes_(std::move(scenes)), factory_(std::move(pages)) {
    print = [](const QString& line) {
        std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
        std::fflush(stdout);
    };
}

void Run::start(std::function<void(int)> done) {
    done_ = std::move(done);
    QDir().mkpath(options_.out);
    renewPages();
    index_ = 0;
    failures_ = 0;
    next();
}

void Run::renewPages() {
    // The dropped source goes with everything still pending on it.
    if (pages_) pages_->deleteLater();
    pages_ = factory_ ? factory_(options_, this) : nullptr;
}

void Run::next() {
    while (index_ < scenes_.size() && options_.only && *options_.only != scenes_.at(index_).name) ++index_;
    if (index_ >= scenes_.size()) {
        print(failures_ == 0 ? QStringLiteral("Done.")
                             : QStringLiteral("Done with %1 failure(s).").arg(failures_));
        if (auto done = std::move(done_)) done(failures_);
        return;
    }
    attempt(index_, false);
}

void Run::attempt(int index, bool retry) {
    const Scene scene = scenes_.at(index);
    withTimeout(retry ? secondLimit : firstLimit, scene, [this, scene, index, retry](Outcome outcome) {
        if (const auto* error = std::get_if<QString>(&outcome)) {
            if (!retry) {
                print(QStringLiteral("  retrying %1 (%2)").arg(scene.name, *error));
                renewPages();
                return attempt(index, true);
            }
            print(QStringLiteral("  FAILED   %1: %2").arg(scene.name, *error));
            ++failures_;
        } else {
            result(scene, std::get<QImage>(outcome));
        }
        ++index_;
        next();
    });
}

void Run::withTimeout(double seconds, const Scene& scene, std::function<void(Outcome)> done) {
    const std::optional<QString> message = timeoutMessage(seconds);
    if (!message) return done(QStringLiteral("invalid time limit"));
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    auto over = std::make_shared<bool>(false);
    auto cell = std::make_shared<QPointer<Stage>>();
    // Whichever ends first decides. The attempt is dropped, with everything it
    // still waits for, before the answer goes on; so two attempts never drive
    // the interface at once and a late reply never reaches the next one.
    auto decide = [this, over, timer, cell, done](Outcome outcome) {
        if (*over) return;
        *over = true;
        timer->stop();
        timer->deleteLater();
        if (*cell) (*cell)->deleteLater();
        QTimer::singleShot(0, this, [done, outcome] { done(outcome); });
    };
    connect(timer, &QTimer::timeout, this, [decide, message] { decide(*message); });
    auto* stage = new Stage(pages_, decide, this);
    *cell = stage;
    timer->start(int(std::clamp(seconds * 1000, 0.0, double(std::numeric_limits<int>::max()))));
    scene.make(*stage);
}

void Run::result(const Scene& scene, const QImage& picture) {
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (picture.isNull() || !picture.save(&buffer, "PNG")) png.clear();
    }
    const QString name = scene.name + QStringLiteral(".png");
    if (png.isEmpty()) {
        print(QStringLiteral("  FAILED   %1: couldn't encode").arg(scene.name));
        ++failures_;
        return;
    }
    const QString path = QDir(options_.out).filePath(name);
    if (options_.check) {
        // Only a regular file of the folder is read back: a pipe there
        // can't hold the run.
        const auto existing = RecipeRunner::readPlainFile(path, options_.out, RecipeRunner::kMaxPictureBytes);
        const QByteArray* bytes = std::get_if<QByteArray>(&existing);
        if (bytes && RecipeRunner::samePixels(*bytes, png)) {
            print(QStringLiteral("  same     ") + name);
        } else {
            print(QStringLiteral("  CHANGED  ") + name);
            ++failures_;
        }
        return;
    }
    // A link or anything but a regular file in the picture's place is left
    // as it is.
    if (const std::optional<RecipeError> error = RecipeRunner::writePlainFile(path, png)) {
        print(QStringLiteral("  FAILED   %1: %2").arg(scene.name, error->description));
        ++failures_;
        return;
    }
    print(QStringLiteral("  rendered %1  %2×%3").arg(name).arg(picture.width()).arg(picture.height()));
}

// ---- launch -------------------------------------------------------------------------

namespace {

Run::PageFactory pageFactory() {
    return [](const Run::Options& options, QObject* parent) { return recipePages(options.site, parent); };
}

}  // namespace

bool runIfAsked() {
    const QStringList args = QCoreApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--ui"));
    if (at < 0 || at + 1 >= args.size()) return false;
    Run::Options options;
    options.out = QFileInfo(args.at(at + 1)).absoluteFilePath();
    options.site = QFileInfo(RecipeRunner::value(args, QStringLiteral("--site")).value_or(QStringLiteral("demo/orbitask")))
                       .absoluteFilePath();
    options.only = RecipeRunner::value(args, QStringLiteral("--only"));
    options.check = args.contains(QStringLiteral("--check"));

    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    applyLook();
    const auto iconFile = RecipeRunner::readPlainFile(QStringLiteral("docs/images/icon.png"),
                                                      QStringLiteral("docs/images"), RecipeRunner::kMaxRecipeBytes * 16);
    QImage icon;
    if (const QByteArray* bytes = std::get_if<QByteArray>(&iconFile)) icon.loadFromData(*bytes);
    if (!icon.isNull()) QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));

    auto* run = new Run(options, scenes(), pageFactory(), qApp);
    QTimer::singleShot(0, run, [run, site = options.site] {
        // The scenes add to and empty the library: never the user's own.
        if (!AppMode::docs() || !Library::shared().documentationMode()) {
            run->print(QStringLiteral("  FAILED   not in documentation mode; nothing was rendered"));
            run->print(QStringLiteral("Done with 1 failure(s)."));
            std::fflush(stdout);
            std::_Exit(1);
        }
        // Without its site every page scene would only wait for a page that
        // never comes, to its time limit and again on its retry.
        if (const std::optional<RecipeError> problem = RecipeRunner::siteProblem(site)) {
            run->print(QStringLiteral("  FAILED   --site: ") + problem->description);
            run->print(QStringLiteral("Done with 1 failure(s)."));
            RecipeRunner::endRun(1);
        }
        run->start([](int failures) { RecipeRunner::endRun(failures); });
    });
    return true;
}

}  // namespace pictova::UIShots
