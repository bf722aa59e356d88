#include "platform/Memory.h"

#include <cstdlib>  // defines __GLIBC__ with the GNU C library
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace pictova::Memory {

void keepPicturesOutOfTheHeap() {
#ifdef __GLIBC__
    // Setting the limits also stops malloc moving them. The free space at the
    // top of a heap is handed back from twice that size, as malloc would do by
    // itself; a picture freed before this call may have raised it far higher.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 2 << 20);
#endif
}

void trim() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace pictova::Memory
