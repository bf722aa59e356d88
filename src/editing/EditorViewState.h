#pragma once
// What an editor shows of its capture besides the document: the zoom of the
// canvas and the direction and edge the cut-out tool cuts with. None of it is
// saved with the document or makes an undo step. Owned by its EditorModel.
// Main thread only.

#include "model/CaptureDoc.h"

#include <QObject>

namespace pictova {

class EditorViewState : public QObject {
    Q_OBJECT

public:
    explicit EditorViewState(QObject* parent = nullptr);

    // Each setter announces a value that really changes, and only then.
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    // Whether the cut-out tool removes columns (true) or rows.
    bool cutVertical() const { return cutVertical_; }
    void setCutVertical(bool on);
    Cut::Edge cutEdge() const { return cutEdge_; }
    void setCutEdge(Cut::Edge edge);

Q_SIGNALS:
    void zoomChanged();
    void cutVerticalChanged();
    void cutEdgeChanged();

private:
    double zoom_ = 1;
    bool cutVertical_ = false;
    Cut::Edge cutEdge_ = Cut::Edge::zigzag;
};

}  // namespace pictova
