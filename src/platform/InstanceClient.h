#pragma once
// The asking side of the one-instance socket, in plain C library calls: no Qt
// and nothing of the C++ library that has to be loaded. The application and
// the small `pictova` program that starts it both ask through this code, so
// the two can't disagree on where the socket is or what is said on it.
//
// The exchange: the asking side connects and sends kReopen; the running
// instance shows its library window and answers kDone.

#include <cstddef>

namespace pictova::InstanceClient {

inline constexpr char kReopen[] = "reopen\n";
inline constexpr char kDone[] = "ok\n";
// How long a second start waits in all for the running instance's answer.
inline constexpr int kAnswerWaitMs = 3000;

// What asking the running instance came to: nobody listens (no socket, or
// one left behind by an instance that ended), it answered, or something
// listens but gave no answer in time (stopped, or hung).
enum class Answer { none, answered, notAnswering };

// The line a second start prints when the running instance doesn't answer.
inline constexpr char kNotAnsweringText[] = "pictova: Pictova is running but not answering\n";

// Asks the instance listening at `path` (a file name in bytes) to come
// forward and waits at most timeoutMs in all for its answer. Safe on any
// thread and before anything else of the program is set up.
Answer ask(const char* path, int timeoutMs = kAnswerWaitMs);

// True when a socket at `path` takes connections or has a full queue of
// them; false for no socket or one that nobody listens on.
bool someoneListens(const char* path);

// Where the socket goes when the path in the private folder is too long for
// a socket (a deep runtime or temp folder): the folder "pictova-" and the
// user id right in this folder, which must be a real folder of this user,
// closed to others, as the private folder is.
inline constexpr char kShortParent[] = "/tmp";

// The socket file of this user on this display, from the environment, when
// its folder is already there and fit to use: a real folder of this user,
// closed to others, at "pictova" in $XDG_RUNTIME_DIR (when that folder is
// the user's own and closed to others) or else at "pictova-" and the user id
// in $TMPDIR or /tmp. Writes the path to `out` and answers true; false, with
// nothing decided, for anything it doesn't handle (no such folder yet, a
// display name that isn't plain ASCII, a path too long for a socket even in
// the short folder): the application then looks for itself. When the path
// in the private folder is too long for a socket, the socket is in the short
// folder under kShortParent, where the application listens then.
bool existingSocketPath(char* out, std::size_t size);

}  // namespace pictova::InstanceClient
