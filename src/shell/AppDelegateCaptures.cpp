// The road of a finished capture: hiding private details, the library, the
// preset's tag and effects, the clipboard, the saved copy, and then the
// editor, the thumbnail or a message.

#include "shell/AppDelegate.h"

#include "editing/Library.h"
#include "editing/Settings.h"
#include "model/Renderer.h"
#include "platform/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

namespace pictova {

namespace {
const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");
}

// Without options.redact the picture goes to store() in this same call, with an empty mark list.
// With it, the finder runs on a pool thread and store() follows in a later main-thread event, so
// this returns before anything is saved.
void AppDelegate::handleCapture(const QImage& image, const QString& app, const QString& title,
                                const QString& kind, const CaptureOptions& options) {
    if (!options.redact) {
        store(image, app, title, kind, options, {});
        return;
    }
    s_.message(QStringLiteral("Hiding private details…"), QStringLiteral("eye.slash"), 3);
    // The delegate may be gone by the time the search ends; the guarded pointer then reads null
    // and store() is not called on a deleted object.
    QPointer<AppDelegate> self(this);
    auto find = s_.findPrivate;
    (void)QtConcurrent::run([self, find, image, app, title, kind, options] {
        // A missing finder and one that can't run both give nothing, reported as couldNotRun. An
        // empty list is a different answer: the check ran and found no details.
        std::optional<QList<Annotation>> marks = find ? find(image) : std::nullopt;
        // Back on the main thread, where the delegate is looked at.
        QMetaObject::invokeMethod(qApp, [self, image, app, title, kind, options, marks] {
            if (!self) return;
            const auto check = marks ? CaptureRoad::PrivacyCheck::done : CaptureRoad::PrivacyCheck::couldNotRun;
            self->store(image, app, title, kind, options, marks.value_or(QList<Annotation>{}), check);
        });
    });
}

void AppDelegate::store(const QImage& image, const QString& app, const QString& title, const QString& kind,
                        const CaptureOptions& options, const QList<Annotation>& redactions,
                        CaptureRoad::PrivacyCheck check) {
    Library& lib = library();
    // Everything below needs the stored record, so a refused add ends here, with neither the
    // clipboard nor the save folder touched.
    std::optional<CaptureDoc> added = lib.add(image, app, title, kind, redactions);
    if (!added) {
        s_.message(QStringLiteral("Couldn't save the capture"), kWarning, 1.4);
        return;
    }
    CaptureDoc doc = *added;
    if (!options.preset.isEmpty()) doc.tags.append(options.preset);
    // The tag and effects are set after the library made its record, so the record is saved again.
    // Reading it back makes the later steps use what the library holds; if it can't be read, the
    // local copy serves.
    if (options.border || options.shadow || !options.preset.isEmpty()) {
        doc.effects.border = options.border;
        doc.effects.shadow = options.shadow;
        lib.save(doc, image, false, true);
        if (auto saved = lib.doc(doc.id)) doc = *saved;
    }

    QImage finished = image;
    // A preset's tag alone changes no pixels, so it asks for no drawing here, unlike the condition
    // above.
    if (options.border || options.shadow || !redactions.isEmpty()) {
        if (auto flat = Renderer::flatten(image, doc, std::nullopt, false)) finished = *flat;
    }

    if (options.copy) s_.copyPicture(finished);

    std::optional<QString> savedName;
    // Empty both when no folder was asked for and when saving failed; in the second case
    // saveCopy() has already shown the message.
    if (options.saveFolder) savedName = saveCopy(finished, doc, options.saveFolder->toLocalFile(), options.saveFormat);

    const bool unchecked = check == CaptureRoad::PrivacyCheck::couldNotRun;
    if (options.openEditor) {
        s_.openEditor(doc.id);
        if (unchecked)
            s_.message(QStringLiteral("Private details not checked: text recognition is unavailable"), kWarning, 1.4);
    } else if (settings().showThumbnail()) {
        s_.showThumbnail(doc.id, finished);
        // Text joins the thumbnail just for a saved copy or a check that could not run. With both,
        // it reads "Saved to", the name and the unchecked note, under the folder icon.
        if (savedName || unchecked) {
            const QString text = savedName ? QStringLiteral("Saved to ") + *savedName +
                                                 (unchecked ? CaptureRoad::uncheckedNote() : QString())
                                           : QStringLiteral("Private details not checked");
            s_.message(text, savedName ? QStringLiteral("folder.fill") : kWarning, 1.4);
        }
    } else {
        s_.message(CaptureRoad::summary(options.copy, kind, image.size(), check, int(redactions.size()), savedName),
                   QStringLiteral("checkmark.circle.fill"), 1.4);
    }
}

std::optional<QString> AppDelegate::saveCopy(const QImage& picture, const CaptureDoc& doc, const QString& folder,
                                              const QString& format) {
    // Encoding comes before the folder is made, so a picture that can't be encoded creates nothing
    // on disk.
    const std::optional<QByteArray> data =
        format == QLatin1String("jpg") ? Renderer::jpeg(picture) : Files::encodePng(picture);
    const QString folderName = QFileInfo(folder).fileName();
    const auto failed = [&]() -> std::optional<QString> {
        s_.message(QStringLiteral("Couldn't save to ") + folderName, kWarning, 1.4);
        return std::nullopt;
    };
    if (!data) return failed();
    QDir().mkpath(folder);
    // Each candidate is created only when no file has its name, so a file
    // that appears meanwhile is never replaced: the next number is taken.
    for (int number = 1; number < 10000; ++number) {
        const QString name = CaptureRoad::copyName(doc, format, number);
        QFile file(QDir(folder).filePath(name));
        if (file.exists()) continue;
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists()) continue;  // taken between the look and the creation
            return failed();
        }
        // A short write counts as failure, and the flush brings out buffered write errors before
        // the name is reported as saved. The partial file is then removed.
        const bool written = file.write(*data) == data->size() && file.flush();
        file.close();
        if (!written || file.error() != QFileDevice::NoError) {
            file.remove();
            return failed();
        }
        return name;
    }
    return failed();
}

// An empty result returns before copyText(), so the clipboard keeps what it held.
void AppDelegate::textGrabbed(const QString& text) {
    if (text.isEmpty()) {
        s_.message(QStringLiteral("No text found"), QStringLiteral("text.magnifyingglass"), 1.4);
        return;
    }
    s_.copyText(text);
    s_.message(QStringLiteral("Text copied (%1 lines)").arg(CaptureRoad::lineCount(text)),
               QStringLiteral("text.viewfinder"), 1.4);
}

}  // namespace pictova
