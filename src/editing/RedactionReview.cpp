/*
 * Finds places to redact on the editor's picture and keeps them while the user chooses among them.
 * scan() raises the busy flag, and runScan() hands a snapshot of the picture, crop and covers to a
 * background task, whose filtered result comes back through setFindings(). Two checks guard that
 * return: the review number tells whether the review has ended, the picture key whether the
 * picture has changed. apply() turns the findings into marks and closes the review; end() closes
 * it without marks.
 */
#include "editing/RedactionReview.h"

#include "editing/Background.h"
#include "editing/EditorModel.h"

#include <algorithm>

namespace pictova {

RedactionReview::RedactionReview(EditorModel& model) : QObject(&model), model_(model) {}

QList<QRectF> RedactionReview::coverRects(const CaptureDoc& doc) {
    QList<QRectF> covers;
    for (const Annotation& a : doc.annotations)
        if (a.kind == Annotation::Kind::blur || (a.kind == Annotation::Kind::rect && a.filled))
            covers.append(a.box());
    return covers;
}

// Each cover is tested alone, so a finding hidden half by one cover and half by another is still
// kept.
QList<Redactor::Finding> RedactionReview::reviewable(const QList<Redactor::Finding>& found, const QRectF& canvas,
                                                     const QList<QRectF>& covers) {
    QList<Redactor::Finding> kept;
    for (const Redactor::Finding& f : found) {
        if (!f.rect.intersects(canvas)) continue;
        // The margin lets a cover that falls slightly short count: a finding from x = 100 to 140
        // shrinks to 102 to 138, and a cover from 102 to 138 holds it across.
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

// The signal goes out only for a real change, but the model is notified even when the findings are
// equal.
void RedactionReview::setFindings(const std::optional<QList<Redactor::Finding>>& findings) {
    if (findings_ != findings) {
        findings_ = findings;
        Q_EMIT findingsChanged();
    }
    model_.notify();
}

void RedactionReview::setScanning(bool on) {
    if (scanning_ == on) return;
    scanning_ = on;
    Q_EMIT scanningChanged();
}

void RedactionReview::setSolid(bool on) {
    if (solid_ == on) return;
    solid_ = on;
    Q_EMIT solidChanged();
}

void RedactionReview::scan() {
    if (scanning_) return;
    setScanning(true);
    runScan();
}

void RedactionReview::runScan() {
    // Everything the task needs is copied here on the main thread, because the model may change
    // while the search runs. The key and the review number are taken at the same moment, to be
    // compared when the result arrives.
    const QImage picture = model_.base();
    const QString key = model_.picture().appliedKey();
    const QRectF canvas = model_.canvasRect();
    const QList<QRectF> covers = coverRects(model_.doc());
    const quint64 review = review_;
    Background::run(this, [picture, canvas, covers] { return reviewable(Redactor::find(picture), canvas, covers); },
                    [this, key, review](QList<Redactor::Finding> kept) {
                        // The review this scan was for has ended: nobody is
                        // looking, and nothing may be shown or hidden from it.
                        if (review != review_) return;
                        // The busy flag stays up through the restart, so scan() can't start a
                        // second pass beside it. The new pass takes fresh covers and crop as well.
                        if (model_.picture().appliedKey() != key) {
                            // Found on a picture that has been rebuilt since: these
                            // places no longer show the private data. Scan again.
                            runScan();
                            return;
                        }
                        setFindings(kept);
                        setScanning(false);
                    });
}

void RedactionReview::pictureRebuilt() {
    // Findings of the old picture would hide the wrong places while claiming
    // to hide the right ones; a running scan checks for itself when it ends.
    if (!findings_) return;
    // The old findings go before the new pass starts, so nothing out of place is shown meanwhile.
    // If a pass is already running, scan() returns at once and that pass restarts itself on
    // finding another key.
    setFindings(std::nullopt);
    scan();
}

void RedactionReview::end() {
    // Lowering the flag alone would not stop a late result; the new number makes the callback drop
    // it, while a new scan() may start at once.
    ++review_;
    setScanning(false);
    setFindings(std::nullopt);
}

void RedactionReview::toggleFinding(const QUuid& id) {
    if (!findings_) return;
    // The change is made on a copy, so that setFindings() can see a difference from the stored
    // list and emit its signal.
    QList<Redactor::Finding> findings = *findings_;
    const auto it = std::find_if(findings.begin(), findings.end(),
                                 [&id](const Redactor::Finding& f) { return f.id == id; });
    if (it == findings.end()) return;
    it->include = !it->include;
    setFindings(findings);
}

void RedactionReview::setIncluded(Redactor::Category category, bool include) {
    if (!findings_) return;
    QList<Redactor::Finding> findings = *findings_;
    for (Redactor::Finding& f : findings)
        if (f.category == category) f.include = include;
    setFindings(findings);
}

void RedactionReview::apply() {
    if (!findings_) return;
    const QList<Annotation> marks = Redactor::annotations(*findings_, solid_);
    // With no marks to place, the review stays open and the document is left alone.
    if (marks.isEmpty()) return;

    model_.hideFindings(marks);
    setFindings(std::nullopt);
    const qsizetype n = marks.size();
    model_.tell(QStringLiteral("Redacted %1 item%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s")),
                QStringLiteral("eye.slash.fill"), 1.4);
}

}  // namespace pictova
