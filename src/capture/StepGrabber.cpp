/*
 * Works through queued grabs: next() hides the program's windows over the first job's area, and
 * take() grabs it, restores them and hands over the picture. Only when something was hidden does
 * the settle time pass in between.
 */
#include "capture/StepGrabber.h"

#include "platform/DisplayServer.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace pictova {

StepGrabber::StepGrabber(DisplayServer& server, int settleMs, QObject* parent)
    : QObject(parent), server_(server), settleMs_(settleMs) {}

void StepGrabber::grab(const Screen& display, const QRect& pixels, std::function<void(const QImage&)> done) {
    queue_.append({display, pixels, std::move(done)});
    if (!running_) next();
}

void StepGrabber::next() {
    if (queue_.isEmpty()) {
        running_ = false;
        return;
    }
    running_ = true;
    const Job& job = queue_.first();
    const double scale = job.display.scale > 0 ? job.display.scale : 1;
    // Pixels become global points: at scale 1.5, pixel 300 lies 200 points from the display's left
    // edge.
    const QRectF global(job.display.frame.topLeft() + QPointF(job.pixels.topLeft()) / scale,
                        QSizeF(job.pixels.size()) / scale);
    if (hidden_.hide(global) == 0) {
        take();
        return;
    }
    server_.sync();
    QTimer::singleShot(settleMs_, this, &StepGrabber::take);
}

void StepGrabber::take() {
    Job job = queue_.takeFirst();
    QImage picture = server_.grabArea(job.pixels.translated(job.display.nativeRect.topLeft()), false);
    if (!picture.isNull() && picture.format() != QImage::Format_RGBA8888_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    hidden_.restore();
    if (job.done) job.done(picture);
    // Queued, so running_ is still true if done asks for another grab, which then just joins the
    // queue.
    QMetaObject::invokeMethod(this, &StepGrabber::next, Qt::QueuedConnection);
}

}  // namespace pictova
