#pragma once
// The documentation run: renders the recipes of a folder into decorated
// pictures of the sample web application, driven in an off-screen web view,
// and writes them with a manifest, or compares them with the pictures already
// there.

#include "automation/PageDriver.h"
#include "automation/RecipeRenderer.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

namespace pictova {

class RecipeRunner : public QObject {
    Q_OBJECT

public:
    // Renders the pages of the `site` folder into the `out` folder, or with
    // `check` compares them with the pictures there.
    RecipeRunner(const QString& site, const QString& out, bool check, QObject* parent = nullptr);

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
    // The content of a file the run reads, a recipe: only a regular file of
    // at most `maxBytes` that lies inside `folder` (a link is followed only
    // when it leads to such a file in the folder); never a pipe or a device,
    // which could stall or flood the run. Otherwise the reason.
    static std::variant<QByteArray, RecipeError> readPlainFile(const QString& path, const QString& folder,
                                                               qint64 maxBytes);
    // Replaces the file at `path` with `bytes` as a regular file in one piece;
    // a link there is never written through, nor is anything but a regular
    // file replaced. The reason when it could not be written.
    static std::optional<RecipeError> writePlainFile(const QString& path, const QByteArray& bytes);
    // The largest recipe file read, and the largest existing picture a check
    // run reads back.
    static constexpr qint64 kMaxRecipeBytes = 1 << 20;
    static constexpr qint64 kMaxPictureBytes = qint64(1) << 30;

    // What keeps a folder from serving as the sample site, if anything: it
    // must exist and hold index.html.
    static std::optional<RecipeError> siteProblem(const QString& site);

    // Exact comparison of two encoded pictures after conversion to one form.
    static bool samePixels(const QByteArray& first, const QByteArray& second);

private:
    const QString site_;
    const QString out_;
    const bool check_;
    PageDriver* driver_;
    RecipeRenderer* renderer_;
};

}  // namespace pictova
