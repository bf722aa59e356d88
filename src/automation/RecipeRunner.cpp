/*
 * Runs a folder of JSON recipes one after another, turning each into a PNG and then either writing
 * it or comparing it with the picture on disk. A zero timer starts the run once the event loop
 * turns, and each recipe's callback schedules the next, so no two render at once. All steps share
 * one run state: the position in the file list, the failure count, the changed names and the
 * manifest entries. Files are read and written through helpers that accept only regular files and
 * return a reason instead of throwing. The total of failures, plus changed pictures when checking,
 * decides the exit code.
 */
#include "automation/RecipeRunner.h"

#include "core/Library.h"
#include "model/Painting.h"
#include "model/Renderer.h"
#include "platform/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pictova {

namespace {

// One whole line on standard output.
void say(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Under /work, "demo/../site" becomes /work/site; dots are resolved in the text alone, without
// looking at the disk.
QString absolute(const QString& path) { return QDir::cleanPath(QDir::current().absoluteFilePath(path)); }

// The state of one run over a folder.
struct Run {
    QStringList files;
    // The next file to start. It moves on before a recipe is read, so a recipe that fails is not
    // tried again and the run still reaches its end.
    int index = 0;
    int failures = 0;
    // Output names that differ or could not be read back; filled only in check mode.
    QStringList changed;
    // One entry for each picture made, changed ones included; the closing line takes its image
    // count from here.
    QList<RecipeOutput> outputs;
    std::function<void(int)> done;
};

}  // namespace

RecipeRunner::RecipeRunner(const QString& site, const QString& out, bool check, QObject* parent)
    : QObject(parent),
      site_(site),
      out_(out),
      check_(check),
      // The driver goes first when the runner goes: nothing pending on the
      // page can reach the renderer after it.
      driver_(new PageDriver(site, PageDriver::pageScript(), this)),
      renderer_(new RecipeRenderer(driver_, this)) {}

// For "--out a --out b" the value of "--out" is "a". A flag that stands last has no value and
// counts as not given.
std::optional<QString> RecipeRunner::value(const QStringList& arguments, const QString& flag) {
    const qsizetype at = arguments.indexOf(flag);
    if (at < 0 || at + 1 >= arguments.size()) return std::nullopt;
    return arguments.at(at + 1);
}

bool RecipeRunner::runIfAsked() {
    const QStringList args = QCoreApplication::arguments();
    const std::optional<QString> folder = value(args, QStringLiteral("--recipes"));
    if (!folder) return false;
    const QString site = absolute(value(args, QStringLiteral("--site")).value_or(QStringLiteral("demo/orbitask")));
    const QString out = absolute(value(args, QStringLiteral("--out")).value_or(QStringLiteral("docs/images")));
    const std::optional<QString> only = value(args, QStringLiteral("--only"));
    // Buffering has to be chosen before the first output on the stream.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const bool check = args.contains(QStringLiteral("--check"));
    // The run's library (and with it the place of its stamps) before anything draws.
    Library::shared();
    // Owned by the application object, because the run goes on after this function has returned.
    auto* runner = new RecipeRunner(site, out, check, QCoreApplication::instance());
    const QString recipes = absolute(*folder);
    // The run begins only when the caller enters the event loop. With the runner as context, the
    // call is dropped if the runner is gone by then.
    QTimer::singleShot(0, runner, [runner, recipes, only] {
        runner->runAll(recipes, only, [](int failures) { endRun(failures); });
    });
    return true;
}

void RecipeRunner::endRun(int failures) {
    // The run's documents lived in a temporary library of this process.
    Library& library = Library::shared();
    // An empty path would make QDir mean the current directory, so the check for an empty folder
    // keeps that from being removed.
    if (library.documentationMode() && !library.folder().isEmpty()) QDir(library.folder()).removeRecursively();
    // _Exit runs no exit handlers or destructors and need not flush streams, so the output is
    // flushed first.
    std::fflush(stdout);
    std::_Exit(failures == 0 ? 0 : 1);
}

QStringList RecipeRunner::recipeFiles(const QString& folder, const std::optional<QString>& only) {
    const QDir dir(folder);
    QStringList names;
    // Hidden and system entries are listed too, so a broken link or a pipe named like a recipe
    // reaches readPlainFile and is reported as a failure rather than passed over.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.endsWith(QLatin1String(".json")) || name.startsWith(QLatin1Char('_'))) continue;
        // Cutting five characters takes off ".json", so "login" picks login.json. A name that
        // matches nothing gives an empty list, and the run goes straight to its closing step.
        if (only && name.chopped(5) != *only) continue;
        names << name;
    }
    // This order is the order in which recipes run and their entries are collected for the
    // manifest.
    std::sort(names.begin(), names.end(), codePointLess);
    return names;
}

std::variant<QString, RecipeError> RecipeRunner::outputPath(const QString& outFolder, const QString& name) {
    const auto refuse = [&] { return RecipeError{QStringLiteral("output must stay inside the output folder: ") + name}; };
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return refuse();
    // With the folder /out, "guide/a.png" gives /out/guide/a.png, while "guide//a.png" yields an
    // empty middle part and is refused. Only the bare manifest name is reserved; the same name in
    // a subfolder passes.
    const QStringList parts = name.split(QLatin1Char('/'));
    // The run writes its manifest there at the end.
    if (parts == QStringList{QStringLiteral("manifest.json")})
        return RecipeError{QStringLiteral("output can't be the run's manifest: ") + name};
    QString path = outFolder;
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return refuse();
        path += QLatin1Char('/') + part;
        // A link anywhere on the way could lead the picture out of the folder.
        if (QFileInfo(path).isSymLink()) return refuse();
    }
    return path;
}

namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The largest manifest read.
constexpr qint64 kMaxManifestBytes = qint64(64) << 20;

}  // namespace

// Checks the path first, then opens it and compares device and inode with what was checked, so the
// bytes come from the very file that passed.
std::variant<QByteArray, RecipeError> RecipeRunner::readPlainFile(const QString& path, const QString& folder,
                                                                  qint64 maxBytes) {
    const QByteArray native = QFile::encodeName(path);
    struct stat seen {};
    // stat follows links, so type, size and inode are those of the target. A pipe is turned away
    // here, before any open.
    if (::stat(native.constData(), &seen) != 0) return RecipeError{systemError(errno)};
    if (!S_ISREG(seen.st_mode)) return RecipeError{QStringLiteral("not a regular file")};
    const QString base = QFileInfo(folder).canonicalFilePath();
    const QString real = QFileInfo(path).canonicalFilePath();
    // The closing slash makes the prefix test stop at a folder boundary: without it /out2/a.png
    // would pass as lying inside /out.
    const QString inside = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    // A canonical path is empty when the file or folder doesn't exist, which also ends here.
    if (base.isEmpty() || real.size() <= inside.size() || !real.startsWith(inside))
        return RecipeError{QStringLiteral("the file links out of its folder")};
    // A limit of 1048576 reads as "1 MiB"; one that is no whole number of MiB, such as 1500, is
    // given in bytes.
    const auto tooLarge = [&] {
        return RecipeError{maxBytes % (1 << 20) == 0
                               ? QStringLiteral("the file is larger than %1 MiB").arg(maxBytes >> 20)
                               : QStringLiteral("the file is larger than %1 bytes").arg(maxBytes)};
    };
    if (seen.st_size > maxBytes) return tooLarge();
    // Opened where the check found it, without waiting on anything; it must
    // still be that same file.
    const int fd = ::open(QFile::encodeName(real).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    // The path opened has its links already resolved, so if its last part has become a link since,
    // O_NOFOLLOW makes the open fail.
    if (fd < 0) return RecipeError{systemError(errno)};
    struct stat opened {};
    // The result starts as this error and keeps it unless the opened file proves to be the one
    // checked; every way out of the read loop sets its own result.
    std::variant<QByteArray, RecipeError> out = RecipeError{QStringLiteral("the file changed while it was read")};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_dev == seen.st_dev &&
        opened.st_ino == seen.st_ino) {
        QByteArray bytes;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // A signal interrupted the read before any data came; it is simply tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                out = RecipeError{systemError(errno)};
                break;
            }
            if (n == 0) {
                out = std::move(bytes);
                break;
            }
            // The file may have grown since its size was checked, so the bytes really read are
            // counted too. Exactly maxBytes is still accepted.
            if (bytes.size() + n > maxBytes) {
                out = tooLarge();
                break;
            }
            bytes.append(buffer, n);
        }
    }
    ::close(fd);
    return out;
}

std::optional<RecipeError> RecipeRunner::writePlainFile(const QString& path, const QByteArray& bytes) {
    struct stat st {};
    // lstat looks at the entry itself, not at what a link leads to. When nothing is there it
    // fails, and the file is written as new.
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0) {
        const QString name = QFileInfo(path).fileName();
        if (S_ISLNK(st.st_mode)) return RecipeError{name + QStringLiteral(" is a link; nothing is written through it")};
        if (!S_ISREG(st.st_mode))
            return RecipeError{name + QStringLiteral(" is not a regular file; it is left as it is")};
    }
    // Cleared so that a value found after a failed write isn't left over from an earlier call; if
    // it is still zero, the general message is used.
    errno = 0;
    if (Files::writeAtomically(path, bytes)) return std::nullopt;
    // Copied at once, since building the message could change errno.
    const int error = errno;
    return RecipeError{error != 0 ? systemError(error) : QStringLiteral("couldn't write the file")};
}

std::optional<RecipeError> RecipeRunner::siteProblem(const QString& site) {
    const QFileInfo folder(site);
    if (!folder.isDir()) return RecipeError{QStringLiteral("the site folder %1 doesn't exist").arg(site)};
    if (!QFileInfo(QDir(site).filePath(QStringLiteral("index.html"))).isFile())
        return RecipeError{QStringLiteral("the site folder %1 has no index.html").arg(site)};
    return std::nullopt;
}

void RecipeRunner::runAll(const QString& folder, const std::optional<QString>& only, std::function<void(int)> done) {
    // Shared by the callbacks, which go on using it after runAll has returned.
    auto run = std::make_shared<Run>();
    run->files = recipeFiles(folder, only);
    run->done = std::move(done);
    // Without its site every recipe would only wait for a page that never comes.
    if (const std::optional<RecipeError> problem = siteProblem(site_)) {
        say(QStringLiteral("  FAILED   --site: ") + problem->description);
        say(QStringLiteral("Done with 1 failure(s)."));
        // Here done is called before runAll returns, with one failure for the whole run.
        return run->done(1);
    }
    // Needed in check mode as well: readPlainFile resolves this folder and refuses every file when
    // it doesn't exist.
    QDir().mkpath(out_);
    driver_->setUpWebView();

    // The pending step of the run holds the chain; nothing else does.
    auto chain = std::make_shared<std::function<void()>>();
    // The function refers to itself only weakly; a strong pointer inside it would form a cycle and
    // never be freed.
    std::weak_ptr<std::function<void()>> weak = chain;
    *chain = [this, run, folder, weak] {
        if (run->index == run->files.size()) {
            if (check_ && !run->changed.isEmpty()) {
                say(QStringLiteral("%1 image(s) differ from what the recipes make now. "
                                   "Run without --check to update them.")
                        .arg(run->changed.size()));
                // One failed recipe and two changed pictures give 3. The manifest is left alone in
                // check mode, changed or not.
                return run->done(run->failures + int(run->changed.size()));
            }
            if (!check_) {
                // Only a regular file of the folder is read and replaced: a
                // link there is left as it is, with what it leads to, and a
                // pipe can't hold the run.
                const QString manifest = out_ + QStringLiteral("/manifest.json");
                // Stays empty when the old manifest is absent, refused or can't be decoded, so the
                // merge then has only this run's entries.
                QList<RecipeOutput> entries;
                const auto old = readPlainFile(manifest, out_, kMaxManifestBytes);
                if (const QByteArray* bytes = std::get_if<QByteArray>(&old))
                    entries = RecipeManifest::read(*bytes).value_or(entries);
                const QByteArray bytes = RecipeManifest::write(RecipeManifest::merged(entries, run->outputs));
                if (const std::optional<RecipeError> error = writePlainFile(manifest, bytes)) {
                    say(QStringLiteral("  FAILED   manifest.json: ") + error->description);
                    // Counted before the closing line is printed, so a lost manifest also makes
                    // the exit code 1.
                    ++run->failures;
                }
            }
            if (run->failures == 0)
                say(QStringLiteral("Done: %1 image(s).").arg(run->outputs.size()));
            else
                say(QStringLiteral("Done with %1 failure(s).").arg(run->failures));
            return run->done(run->failures);
        }

        // Whoever calls this step holds a strong pointer, so the lock succeeds. The copies in the
        // callbacks below then keep the chain alive until the next step.
        const std::shared_ptr<std::function<void()>> next = weak.lock();
        const QString fileName = run->files.at(run->index++);
        const QString name = fileName.chopped(5);
        // Counts and reports the error, then goes on to the next recipe. The timer lets this step
        // return first, so a long row of bad recipes doesn't nest ever deeper calls.
        auto failed = [run, next, name](const QString& error) {
            ++run->failures;
            say(QStringLiteral("  FAILED   ") + name + QStringLiteral(": ") + error);
            QTimer::singleShot(0, [next] { (*next)(); });
        };
        const auto content = readPlainFile(folder + QLatin1Char('/') + fileName, folder, kMaxRecipeBytes);
        if (const RecipeError* error = std::get_if<RecipeError>(&content)) return failed(error->description);
        const auto decoded = Recipe::decode(std::get<QByteArray>(content));
        if (std::holds_alternative<QString>(decoded)) return failed(std::get<QString>(decoded));
        const Recipe recipe = std::get<Recipe>(decoded);
        say(QStringLiteral("  \u2026        ") + name);
        // Without an output of its own, login.json makes login.png.
        const QString output = recipe.output.value_or(name + QStringLiteral(".png"));
        const auto where = outputPath(out_, output);
        if (std::holds_alternative<RecipeError>(where)) return failed(std::get<RecipeError>(where).description);
        const QString path = std::get<QString>(where);

        using Rendered = RecipeRenderer::Rendered;
        // The callbacks capture copies, not references, so they stay valid after this step has
        // returned. Every path through the result must move the chain on once, by failed or by the
        // timer at its end; otherwise the run stops or takes steps twice.
        driver_->timed<Rendered>(
            name, 90, [this, recipe](Done<Rendered> d) { renderer_->render(recipe, std::move(d)); },
            [this, run, next, name, recipe, output, path, failed](Result<Rendered> result) {
                if (!result.ok()) return failed(result.error().description);
                const Rendered& made = result.value();
                const std::optional<QByteArray> png = Files::encodePng(made.picture);
                if (!png) return failed(QStringLiteral("couldn't encode PNG"));
                if (check_) {
                    // A picture that is missing or can't be read counts as changed, not as a
                    // failure.
                    const auto existing = readPlainFile(path, out_, kMaxPictureBytes);
                    const QByteArray* bytes = std::get_if<QByteArray>(&existing);
                    if (bytes && samePixels(*bytes, *png)) {
                        say(QStringLiteral("  same     ") + output);
                    } else {
                        run->changed << output;
                        say(QStringLiteral("  CHANGED  ") + output);
                    }
                } else {
                    if (const std::optional<RecipeError> error = writePlainFile(path, *png))
                        return failed(error->description);
                    say(QStringLiteral("  rendered %1  %2\u00d7%3")
                            .arg(output)
                            .arg(made.picture.width())
                            .arg(made.picture.height()));
                }
                // Reached only by pictures that were made and, outside check mode, written; the
                // failed ones have returned above.
                run->outputs << RecipeOutput{output, recipe.title.value_or(name), made.alt,
                                             made.picture.width(), made.picture.height()};
                // The next recipe starts on a fresh turn of the event loop.
                QTimer::singleShot(0, this, [next] { (*next)(); });
            });
    };
    (*chain)();
}

bool RecipeRunner::samePixels(const QByteArray& first, const QByteArray& second) {
    QImage a, b;
    // Bytes that don't decode count as different, so a damaged picture on disk is reported as
    // changed.
    if (!a.loadFromData(first) || !b.loadFromData(second)) return false;
    if (a.width() != b.width() || a.height() != b.height()) return false;
    // Both pictures are redrawn on canvases from the same maker, so a difference in stored pixel
    // format alone, such as palette against full colour, doesn't count.
    auto drawn = [](const QImage& picture) -> std::optional<QImage> {
        std::optional<QImage> canvas = Renderer::makeContext(picture.width(), picture.height());
        if (!canvas) return std::nullopt;
        QPainter p(&*canvas);
        // Source mode replaces the canvas pixels, alpha included, instead of blending the picture
        // with what is there.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), picture);
        p.end();
        return canvas;
    };
    const std::optional<QImage> x = drawn(a), y = drawn(b);
    if (!x || !y) return false;
    // Four bytes a pixel, so a row 100 pixels wide compares 400 bytes; this relies on makeContext
    // giving a 32-bit format.
    const qsizetype row = qsizetype(x->width()) * 4;
    for (int line = 0; line < x->height(); ++line)
        if (std::memcmp(x->constScanLine(line), y->constScanLine(line), size_t(row)) != 0) return false;
    return true;
}

}  // namespace pictova
