#pragma once
// Giving the memory that the process's heaps hold free back to the system
// (glibc's malloc).

namespace pictova::Memory {

// Gives the free pages of every heap back to the system. Pictures of a few
// megabytes live in malloc's heaps, and the holes they leave are otherwise
// kept; call it when a burst of work on pictures has ended. Takes a few
// milliseconds; safe on any thread.
void trim();

// Keeps the threads to a few shared heaps instead of one per thread (glibc
// makes up to eight per core): memory that a pool thread frees then lands
// where other threads reuse it, rather than staying with a thread that may
// never run again. Call first thing in main(), before any thread starts.
void shareHeaps();

}  // namespace pictova::Memory
