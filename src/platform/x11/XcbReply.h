#pragma once

// Replies and events that xcb hands out are blocks from malloc, which the
// caller frees; a Reply frees its block when it goes.

#include <cstdlib>
#include <memory>

namespace pictova::xcb {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> own(T* reply) {
    return Reply<T>(reply, &std::free);
}

}  // namespace pictova::xcb
