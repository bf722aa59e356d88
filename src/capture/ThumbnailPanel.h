#pragma once
// The floating preview shown in the bottom right corner of the screen under
// the mouse after a capture was stored: it slides in, stays six seconds
// unless the mouse rests on it, and slides out. A click opens the capture in
// the editor; its buttons close it, copy the finished picture or open the
// editor; a drag carries the finished picture as a PNG file. One preview at
// a time: a newer one replaces the older at once. Main thread only.

#include "capture/ThumbView.h"

#include <QEasingCurve>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>

class QAbstractAnimation;
class QWidget;

namespace pictova {

class Library;

class ThumbnailPanel : public QObject {
    Q_OBJECT

public:
    // What the preview takes from the rest of the application. The library
    // and screen, left empty, are the shared library and the screen under
    // the mouse.
    struct Services {
        Library* library = nullptr;
        // The visible frame (global, top-left origin) of the screen to show on.
        std::function<QRectF()> visibleFrame;
        int hideMs = 6000;       // the automatic close
        int copyCloseMs = 800;   // from Copy to the slide-out
        int slideInMs = 250;
        int slideOutMs = 220;
    };

    // Shows the preview of a stored capture, replacing the one on screen;
    // the new preview, whose editorRequested the caller connects.
    static ThumbnailPanel* show(const QUuid& id, const QImage& image, Services services);
    // The preview on screen, or null.
    static ThumbnailPanel* current();

    ~ThumbnailPanel() override;

    // Closes the preview, sliding it out or at once. It is deleted once its
    // window is gone.
    void close(bool animated);
    // Copies the finished picture, says "Copied" when it reached the
    // clipboard, and closes shortly after.
    void copy();
    // (Re)starts the automatic close.
    void scheduleHide();

    const QUuid& id() const { return id_; }
    ThumbState& state() { return state_; }
    QWidget* panel() const { return panel_.get(); }
    ThumbView* view() const { return view_; }
    bool hideScheduled() const { return hideWork_.isActive(); }
    // Where the panel rests once it has slid in (global, top-left origin).
    QPointF restingPlace() const { return rest_; }

    // Puts a picture on the clipboard; true only when the clipboard then
    // holds it.
    static bool copyToClipboard(const QImage& picture);
    // The ease-out curve of the slide-in.
    static QEasingCurve easeOut();

Q_SIGNALS:
    // A click on the picture or the Edit button: the capture is to open in
    // an editor. The preview has begun to close by then.
    void editorRequested(const QUuid& id);

private:
    ThumbnailPanel(const QUuid& id, const QImage& image, Services services);
    Library& library() const;
    void orderOut();

    QUuid id_;
    Services s_;
    ThumbState state_;
    std::unique_ptr<QWidget> panel_;
    ThumbView* view_ = nullptr;
    QTimer hideWork_;
    QPointF rest_;
    QPointer<QAbstractAnimation> animation_;
    bool closing_ = false;
};

}  // namespace pictova
