/*
 * Makes a mask for the captured picture, by subject or by background colour, and points the
 * document at it. The picture work runs in the thread pool on copies, and the results come back to
 * the main thread, where the members change and the signals are sent. Two flags, one for detection
 * and one for removal, keep a second run of the same kind from starting while the first is under
 * way.
 */
#include "editing/BackgroundRemoval.h"

#include "editing/Background.h"
#include "editing/EditorModel.h"
#include "core/Library.h"
#include "model/Masker.h"

#include <QSaveFile>

namespace pictova {

namespace {

const QString kNoMaskSymbol = QStringLiteral("person.crop.rectangle.badge.xmark");

// Writes the mask as a grey PNG in one piece: a failed write leaves no file.
bool writeMask(const QImage& mask, const QString& path) {
    // QSaveFile writes to a temporary file and puts it at the path only on commit(), so a failure
    // leaves what was there before.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!mask.convertToFormat(QImage::Format_Grayscale8).save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Assigns and announces when the value really changes.
template <class T, class Signal>
void assign(BackgroundRemoval* removal, T& field, const T& value, Signal signal) {
    // Stopping at an equal value also ends the loop when a handler of the signal calls the same
    // setter again.
    if (field == value) return;
    field = value;
    Q_EMIT(removal->*signal)();
}

}  // namespace

BackgroundRemoval::BackgroundRemoval(EditorModel& model) : QObject(&model), model_(model) {
    // Connects signal to signal, so each docChanged of the model is passed on as documentChanged.
    connect(&model, &EditorModel::docChanged, this, &BackgroundRemoval::documentChanged);
}

void BackgroundRemoval::setBusy(bool on) { assign(this, busy_, on, &BackgroundRemoval::busyChanged); }
void BackgroundRemoval::setSubject(bool on) { assign(this, subject_, on, &BackgroundRemoval::subjectChanged); }
void BackgroundRemoval::setTolerance(double tolerance) {
    assign(this, tolerance_, tolerance, &BackgroundRemoval::toleranceChanged);
}
void BackgroundRemoval::setConnected(bool on) { assign(this, connected_, on, &BackgroundRemoval::connectedChanged); }
void BackgroundRemoval::setColor(const std::optional<RGBA>& color) {
    assign(this, color_, color, &BackgroundRemoval::colorChanged);
}

std::optional<QUuid> BackgroundRemoval::mask() const { return model_.doc().maskID; }

void BackgroundRemoval::restore() { model_.restoreBackground(); }

void BackgroundRemoval::detectColor() {
    if (color_ || detecting_) return;
    detecting_ = true;
    Q_EMIT detectingChanged();
    // QImage shares its pixels until one side writes, so this copy is cheap and gives the worker
    // its own handle.
    const QImage picture = model_.picture().original();
    Background::run(this, [picture] { return Masker::edgeColor(picture); },
                    [this](std::optional<RGBA> color) {
                        // A colour the user chose while this ran stays.
                        if (!color_) setColor(color);
                        // Comes after the colour is set, so listeners of detectingChanged already
                        // see the final colour.
                        detecting_ = false;
                        Q_EMIT detectingChanged();
                    });
}

void BackgroundRemoval::remove() {
    if (busy_) return;
    setBusy(true);

    // The mask belongs to the captured picture, which never changes while the
    // model lives, so it stays right whatever happens to the document meanwhile.
    const QImage picture = model_.picture().original();
    // The settings are copied here on the main thread; the worker must not read the members, which
    // the user may change while it runs.
    const bool subject = subject_;
    const double tolerance = tolerance_;
    const bool connected = connected_;
    // White stands in when no colour was chosen or detected.
    const RGBA color = color_.value_or(RGBA(1, 1, 1, 1));
    const QUuid docId = model_.doc().id;
    Background::run(
        this,
        [=]() -> std::optional<QImage> {
            if (subject) return Masker::subjectMask(picture);
            return Masker::colorMask(picture, RGBA(color.r, color.g, color.b, 1), tolerance, connected);
        },
        [this, subject, docId](std::optional<QImage> mask) {
            // Cleared before the result is looked at, so both ways out leave the object ready for
            // another run.
            setBusy(false);
            if (mask) {
                const QUuid maskId = QUuid::createUuid();
                Library& library = model_.library();
                // The document is pointed at the mask only once its file is written, so it never
                // refers to one that failed to save.
                if (writeMask(*mask, library.maskURL(docId, maskId))) {
                    library.cacheMask(maskId, *mask);
                    model_.useMask(maskId);
                    return;
                }
            }
            model_.tell(subject ? QStringLiteral("No subject found. Try Background color.")
                                : QStringLiteral("Nothing matched that color."),
                        kNoMaskSymbol, 2);
        });
}

}  // namespace pictova
