#pragma once
// How the process's heap gives memory back to the system (glibc's malloc).

namespace pictova::Memory {

// Makes every block of a megabyte or more (pictures and their copies) a
// mapping of its own, handed back to the system when it is freed. By default
// malloc raises that limit each time such a block is freed, up to 32 MB, and
// from then on keeps pictures in its heaps, where the holes they leave are
// seldom given back: the process grows with every picture it handles. Call
// once, at launch.
void keepPicturesOutOfTheHeap();

// Gives the free pages of every heap back to the system.
void trim();

}  // namespace pictova::Memory
