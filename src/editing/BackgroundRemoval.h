#pragma once
// Removing the background of an editor's captured picture: its choices, the
// detection of the background colour, and the mask made in the background and
// stored in the library. Owned by its EditorModel, whose named operations make
// every change of the document. Main thread only.

#include "model/CaptureDoc.h"

#include <QObject>
#include <QUuid>

#include <optional>

namespace pictova {

class EditorModel;

class BackgroundRemoval : public QObject {
    Q_OBJECT

public:
    explicit BackgroundRemoval(EditorModel& model);

    // Fills color() from the captured picture's border unless it holds a colour
    // or a detection runs. The result is taken only while no colour has been
    // chosen meanwhile; detecting() ends either way, also when none is found.
    void detectColor();
    // Makes a background mask of the captured picture in the background with
    // the current settings, stores it in the library and points the document at
    // it ("Remove Background").
    void remove();
    // Puts the whole picture back ("Restore Background").
    void restore();
    // The mask the document uses now.
    std::optional<QUuid> mask() const;

    bool busy() const { return busy_; }
    void setBusy(bool on);
    bool subject() const { return subject_; }
    void setSubject(bool on);
    double tolerance() const { return tolerance_; }
    void setTolerance(double tolerance);
    bool connected() const { return connected_; }
    void setConnected(bool on);
    const std::optional<RGBA>& color() const { return color_; }
    void setColor(const std::optional<RGBA>& color);
    // A background colour detection runs.
    bool detecting() const { return detecting_; }

Q_SIGNALS:
    void busyChanged();
    void subjectChanged();
    void toleranceChanged();
    void connectedChanged();
    void colorChanged();
    void detectingChanged();
    // The document has changed (its mask may be another now).
    void documentChanged();

private:
    EditorModel& model_;
    bool busy_ = false;
    bool subject_ = false;
    double tolerance_ = 0.08;
    bool connected_ = true;
    std::optional<RGBA> color_;
    bool detecting_ = false;
};

}  // namespace pictova
