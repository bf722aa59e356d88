#include "platform/Memory.h"

#include <cstdlib>  // defines __GLIBC__ with the GNU C library
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#endif

namespace pictova::Memory {

void trim() {
    // Under AddressSanitizer its own allocator serves every malloc and keeps
    // freed blocks back on purpose; glibc's heap is never set up, and
    // malloc_trim would set it up lazily, which two threads at once cannot do.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    malloc_trim(0);
#endif
}

void setUpHeaps() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    mallopt(M_ARENA_MAX, 4);
    // A fixed threshold also stops malloc from raising it after each large
    // block freed, which would put the next pictures in the heaps.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
#endif
}

}  // namespace pictova::Memory
