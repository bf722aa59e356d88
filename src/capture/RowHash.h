#pragma once
// The cell hashes of the stitcher's row signatures, eight rows at a time on
// processors with 64-bit vector multiplication: the same 64-bit FNV-1a
// values as one row at a time, of every pixel word from a cell's start to
// its end.

#include <QtGlobal>

#include <cstdint>

namespace pictova::rowhash {

// Whether hash8() can run on this processor.
bool available();

// For rows row0, row0 + bpl, ... row0 + 7 * bpl and each of `cells` cells
// (pixel columns starts[c] up to ends[c]): out[c * 8 + i] is the hash of
// cell c in row i.
void hash8(const uchar* row0, qsizetype bpl, const int* starts, const int* ends, int cells, std::uint64_t* out);

}  // namespace pictova::rowhash
