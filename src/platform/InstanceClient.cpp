#include "platform/InstanceClient.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pictova::InstanceClient {

namespace {

long long nowMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int msLeft(long long deadline) {
    const long long left = deadline - nowMs();
    return left <= 0 ? 0 : left >= INT_MAX ? INT_MAX : static_cast<int>(left);
}

// Waits until the descriptor is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, long long deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, msLeft(deadline));
        if (n > 0) return true;
        if (n == 0 || errno != EINTR) return false;
    }
}

// The socket address of `path`; false when it is empty or too long for one.
bool addressOf(const char* path, sockaddr_un& addr) {
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    const std::size_t length = path ? std::strlen(path) : 0;
    if (length == 0 || length >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path, length);
    return true;
}

Answer askOn(int fd, const sockaddr_un& addr, long long deadline) {
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) break;
        if (errno == EINTR) continue;
        // A listener whose queue of connections is full: it takes none, so
        // it is asked again until the wait is over.
        if (errno == EAGAIN) {
            if (msLeft(deadline) == 0) return Answer::notAnswering;
            const timespec pause{0, 20 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
            continue;
        }
        return Answer::none;  // no socket, or nobody behind it
    }
    const char* line = kReopen;
    std::size_t left = sizeof kReopen - 1;
    while (left > 0) {
        if (!waitFor(fd, POLLOUT, deadline)) return Answer::notAnswering;
        const ssize_t n = ::send(fd, line, left, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return Answer::notAnswering;
        line += n;
        left -= static_cast<std::size_t>(n);
    }
    // Its answer means the request has been handled.
    constexpr std::size_t wanted = sizeof kDone - 1;
    char got[16];
    std::size_t have = 0;
    while (have < wanted) {
        if (!waitFor(fd, POLLIN, deadline)) return Answer::notAnswering;
        const ssize_t n = ::recv(fd, got + have, sizeof got - have, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return Answer::notAnswering;  // closed without a word
        have += static_cast<std::size_t>(n);
    }
    return std::memcmp(got, kDone, wanted) == 0 ? Answer::answered : Answer::notAnswering;
}

bool plainAscii(const char* text) {
    for (const char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) >= 0x80 || static_cast<unsigned char>(*c) < 0x20) return false;
    return true;
}

// A real folder (not a link) of this user that others can't enter.
bool privateFolder(const char* path) {
    struct stat st{};
    return ::lstat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// An absolute path without "." or ".." among its parts, so that it names
// the same file however it is read.
bool plainAbsolute(const char* path) {
    if (path[0] != '/' || !plainAscii(path)) return false;
    for (const char* part = path; *part;) {
        while (*part == '/') ++part;
        const char* end = part;
        while (*end && *end != '/') ++end;
        const std::size_t length = static_cast<std::size_t>(end - part);
        if ((length == 1 && part[0] == '.') || (length == 2 && part[0] == '.' && part[1] == '.')) return false;
        part = end;
    }
    return true;
}

// Appends to out[0..size): false when it doesn't fit.
bool append(char* out, std::size_t size, std::size_t& used, const char* text) {
    const std::size_t length = std::strlen(text);
    if (used + length >= size) return false;
    std::memcpy(out + used, text, length + 1);
    used += length;
    return true;
}

// The private folder, as the application makes it, into `out`; false when
// it isn't there yet or isn't fit to use.
bool existingFolder(char* out, std::size_t size, std::size_t& used) {
    used = 0;
    out[0] = '\0';
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && runtime[0] == '/') {
        if (!plainAbsolute(runtime)) return false;
        if (privateFolder(runtime)) {
            // Where the runtime folder is usable, the application's folder is
            // in it (or, when that can't be made, it looks for itself).
            return append(out, size, used, runtime) && append(out, size, used, "/pictova") && privateFolder(out);
        }
    }
    const char* temp = std::getenv("TMPDIR");
    if (!temp || !*temp) temp = "/tmp";
    if (!plainAbsolute(temp)) return false;
    char user[32];
    std::snprintf(user, sizeof user, "/pictova-%u", static_cast<unsigned>(::geteuid()));
    if (!append(out, size, used, temp)) return false;
    while (used > 1 && out[used - 1] == '/') out[--used] = '\0';  // "/tmp/" is "/tmp"
    if (used == 1) used = 0;                                       // and "/" adds no "/" of its own
    return append(out, size, used, user) && privateFolder(out);
}

}  // namespace

Answer ask(const char* path, int timeoutMs) {
    sockaddr_un addr;
    if (!addressOf(path, addr)) return Answer::none;
    const long long deadline = nowMs() + (timeoutMs > 0 ? timeoutMs : 0);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Answer::none;
    const Answer answer = askOn(fd, addr, deadline);
    ::close(fd);
    return answer;
}

bool someoneListens(const char* path) {
    sockaddr_un addr;
    if (!addressOf(path, addr)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int rc;
    do rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    while (rc != 0 && errno == EINTR);
    const bool listens = rc == 0 || errno == EAGAIN;
    ::close(fd);
    return listens;
}

namespace {

// Appends "/instance-" and the display with every character other than
// letters, digits, ".", "-" and "_" as "_"; false when it doesn't fit.
bool appendSocketName(char* out, std::size_t size, std::size_t& used, const char* display) {
    if (!append(out, size, used, "/instance-")) return false;
    for (const char* c = display; *c; ++c) {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                           *c == '.' || *c == '-' || *c == '_';
        const char one[2] = {plain ? *c : '_', '\0'};
        if (!append(out, size, used, one)) return false;
    }
    return true;
}

bool fitsSocket(std::size_t length) { return length < sizeof(sockaddr_un::sun_path); }

}  // namespace

bool existingSocketPath(char* out, std::size_t size) {
    if (!out || size == 0) return false;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) display = std::getenv("WAYLAND_DISPLAY");
    if (!display) display = "";
    std::size_t used = 0;
    if (plainAscii(display) && existingFolder(out, size, used) && appendSocketName(out, size, used, display)) {
        if (fitsSocket(used)) return true;
        // Too long for a socket: the short folder, when it is fit to use.
        char user[32];
        std::snprintf(user, sizeof user, "/pictova-%u", static_cast<unsigned>(::geteuid()));
        used = 0;
        out[0] = '\0';
        if (append(out, size, used, kShortParent) && append(out, size, used, user) && privateFolder(out) &&
            appendSocketName(out, size, used, display) && fitsSocket(used))
            return true;
    }
    out[0] = '\0';
    return false;
}

}  // namespace pictova::InstanceClient
