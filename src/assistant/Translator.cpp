/*
 * Gives a null pointer, which callers must test for before translating.
 */
#include "assistant/Translator.h"

namespace pictova {

std::shared_ptr<Translator> Translator::system() { return nullptr; }

}  // namespace pictova
