/*
 * Passes each new view setting through one helper that compares, stores and then emits, in that
 * order. A slot that reads the getter already sees the new value, and one that sets the same value
 * again ends there without another signal.
 */
#include "editing/EditorViewState.h"

namespace pictova {

namespace {
// Assigns and announces when the value really changes.
template <class T, class Signal>
void assign(EditorViewState* state, T& field, const T& value, Signal signal) {
    if (field == value) return;
    field = value;
    Q_EMIT(state->*signal)();
}
}  // namespace

EditorViewState::EditorViewState(QObject* parent) : QObject(parent) {}

void EditorViewState::setZoom(double zoom) { assign(this, zoom_, zoom, &EditorViewState::zoomChanged); }
void EditorViewState::setCutVertical(bool on) {
    assign(this, cutVertical_, on, &EditorViewState::cutVerticalChanged);
}
void EditorViewState::setCutEdge(Cut::Edge edge) { assign(this, cutEdge_, edge, &EditorViewState::cutEdgeChanged); }

}  // namespace pictova
