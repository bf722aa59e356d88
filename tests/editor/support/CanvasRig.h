/*
 * Builds a live canvas over a model and feeds it synthetic Qt events, so a test can act on the
 * picture and then read the resulting marks. The constructor passes through open, which a test may
 * call again to swap the document within the same fixture. Pointer helpers all end in mouse, which
 * maps picture coordinates through the canvas's current view, so a changed magnification needs no
 * change in the test. The compound gestures, drag, click and key, also call endEvent after their
 * steps, while bare press, move and release leave that to the caller.
 */
#pragma once
// A canvas on an editing model of its own (temporary library and settings),
// shown off screen, with mouse and key helpers that speak picture pixels.

#include "editing/support/ModelFixture.h"
#include "editor/canvas/CanvasView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <memory>

namespace pictova::testing {

struct CanvasRig {
    ModelFixture fixture;
    std::unique_ptr<ProtocolModel> model;
    std::unique_ptr<CanvasView> canvas;

    explicit CanvasRig(const QImage& picture = solid(400, 300), const QList<Annotation>& marks = {},
                       double magnification = 1) {
        open(docFor(picture, marks), picture, magnification);
    }

    void open(const CaptureDoc& doc, const QImage& picture, double magnification = 1) {
        // The old canvas was built on a reference to the old model, so it must go before the next
        // line replaces that model.
        canvas.reset();
        model = fixture.model(doc, picture);
        canvas = std::make_unique<CanvasView>(*model);
        canvas->setMagnification(magnification);
        canvas->show();
    }

    QPointF view(QPointF picture) const { return canvas->toView(picture); }

    void mouse(QEvent::Type type, QPointF picture, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const QPointF v = view(picture);
        QMouseEvent event(type, v, canvas->mapToGlobal(v), button, buttons, mods);
        QApplication::sendEvent(canvas.get(), &event);
    }
    void press(QPointF p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
    }
    void doublePress(QPointF p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, mods);
    }
    void move(QPointF p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // A move names no button as its cause but reports the left one as held, which is what
        // makes it a drag and not a hover.
        mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, mods);
    }
    void release(QPointF p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
    }
    // A press, drags in four steps and a release, each a user event of its own.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        press(from, mods);
        endEvent();
        for (int i = 1; i <= 4; ++i) {
            // From x = 0 to x = 100 the moves land on 25, 50, 75 and 100, so the last one is
            // already at the release point.
            move(from + (to - from) * (i / 4.0), mods);
            endEvent();
        }
        release(to, mods);
        endEvent();
    }
    void click(QPointF p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        press(p, mods);
        endEvent();
        release(p, mods);
        endEvent();
    }
    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(canvas.get(), Qt::Key(key), mods);
        endEvent();
    }

    const QList<Annotation>& marks() const { return model->doc().annotations; }
};

}  // namespace pictova::testing
