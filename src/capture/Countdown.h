#pragma once
// The countdown of a delayed capture: one message a second, then the capture.

#include <QString>

#include <functional>

namespace pictova::Countdown {

// Shows a transient message (text, symbol, seconds on screen).
using Message = std::function<void(const QString& text, const QString& symbol, double seconds)>;

// Shows "Capturing in n…", "Capturing in n-1…" … "Capturing in 1…", one
// every `tickMs`, and calls `then` one tick after the last message. Values of
// `seconds` below 1 call `then` at once. Cannot be cancelled.
void run(int seconds, std::function<void()> then, Message message, int tickMs = 1000);

}  // namespace pictova::Countdown
