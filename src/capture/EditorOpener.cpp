/*
 * Holds the installed function in a function-local static, built on first use, whatever the order
 * of static initialisation.
 */
#include "capture/EditorOpener.h"

namespace pictova::EditorOpener {

namespace {
Show& installed() {
    static Show show;
    return show;
}
}  // namespace

void install(Show show) { installed() = std::move(show); }

void show(const QUuid& id) {
    if (const Show& f = installed()) f(id);
}

}  // namespace pictova::EditorOpener
