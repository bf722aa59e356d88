// The checks that work through the editing model: a cut-out with its undo,
// the library's background-mask pipeline, and remembered tool styles and
// quick styles.

#include "automation/SelfTestKit.h"
#include "editing/BackgroundRemoval.h"
#include "editing/EditorModel.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "model/Masker.h"
#include "model/Renderer.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUndoStack>

namespace pictova::SelfTest {

namespace {

constexpr RGBA yellow = RGBA::bytes(255, 204, 0);
constexpr RGBA red = RGBA::bytes(255, 59, 48);
constexpr RGBA blue = RGBA::bytes(10, 132, 255);

bool writeBytes(const QString& path, const QByteArray& data) {
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(data) == data.size() && out.commit();
}

}  // namespace

void cutOut(Run& run) {
    CaptureDoc doc = run.tools;
    doc.crop.reset();
    doc.effects = Effects();

    EditorModel model(doc, run.s1, *run.library, *run.settings);
    model.view().setCutVertical(false);
    model.view().setCutEdge(Cut::Edge::zigzag);
    model.cutOut(330, 600);
    endOfEvent(&model);
    model.view().setCutVertical(true);
    model.view().setCutEdge(Cut::Edge::line);
    model.cutOut(950, 1150);
    endOfEvent(&model);

    const std::optional<QImage> editor = Renderer::flatten(model.base(), model.doc(), model.pixelated(), true);
    write(editor, run.file(QStringLiteral("11-cutout.png")));
    const std::optional<QImage> library = Renderer::flatten(run.s1, model.doc(), std::nullopt, false);
    const bool matches = png(editor) == png(library);
    const QSize size = editor ? editor->size() : QSize(0, 0);
    log(QStringLiteral("SELFTEST cutout size %1x%2 (expected 1400x730), library path matches: %3")
            .arg(size.width())
            .arg(size.height())
            .arg(word(matches)));

    model.undo().undo();
    endOfEvent(&model);
    model.undo().undo();
    endOfEvent(&model);
    log(QStringLiteral("SELFTEST cutout after 2 undos: cuts %1, working %2x%3")
            .arg(model.doc().cutList().size())
            .arg(model.base().width())
            .arg(model.base().height()));
}

void bgPipeline(Run& run) {
    Library& library = *run.library;
    const QImage card = cardPicture();
    const std::optional<RGBA> edge = Masker::edgeColor(card);
    const std::optional<CaptureDoc> doc =
        library.add(card, QStringLiteral("SelfTest"), QStringLiteral("Mask"), QStringLiteral("Area"), {});
    if (!doc) return;

    {
        EditorModel model(*doc, card, library, *run.settings);
        model.backgroundRemoval().setColor(edge);

        // The editor's own road once its background task hands back a mask.
        const std::optional<QImage> mask = Masker::colorMask(card, edge.value_or(RGBA(1, 1, 1)), 0.08, true);
        if (mask) {
            const QUuid maskId = QUuid::createUuid();
            const std::optional<QByteArray> data = png(*mask);
            if (data && writeBytes(library.maskURL(doc->id, maskId), *data)) {
                library.cacheMask(maskId, *mask);
                model.useMask(maskId);
                endOfEvent(&model);
            }
        }
        model.view().setCutVertical(false);
        model.cutOut(300, 400);
        endOfEvent(&model);
        model.saveNow();

        const std::optional<QByteArray> editor =
            png(Renderer::flatten(model.base(), model.doc(), model.pixelated(), true));
        const std::optional<QByteArray> stored = png(library.flattened(doc->id));
        log(QStringLiteral("SELFTEST bg pipeline: editor %1x%2, library matches editor: %3")
                .arg(model.base().width())
                .arg(model.base().height())
                .arg(word(editor && stored && *editor == *stored)));
    }

    const QDir folder(library.folder());
    const QString stem = uuidText(doc->id);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        if (name.startsWith(stem)) QFile::remove(folder.filePath(name));
    library.deleteDocs({doc->id});
}

void styles(Run& run) {
    Settings& settings = *run.settings;
    const QMap<QString, Style> savedToolStyles = settings.toolStyles();
    const QList<QuickStyle> savedQuickStyles = settings.quickStyles();
    const QStringList savedStamps = settings.recentStamps();
    settings.setToolStyles({});

    bool isYellow = false, isRed = false, isBlue = false, applied = false;
    qsizetype chips = 0;
    {
        EditorModel model(run.tools, run.s1, *run.library, settings);
        model.setTool(Tool::highlight);
        isYellow = model.style().color == yellow;
        model.setStyle([](Style& s) { s.color = blue; });
        model.setTool(Tool::arrow);
        isRed = model.style().color == red;
        model.setTool(Tool::highlight);
        isBlue = model.style().color == blue;
        model.setTool(Tool::callout);
        const QList<QuickStyle> quick = model.quickStyles();
        chips = quick.size();
        // With fewer than two chips there is no second style to apply.
        if (quick.size() >= 2) {
            model.applyQuickStyle(quick[1]);
            QList<QuickStyle> stored;
            for (const QuickStyle& q : settings.quickStyles())
                if (q.tool == Tool::callout) stored << q;
            applied = stored.size() >= 2 && stored[1].style == model.style();
        }
        endOfEvent(&model);
    }
    log(QStringLiteral("SELFTEST styles: highlight default yellow %1, arrow default red %2, "
                       "highlight remembered blue %3, callout chips %4, quick style applied %5")
            .arg(word(isYellow), word(isRed), word(isBlue))
            .arg(chips)
            .arg(word(applied)));

    settings.setToolStyles(savedToolStyles);
    settings.setQuickStyles(savedQuickStyles);
    settings.setRecentStamps(savedStamps);
}

}  // namespace pictova::SelfTest
