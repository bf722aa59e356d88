#pragma once
// The assistant as the layers below it reach it: through AssistantServices,
// which the shell hands to the parts that use it.

#include "assistant/AIEngine.h"

namespace pictova::Assistant {

// The model jobs of the engine with the rule-based request parser and
// description as fallbacks.
AssistantServices services(const AIEngine& engine);

}  // namespace pictova::Assistant
