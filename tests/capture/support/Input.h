/*
 * Builds events on the stack and delivers them with sendEvent, which returns after the widget has
 * handled them, so a test can check the outcome on the next line. The mouse helpers all end in
 * mouse(), and drag and click chain them in the order a real pointer would.
 */
#pragma once
// Mouse and key events sent straight to a widget, at exact (also
// fractional) positions.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace pictova::Input {

// `button` is the one that caused the event, `buttons` those held afterwards: a move has no cause,
// and a release no longer lists its button. The local position stays fractional; the global one is
// rounded.
inline void mouse(QWidget* w, QEvent::Type type, const QPointF& pos, Qt::MouseButton button,
                  Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {}) {
    QMouseEvent e(type, pos, QPointF(w->mapToGlobal(pos.toPoint())), button, buttons, mods);
    QCoreApplication::sendEvent(w, &e);
}
inline void move(QWidget* w, const QPointF& pos, Qt::KeyboardModifiers mods = {}) {
    mouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton, mods);
}
inline void press(QWidget* w, const QPointF& pos, Qt::MouseButton b = Qt::LeftButton) {
    mouse(w, QEvent::MouseButtonPress, pos, b, b);
}
inline void release(QWidget* w, const QPointF& pos, Qt::MouseButton b = Qt::LeftButton) {
    mouse(w, QEvent::MouseButtonRelease, pos, b, Qt::NoButton);
}
// Press at `from`, drag to `to` (Shift held when asked), release there.
inline void drag(QWidget* w, const QPointF& from, const QPointF& to, Qt::KeyboardModifiers mods = {}) {
    move(w, from);
    press(w, from);
    // A halfway stop gives the widget two moves with the button held. The modifiers are absent
    // from the press and apply from here to the release.
    mouse(w, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, mods);
    mouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, mods);
    mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
}
inline void click(QWidget* w, const QPointF& pos) {
    move(w, pos);
    press(w, pos);
    release(w, pos);
}
// Sends the press alone, with no text and no release.
inline void key(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

}  // namespace pictova::Input
