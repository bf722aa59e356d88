#pragma once
// Wiring of the assistant into the layers below it, which reach it only
// through AssistantServices.

#include "assistant/AIEngine.h"

namespace pictova::Assistant {

// The model jobs of the engine with the rule-based request parser and
// description as fallbacks.
AssistantServices services(const AIEngine& engine);

// Installs services(AIEngine::shared()); called once at start-up on the main thread.
void install();

}  // namespace pictova::Assistant
