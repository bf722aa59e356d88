// Simplify (flat blocks and word bars as marks) and background removal (a
// grey mask of the captured picture, stored in the library).

#include "editing/EditorModel.h"

#include "editing/Background.h"
#include "editing/Library.h"
#include "model/Masker.h"
#include "model/Simplifier.h"

#include <QSaveFile>

#include <algorithm>

namespace pictova {

namespace {

bool isSimplifyMark(const Annotation& a) { return a.tag == Simplifier::tag(); }

const QString kNoMaskSymbol = QStringLiteral("person.crop.rectangle.badge.xmark");

// Writes the mask as a grey PNG in one piece: a failed write leaves no file.
bool writeMask(const QImage& mask, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!mask.convertToFormat(QImage::Format_Grayscale8).save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace

void EditorModel::simplify() {
    if (simplifyBusy_) return;
    setSimplifyBusy(true);
    runSimplify(simplifyWhole_, simplifyMatchText_);
}

void EditorModel::runSimplify(bool whole, bool matchText) {
    const QImage picture = base_;
    const QString key = appliedKey_;
    const Simplifier::Options options{whole, matchText};
    Background::run(this, [picture, options] { return Simplifier::simplify(picture, options); },
                    [this, key, whole, matchText](QList<Annotation> marks) {
                        if (appliedKey_ != key) {
                            // Drawn for a picture that has been rebuilt since.
                            runSimplify(whole, matchText);
                            return;
                        }
                        setSimplifyBusy(false);
                        if (marks.isEmpty()) {
                            tell(QStringLiteral("Nothing to simplify here"),
                                 QStringLiteral("square.on.square.dashed"), 1.4);
                            return;
                        }
                        checkpoint(QStringLiteral("Simplify"));
                        doc_.annotations.removeIf(isSimplifyMark);
                        doc_.annotations += marks;
                        changed();
                        select(std::nullopt);
                    });
}

bool EditorModel::hasSimplifyMarks() const {
    return std::any_of(doc_.annotations.begin(), doc_.annotations.end(), isSimplifyMark);
}

void EditorModel::removeSimplify() {
    checkpoint(QStringLiteral("Remove Simplify"));
    doc_.annotations.removeIf(isSimplifyMark);
    changed();
}

void EditorModel::detectBackgroundColor() {
    if (bgColor_ || bgDetecting_) return;
    bgDetecting_ = true;
    Q_EMIT bgDetectingChanged();
    const QImage picture = original_;
    Background::run(this, [picture] { return Masker::edgeColor(picture); },
                    [this](std::optional<RGBA> color) {
                        // A colour the user chose while this ran stays.
                        if (!bgColor_) setBgColor(color);
                        bgDetecting_ = false;
                        Q_EMIT bgDetectingChanged();
                    });
}

void EditorModel::removeBackground() {
    if (bgBusy_) return;
    setBgBusy(true);

    // The mask belongs to the captured picture, which never changes while the
    // model lives, so it stays right whatever happens to the document meanwhile.
    const QImage picture = original_;
    const bool subject = bgSubject_;
    const double tolerance = bgTolerance_;
    const bool connected = bgConnected_;
    const RGBA color = bgColor_.value_or(RGBA(1, 1, 1, 1));
    const QUuid docId = doc_.id;
    Background::run(
        this,
        [=]() -> std::optional<QImage> {
            if (subject) return Masker::subjectMask(picture);
            return Masker::colorMask(picture, RGBA(color.r, color.g, color.b, 1), tolerance, connected);
        },
        [this, subject, docId](std::optional<QImage> mask) {
            setBgBusy(false);
            if (mask) {
                const QUuid maskId = QUuid::createUuid();
                if (writeMask(*mask, library_->maskURL(docId, maskId))) {
                    library_->cacheMask(maskId, *mask);
                    checkpoint(QStringLiteral("Remove Background"));
                    doc_.maskID = maskId;
                    changed();
                    return;
                }
            }
            tell(subject ? QStringLiteral("No subject found. Try Background color.")
                         : QStringLiteral("Nothing matched that color."),
                 kNoMaskSymbol, 2);
        });
}

}  // namespace pictova
