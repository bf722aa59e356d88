#include "platform/Memory.h"

#include <cstdlib>  // defines __GLIBC__ with the GNU C library
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace pictova::Memory {

void trim() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace pictova::Memory
