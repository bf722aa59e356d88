#include "capture/RowHash.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PICTOVA_ROWHASH_X86 1
#endif

#include <algorithm>
#include <cstring>

namespace pictova::rowhash {

namespace {

constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

}  // namespace

#ifdef PICTOVA_ROWHASH_X86

bool available() {
    static const bool yes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                            __builtin_cpu_supports("avx2");
    return yes;
}

namespace {

// One step of the hash in each of eight rows: the 32-bit words in `words`
// (the upper halves of its 64-bit lanes are left out).
__attribute__((target("avx512f,avx512dq"))) inline __m512i step(__m512i h, __m512i words, __m512i prime) {
    const __m512i low = _mm512_set1_epi64(0xffffffff);
    return _mm512_mullo_epi64(_mm512_ternarylogic_epi64(h, words, low, 0x78), prime);  // h ^ (words & low)
}

// The rows `i` and `i + 1` of eight pixels from `at`, side by side.
__attribute__((target("avx512f,avx2"))) inline __m512i twoRows(const uchar* at, qsizetype bpl, int i) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + i * bpl));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + (i + 1) * bpl));
    return _mm512_maskz_inserti64x4(0xff, _mm512_castsi256_si512(first), second, 1);
}

// Eight pixels of eight rows from `at` take sixteen steps of the hash in
// each row: the pixels are turned so that one 64-bit lane holds pixels 2p
// and 2p + 1 of one row, and each half is taken in turn.
__attribute__((target("avx512f,avx512dq,avx2"))) inline __m512i hashBlock(__m512i h, const uchar* at, qsizetype bpl,
                                                                           __m512i prime) {
    const __m512i z01 = twoRows(at, bpl, 0), z23 = twoRows(at, bpl, 2);
    const __m512i z45 = twoRows(at, bpl, 4), z67 = twoRows(at, bpl, 6);
    const __m512i even = _mm512_setr_epi64(0, 4, 8, 12, 1, 5, 9, 13);
    const __m512i odd = _mm512_setr_epi64(2, 6, 10, 14, 3, 7, 11, 15);
    const __m512i a = _mm512_permutex2var_epi64(z01, even, z23), b = _mm512_permutex2var_epi64(z01, odd, z23);
    const __m512i c = _mm512_permutex2var_epi64(z45, even, z67), d = _mm512_permutex2var_epi64(z45, odd, z67);
    const __m512i lower = _mm512_setr_epi64(0, 1, 2, 3, 8, 9, 10, 11);
    const __m512i upper = _mm512_setr_epi64(4, 5, 6, 7, 12, 13, 14, 15);
    const __m512i q0 = _mm512_permutex2var_epi64(a, lower, c), q1 = _mm512_permutex2var_epi64(a, upper, c);
    const __m512i q2 = _mm512_permutex2var_epi64(b, lower, d), q3 = _mm512_permutex2var_epi64(b, upper, d);
    h = step(h, q0, prime);
    h = step(h, _mm512_maskz_srli_epi64(0xff, q0, 32), prime);
    h = step(h, q1, prime);
    h = step(h, _mm512_maskz_srli_epi64(0xff, q1, 32), prime);
    h = step(h, q2, prime);
    h = step(h, _mm512_maskz_srli_epi64(0xff, q2, 32), prime);
    h = step(h, q3, prime);
    return step(h, _mm512_maskz_srli_epi64(0xff, q3, 32), prime);
}

// Pixel x of the eight rows, in the lower halves of the lanes.
__attribute__((target("avx512f"))) inline __m512i column(const uchar* row0, qsizetype bpl, int x) {
    alignas(64) std::uint64_t w[8];
    for (int i = 0; i < 8; ++i) {
        quint32 word;
        std::memcpy(&word, row0 + i * bpl + 4 * qsizetype(x), 4);
        w[i] = word;
    }
    return _mm512_load_si512(w);
}

// Two cells side by side, so that two chains of multiplications overlap.
__attribute__((target("avx512f,avx512dq,avx2"))) void hashPair(const uchar* row0, qsizetype bpl, int startA,
                                                                int endA, int startB, int endB, std::uint64_t* outA,
                                                                std::uint64_t* outB) {
    const __m512i prime = _mm512_set1_epi64(qint64(kFnvPrime));
    __m512i ha = _mm512_set1_epi64(qint64(kFnvBasis)), hb = ha;
    const int common = std::min(endA - startA, endB - startB);
    int j = 0;
    for (; j + 8 <= common; j += 8) {
        ha = hashBlock(ha, row0 + 4 * qsizetype(startA + j), bpl, prime);
        hb = hashBlock(hb, row0 + 4 * qsizetype(startB + j), bpl, prime);
    }
    for (int x = startA + j; x < endA; ++x)
        ha = step(ha, column(row0, bpl, x), prime);
    for (int x = startB + j; x < endB; ++x)
        hb = step(hb, column(row0, bpl, x), prime);
    _mm512_storeu_si512(outA, ha);
    _mm512_storeu_si512(outB, hb);
}

}  // namespace

void hash8(const uchar* row0, qsizetype bpl, const int* starts, const int* ends, int cells, std::uint64_t* out) {
    int c = 0;
    for (; c + 2 <= cells; c += 2)
        hashPair(row0, bpl, starts[c], ends[c], starts[c + 1], ends[c + 1], out + c * 8, out + (c + 1) * 8);
    if (c < cells)
        hashPair(row0, bpl, starts[c], ends[c], starts[c], ends[c], out + c * 8, out + c * 8);
}

#else

bool available() { return false; }

void hash8(const uchar* row0, qsizetype bpl, const int* starts, const int* ends, int cells, std::uint64_t* out) {
    for (int c = 0; c < cells; ++c) {
        for (int i = 0; i < 8; ++i) {
            std::uint64_t h = kFnvBasis;
            for (int x = starts[c]; x < ends[c]; ++x) {
                quint32 w;
                std::memcpy(&w, row0 + i * bpl + 4 * qsizetype(x), 4);
                h = (h ^ w) * kFnvPrime;
            }
            out[c * 8 + i] = h;
        }
    }
}

#endif

}  // namespace pictova::rowhash
