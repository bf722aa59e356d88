#pragma once
// Giving the memory that the process's heaps hold free back to the system
// (glibc's malloc).

namespace pictova::Memory {

// Gives the free pages of every heap back to the system. Pictures of a few
// megabytes live in malloc's heaps, and the holes they leave are otherwise
// kept; call it when a burst of work on pictures has ended. Takes a few
// milliseconds; safe on any thread.
void trim();

// Sets up the heaps for a program that makes and drops many large pictures:
// the threads share a few heaps instead of one each (glibc makes up to eight
// per core), so that memory a pool thread frees is reused rather than staying
// with a thread that may never run again; and every block of a megabyte or
// more (a picture) is mapped on its own and given back to the system as soon
// as it is freed, instead of landing in a heap where the small blocks made
// meanwhile keep its pages. Call first thing in main(), before any thread
// starts.
void setUpHeaps();

// The size from which blocks are mapped on their own.
constexpr int kOwnMappingBytes = 1 << 20;

}  // namespace pictova::Memory
