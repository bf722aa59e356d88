#pragma once
// Reviewing private information on an editor's working picture: the scan in
// the background, the findings the user includes or leaves out, and hiding
// the included ones. Owned by its EditorModel, whose named operations make
// every change of the document. Main thread only.

#include "model/CaptureDoc.h"
#include "model/Redactor.h"

#include <QList>
#include <QObject>

#include <optional>

namespace pictova {

class EditorModel;

class RedactionReview : public QObject {
    Q_OBJECT

public:
    explicit RedactionReview(EditorModel& model);

    // Searches the working picture in the background and opens the review with
    // what is neither covered nor outside the crop. A review whose picture is
    // rebuilt is scanned again, so its findings always lie on the current picture.
    void scan();
    void toggleFinding(const QUuid& id);
    void setIncluded(Redactor::Category category, bool include);
    // Hides every included finding (one undo step "Smart Redact") and ends the review.
    void apply();
    // Ends the review without hiding anything: the findings go, a running scan
    // stops counting (its result is dropped when it arrives), and the next
    // scan() starts afresh. Redraws.
    void end();
    // After the working picture has been rebuilt: an open review is scanned again.
    void pictureRebuilt();

    // The rectangles that hide what lies under them: blur marks and filled boxes.
    static QList<QRectF> coverRects(const CaptureDoc& doc);
    // The findings, in order, that meet `canvas` and that no cover holds once
    // shrunk by 2 pixels on every side.
    static QList<Redactor::Finding> reviewable(const QList<Redactor::Finding>& found, const QRectF& canvas,
                                               const QList<QRectF>& covers);

    const std::optional<QList<Redactor::Finding>>& findings() const { return findings_; }
    // Also redraws.
    void setFindings(const std::optional<QList<Redactor::Finding>>& findings);
    bool scanning() const { return scanning_; }
    void setScanning(bool on);
    bool solid() const { return solid_; }
    void setSolid(bool on);

Q_SIGNALS:
    void findingsChanged();
    void scanningChanged();
    void solidChanged();

private:
    // The background pass; it starts again on the new picture when the working
    // picture is rebuilt before it ends.
    void runScan();

    EditorModel& model_;
    std::optional<QList<Redactor::Finding>> findings_;
    bool scanning_ = false;
    bool solid_ = false;
    // Counts reviews; a scan hands back its findings only to the review it was
    // started for.
    quint64 review_ = 0;
};

}  // namespace pictova
