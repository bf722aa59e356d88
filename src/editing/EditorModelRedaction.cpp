// Reviewing and hiding private information: the scan of the working picture,
// the review of what it found, and the marks that hide the chosen findings.

#include "editing/EditorModel.h"

#include "editing/Background.h"

#include <algorithm>

namespace pictova {

QList<QRectF> EditorModel::coverRects(const CaptureDoc& doc) {
    QList<QRectF> covers;
    for (const Annotation& a : doc.annotations)
        if (a.kind == Annotation::Kind::blur || (a.kind == Annotation::Kind::rect && a.filled))
            covers.append(a.box());
    return covers;
}

QList<Redactor::Finding> EditorModel::reviewable(const QList<Redactor::Finding>& found, const QRectF& canvas,
                                                 const QList<QRectF>& covers) {
    QList<Redactor::Finding> kept;
    for (const Redactor::Finding& f : found) {
        if (!f.rect.intersects(canvas)) continue;
        const QRectF inner = f.rect.adjusted(2, 2, -2, -2);
        const bool covered = std::any_of(covers.begin(), covers.end(), [&inner](const QRectF& c) {
            // Closed bounds: a cover that reaches exactly 2 pixels in holds it.
            return c.left() <= inner.left() && c.top() <= inner.top() && c.right() >= inner.right() &&
                   c.bottom() >= inner.bottom();
        });
        if (!covered) kept.append(f);
    }
    return kept;
}

void EditorModel::scanForRedaction() {
    if (redactScanning_) return;
    setRedactScanning(true);
    runRedactionScan();
}

void EditorModel::runRedactionScan() {
    const QImage picture = base_;
    const QString key = appliedKey_;
    const QRectF canvas = canvasRect();
    const QList<QRectF> covers = coverRects(doc_);
    const quint64 review = redactReview_;
    Background::run(this, [picture, canvas, covers] { return reviewable(Redactor::find(picture), canvas, covers); },
                    [this, key, review](QList<Redactor::Finding> kept) {
                        // The review this scan was for has ended: nobody is
                        // looking, and nothing may be shown or hidden from it.
                        if (review != redactReview_) return;
                        if (appliedKey_ != key) {
                            // Found on a picture that has been rebuilt since: these
                            // places no longer show the private data. Scan again.
                            runRedactionScan();
                            return;
                        }
                        setRedactFindings(kept);
                        setRedactScanning(false);
                    });
}

void EditorModel::reviewAfterRebuild() {
    // Findings of the old picture would hide the wrong places while claiming
    // to hide the right ones; a running scan checks for itself when it ends.
    if (!redactFindings_) return;
    setRedactFindings(std::nullopt);
    scanForRedaction();
}

void EditorModel::endRedactionReview() {
    ++redactReview_;
    setRedactScanning(false);
    setRedactFindings(std::nullopt);
}

void EditorModel::toggleFinding(const QUuid& id) {
    if (!redactFindings_) return;
    QList<Redactor::Finding> findings = *redactFindings_;
    const auto it = std::find_if(findings.begin(), findings.end(),
                                 [&id](const Redactor::Finding& f) { return f.id == id; });
    if (it == findings.end()) return;
    it->include = !it->include;
    setRedactFindings(findings);
}

void EditorModel::setFindings(Redactor::Category category, bool include) {
    if (!redactFindings_) return;
    QList<Redactor::Finding> findings = *redactFindings_;
    for (Redactor::Finding& f : findings)
        if (f.category == category) f.include = include;
    setRedactFindings(findings);
}

void EditorModel::applyRedaction() {
    if (!redactFindings_) return;
    const QList<Annotation> marks = Redactor::annotations(*redactFindings_, redactSolid_);
    if (marks.isEmpty()) return;

    checkpoint(QStringLiteral("Smart Redact"));
    doc_.annotations += marks;
    changed();
    select(std::nullopt);
    setRedactFindings(std::nullopt);
    const qsizetype n = marks.size();
    tell(QStringLiteral("Redacted %1 item%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s")),
         QStringLiteral("eye.slash.fill"), 1.4);
}

}  // namespace pictova
