/*
 * Carries a captured picture through an optional search for private details, storage in the
 * library, drawing of effects and marks, and delivery to the desktop. handleCapture() leads to
 * store(), the library's callback to stored(), and that to finished(), with the search, the
 * drawing and the writing of the copy done on pool threads. Each hop takes its own copies of the
 * capture's data and a guarded pointer to the object, so captures under way don't mix and a
 * destroyed object is not called.
 */
#include "shell/CaptureRoad.h"

#include "core/Desktop.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "model/Renderer.h"
#include "platform/Files.h"
#include "platform/Required.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QtConcurrent>

namespace pictova {

QString CaptureRoad::uncheckedNote() { return QStringLiteral(" · private details not checked"); }

// Parts are joined in a fixed order. A copied scrolling capture of 800 by 2400 with 2 marks and a
// saved copy reads "Captured and copied (800 × 2400) · 2 hidden · saved to" and the file name. A
// check that found nothing still says "0 hidden"; with the check off that part is absent.
QString CaptureRoad::summary(bool copied, const QString& kind, QSize size, PrivacyCheck check, int hidden,
                const std::optional<QString>& savedName) {
    QString text = copied ? QStringLiteral("Captured and copied") : QStringLiteral("Captured");
    if (kind == QLatin1String("Scrolling"))
        text += QStringLiteral(" (%1 × %2)").arg(size.width()).arg(size.height());
    if (check == PrivacyCheck::done) text += QStringLiteral(" · %1 hidden").arg(hidden);
    if (check == PrivacyCheck::couldNotRun) text += uncheckedNote();
    if (savedName) text += QStringLiteral(" · saved to ") + *savedName;
    return text;
}

QString CaptureRoad::copyName(const CaptureDoc& doc, const QString& format, int number) {
    // The quotes keep "at" as plain text; unquoted, its "a" would be read as the AM/PM marker.
    const QString date = QLocale().toString(doc.created.toLocalTime(), QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
    QString name = doc.displayName();
    // A slash would be read as a folder separator when the name is joined to the save folder.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));

    // At most 60 characters, never splitting one.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    // Counts what a reader sees as characters, which may be several code units each. A name of 75
    // is cut after the 60th; a shorter one runs out of boundaries first and stays whole.
    int count = 0;
    while (count < 60 && graphemes.toNextBoundary() > 0) ++count;
    if (count == 60 && graphemes.position() > 0) name.truncate(graphemes.position());

    const QString prefix = QStringLiteral("Pictova ") + date + QLatin1Char(' ');
    const QString suffix = (number > 1 ? QStringLiteral(" %1").arg(number) : QString()) +
                           (format == QLatin1String("jpg") ? QStringLiteral(".jpg") : QStringLiteral(".png"));
    // Sixty characters can still pass the 255-byte limit. Sixty 4-byte characters are 240 bytes;
    // with 31 bytes before (ASCII digits in the date) and 4 after, that is 275, so five are
    // dropped to reach 255. A number in the suffix takes room too, so a later candidate may lose
    // more of the name.
    while (!name.isEmpty() && (prefix + name + suffix).toUtf8().size() > 255) {
        QTextBoundaryFinder back(QTextBoundaryFinder::Grapheme, name);
        back.toEnd();
        name.truncate(std::max<qsizetype>(0, back.toPreviousBoundary()));
    }
    return prefix + name + suffix;
}

// The text "a", a blank line and "b" counts as 2. A line holding just spaces still counts, as it
// is not empty.
int CaptureRoad::lineCount(const QString& text) { return int(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()); }

namespace {
const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");
}

CaptureRoad::CaptureRoad(Library& library, Settings& settings, Desktop& desktop, PrivateFinder findPrivate,
                         QObject* parent)
    : QObject(parent), library_(library), settings_(settings), desktop_(desktop), findPrivate_(std::move(findPrivate)) {
    // Tests the member because the parameter has been moved from by now. handleCapture() calls the
    // finder without a null test of its own.
    require(findPrivate_, "CaptureRoad", "findPrivate");
}

void CaptureRoad::handleCapture(const QImage& image, const QString& app, const QString& title,
                                const QString& kind, const CaptureOptions& options) {
    if (!options.redact) {
        store(image, app, title, kind, options, {});
        return;
    }
    desktop_.message(QStringLiteral("Hiding private details…"), QStringLiteral("eye.slash"), 3);
    QPointer<CaptureRoad> self(this);
    auto find = findPrivate_;
    (void)QtConcurrent::run([self, find, image, app, title, kind, options] {
        std::optional<QList<Annotation>> marks = find(image);
        // Back on the main thread, where the delegate is looked at.
        QMetaObject::invokeMethod(qApp, [self, image, app, title, kind, options, marks] {
            if (!self) return;
            const auto check = marks ? PrivacyCheck::done : PrivacyCheck::couldNotRun;
            self->store(image, app, title, kind, options, marks.value_or(QList<Annotation>{}), check);
        });
    });
}

// Tags, effects and marks go in with the picture, so the library gets one complete record instead
// of a first record and then an update.
void CaptureRoad::store(const QImage& image, const QString& app, const QString& title, const QString& kind,
                        const CaptureOptions& options, const QList<Annotation>& redactions,
                        PrivacyCheck check) {
    // The picture, its record (already tagged with the preset and holding the
    // border and shadow) and its thumbnail are written off the main thread;
    // the road goes on once they are on disk.
    Library::NewCapture capture;
    capture.picture = image;
    capture.app = app;
    capture.title = title;
    capture.kind = kind;
    capture.annotations = redactions;
    if (!options.preset.isEmpty()) capture.tags.append(options.preset);
    capture.effects.border = options.border;
    capture.effects.shadow = options.shadow;
    QPointer<CaptureRoad> self(this);
    library_.addInBackground(std::move(capture), [self, image, kind, options, redactions,
                                                     check](std::optional<CaptureDoc> added) {
        if (self) self->stored(added, image, kind, options, redactions, check);
    });
}

void CaptureRoad::stored(const std::optional<CaptureDoc>& added, const QImage& image, const QString& kind,
                         const CaptureOptions& options, const QList<Annotation>& redactions, PrivacyCheck check) {
    if (!added) {
        desktop_.message(QStringLiteral("Couldn't save the capture"), kWarning, 1.4);
        return;
    }
    const CaptureDoc doc = *added;
    const bool flat = options.border || options.shadow || !redactions.isEmpty();
    const int hidden = int(redactions.size());
    // Nothing to draw and nothing to write: the road ends in this same call, with the captured
    // picture standing as the finished one too.
    if (!flat && !options.saveFolder) {
        finished(doc, image, image, kind, options, hidden, check, std::nullopt);
        return;
    }
    // The finished picture is drawn, and the copy encoded and written, off
    // the main thread; the road goes on once they are done.
    const bool save = options.saveFolder.has_value();
    const QString folder = save ? options.saveFolder->toLocalFile() : QString();
    QPointer<CaptureRoad> self(this);
    (void)QtConcurrent::run([self, doc, image, kind, options, hidden, check, flat, save, folder] {
        QImage picture = image;
        if (flat) {
            if (auto flattened = Renderer::flatten(image, doc, std::nullopt, false)) picture = *flattened;
        }
        std::optional<QString> savedName;
        // Takes the same picture that later goes to the clipboard. The function needs no object,
        // so the copy is written even when the road has been destroyed meanwhile.
        if (save) savedName = writeCopy(picture, doc, folder, options.saveFormat);
        QMetaObject::invokeMethod(qApp, [self, doc, image, picture, kind, options, hidden, check, save, folder,
                                         savedName] {
            if (!self) return;
            // An empty name alone doesn't tell a failed copy from one not asked for, so save is
            // tested too. After a failure the road still goes on to finished(), as the capture
            // itself is in the library.
            if (save && !savedName) self->copyFailed(folder);
            self->finished(doc, image, picture, kind, options, hidden, check, savedName);
        });
    });
}

// Takes both pictures: the finished one goes to the clipboard and the thumbnail, while the summary
// gives the size of the captured one, before border or shadow are drawn.
void CaptureRoad::finished(const CaptureDoc& doc, const QImage& image, const QImage& finished, const QString& kind,
                           const CaptureOptions& options, int hidden, PrivacyCheck check,
                           const std::optional<QString>& savedName) {
    if (options.copy) desktop_.copyPicture(finished);

    const bool unchecked = check == PrivacyCheck::couldNotRun;
    if (options.openEditor) {
        Q_EMIT editorRequested(doc.id);
        if (unchecked)
            desktop_.message(QStringLiteral("Private details not checked: text recognition is unavailable"), kWarning,
                             1.4);
    } else if (settings_.showThumbnail()) {
        // The callback may run after this road is gone, so it holds a guarded pointer and its own
        // copy of the id.
        desktop_.showThumbnail(doc.id, finished, [self = QPointer<CaptureRoad>(this), id = doc.id] {
            if (self) Q_EMIT self->editorRequested(id);
        });
        if (savedName || unchecked) {
            const QString text = savedName ? QStringLiteral("Saved to ") + *savedName +
                                                 (unchecked ? uncheckedNote() : QString())
                                           : QStringLiteral("Private details not checked");
            desktop_.message(text, savedName ? QStringLiteral("folder.fill") : kWarning, 1.4);
        }
    } else {
        desktop_.message(summary(options.copy, kind, image.size(), check, hidden, savedName),
                         QStringLiteral("checkmark.circle.fill"), 1.4);
    }
}

void CaptureRoad::copyFailed(const QString& folder) {
    // The folder's own name, also when the path ends in "/"; the root is "/".
    const QString cleaned = QDir::cleanPath(folder);
    const QString folderName = QFileInfo(cleaned).fileName().isEmpty() ? cleaned : QFileInfo(cleaned).fileName();
    desktop_.message(QStringLiteral("Couldn't save to ") + folderName, kWarning, 1.4);
}

std::optional<QString> CaptureRoad::writeCopy(const QImage& picture, const CaptureDoc& doc, const QString& folder,
                                               const QString& format) {
    const std::optional<QByteArray> data =
        format == QLatin1String("jpg") ? Renderer::jpeg(picture) : Files::encodePng(picture);
    if (!data) return std::nullopt;
    QDir().mkpath(folder);
    // Each candidate is created only when no file has its name, so a file
    // that appears meanwhile is never replaced: the next number is taken.
    for (int number = 1; number < 10000; ++number) {
        const QString name = copyName(doc, format, number);
        QFile file(QDir(folder).filePath(name));
        if (file.exists()) continue;
        // The open fails for a name taken a moment ago as well as for a folder that can't be
        // written. Looking again tells them apart: the first moves on to the next number, the
        // second ends the search.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists()) continue;  // taken between the look and the creation
            return std::nullopt;
        }
        const bool written = file.write(*data) == data->size() && file.flush();
        file.close();
        if (!written || file.error() != QFileDevice::NoError) {
            file.remove();
            return std::nullopt;
        }
        return name;
    }
    return std::nullopt;
}

void CaptureRoad::textGrabbed(const QString& text) {
    if (text.isEmpty()) {
        desktop_.message(QStringLiteral("No text found"), QStringLiteral("text.magnifyingglass"), 1.4);
        return;
    }
    desktop_.copyText(text);
    desktop_.message(QStringLiteral("Text copied (%1 lines)").arg(lineCount(text)),
               QStringLiteral("text.viewfinder"), 1.4);
}

}  // namespace pictova
