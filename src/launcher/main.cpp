// The `pictova` program people start. When Pictova already runs for this
// user and display, it asks that instance to come forward and ends, before
// any of the application's libraries are loaded: it links the C library
// alone. Otherwise it becomes the application, pictova-app beside it, with
// the same arguments, environment and process.
//
// The self-test and the documentation runs never hand over; anything this
// program can't settle on its own (no private folder yet, an unusual display
// name) is left to the application, which asks again as it starts.

#include "platform/InstanceClient.h"

#include <climits>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

using pictova::InstanceClient::Answer;

bool handsOver(char* argv[]) {
    if (std::getenv("PICTOVA_SELFTEST")) return false;
    for (char** a = argv[0] ? argv + 1 : argv; *a; ++a)  // started with no arguments at all: none to look at
        if (!std::strcmp(*a, "--recipes") || !std::strcmp(*a, "--ui")) return false;
    return true;
}

}  // namespace

int main(int, char* argv[]) {
    if (handsOver(argv)) {
        char socket[PATH_MAX];
        if (pictova::InstanceClient::existingSocketPath(socket, sizeof socket)) {
            switch (pictova::InstanceClient::ask(socket)) {
            case Answer::answered:
                return 0;
            case Answer::notAnswering:
                std::fputs(pictova::InstanceClient::kNotAnsweringText, stderr);
                return 1;
            case Answer::none:
                break;
            }
        }
    }

    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0 || self[0] != '/') {
        std::fputs("pictova: can't tell where this program lies, so Pictova can't start\n", stderr);
        return 1;
    }
    self[n] = '\0';
    // Only ever the application beside this program, never one found elsewhere.
    char* slash = std::strrchr(self, '/');
    constexpr char kApp[] = "pictova-app";
    if (size_t(slash + 1 - self) + sizeof kApp > sizeof self) {
        std::fputs("pictova: the path of this program is too long, so Pictova can't start\n", stderr);
        return 1;
    }
    std::memcpy(slash + 1, kApp, sizeof kApp);
    ::execv(self, argv);
    std::fprintf(stderr, "pictova: %s could not be started: %s\n", self, std::strerror(errno));
    return 1;
}
