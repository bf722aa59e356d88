#include "automation/SelfTest.h"

#include "automation/SelfTestKit.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "model/Stamps.h"
#include "platform/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace pictova::SelfTest {

namespace {

// The run's own library and settings live here, never in the user's folders,
// and go when the run ends.
std::unique_ptr<QTemporaryDir> scratchFolder() {
    for (const std::optional<QString>& parent : {TempFolder::root(), std::optional<QString>(QDir::tempPath())}) {
        if (!parent) continue;
        auto dir = std::make_unique<QTemporaryDir>(*parent + QStringLiteral("/selftest-XXXXXX"));
        if (dir->isValid()) return dir;
    }
    return nullptr;
}

// Removes the captures of the clean-up set from the library: their picture,
// record and thumbnail directly, then whatever else of theirs through the
// library, which also drops their records.
void cleanUp(Run& run) {
    if (run.cleanup.isEmpty()) return;
    for (const QUuid& id : run.cleanup) {
        const QString stem = run.library->folder() + QLatin1Char('/') + uuidText(id);
        for (const char* ending : {".png", ".json", "-thumb.png"}) QFile::remove(stem + QLatin1String(ending));
    }
    run.library->deleteDocs(run.cleanup);
}

}  // namespace

bool runIfAsked() {
    if (!qEnvironmentVariableIsSet("PICTOVA_SELFTEST")) return false;

    Run run;
    // Relative paths are taken from the current directory; a folder that can't
    // be made shows up as pictures that could not be written.
    run.folder = QDir::cleanPath(QDir::current().absoluteFilePath(qEnvironmentVariable("PICTOVA_SELFTEST")));
    QDir().mkpath(run.folder);

    const std::unique_ptr<QTemporaryDir> scratch = scratchFolder();
    // Without a scratch folder the library has no folder (it then stores
    // nothing) and the settings file can't be written: still nothing of the
    // user's is touched.
    const QString scratchPath = scratch ? scratch->path() : QString();
    Library library(scratch ? scratchPath + QStringLiteral("/library") : QString());
    Settings settings(scratch ? scratchPath + QStringLiteral("/settings.ini") : QString());
    run.library = &library;
    run.settings = &settings;
    // Stamp files, too, are looked for in the run's own folder, never in the
    // user's stamp folder, which would otherwise be made on first look.
    if (scratch) Stamps::setFolder(scratchPath + QStringLiteral("/Stamps"));

    run.s1 = sample(1600, 1000, 0.6, QStringLiteral("sam@example.com"));

    tools(run);
    cutOut(run);
    bgColor(run);
    bgSubject(run);
    bgPipeline(run);
    stamps(run);
    styles(run);
    simplify(run);
    symbols(run);
    pixelTools(run);
    templates(run);
    scrolling(run);
    privacy(run);

    cleanUp(run);
    if (scratch) Stamps::setFolder(QString());
    log(QStringLiteral("SELFTEST done"));
    return true;
}

}  // namespace pictova::SelfTest
