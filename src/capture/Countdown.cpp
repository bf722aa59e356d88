/*
 * Each step runs on the event loop: it shows a message, lowers the shared counter and queues the
 * next step in a timer whose lambda keeps the state alive between steps.
 */
#include "capture/Countdown.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

namespace pictova::Countdown {

namespace {

struct State {
    int counter;
    std::function<void()> then;
    Message message;
    int tickMs;
};

void tick(const std::shared_ptr<State>& state) {
    if (state->counter < 1) {
        if (state->then) state->then();
        return;
    }
    if (state->message)
        state->message(QStringLiteral("Capturing in %1…").arg(state->counter), QStringLiteral("timer"), 0.9);
    // Lowered after the message: 3 shows 3, 2 and 1, then the fourth step calls `then`.
    --state->counter;
    QTimer::singleShot(state->tickMs, QCoreApplication::instance(), [state] { tick(state); });
}

}  // namespace

void run(int seconds, std::function<void()> then, Message message, int tickMs) {
    tick(std::make_shared<State>(State{seconds, std::move(then), std::move(message), std::max(0, tickMs)}));
}

}  // namespace pictova::Countdown
