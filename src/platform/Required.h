#pragma once
// The check a part makes, as it is built, on the services it cannot work
// without. It holds in every build (release builds included): a part made
// without one stops the program at once, naming the part and the missing
// member, rather than failing quietly the first time the service is needed.

#include <QtGlobal>

namespace pictova {

// Stops the program when `service` (a function, a pointer) is empty.
template <class Service>
void require(const Service& service, const char* part, const char* member) {
    if (!service) qFatal("%s was made without %s, a service it needs", part, member);
}

}  // namespace pictova
