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

// Eight rows of eight pixels turned so that column j holds pixel j of the
// eight rows.
__attribute__((target("avx2"))) inline void transpose(__m256i r[8]) {
    const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
    const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
    const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
    r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

__attribute__((target("avx512f,avx512dq,avx2"))) inline __m512i step(__m512i h, __m256i words, __m512i prime) {
    return _mm512_mullo_epi64(_mm512_xor_si512(h, _mm512_maskz_cvtepu32_epi64(0xff, words)), prime);
}

// Pixel x of the eight rows.
__attribute__((target("avx2"))) inline __m256i column(const uchar* row0, qsizetype bpl, int x) {
    alignas(32) quint32 w[8];
    for (int i = 0; i < 8; ++i)
        std::memcpy(&w[i], row0 + i * bpl + 4 * qsizetype(x), 4);
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(w));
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
        __m256i a[8], b[8];
        for (int i = 0; i < 8; ++i) {
            a[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row0 + i * bpl + 4 * qsizetype(startA + j)));
            b[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row0 + i * bpl + 4 * qsizetype(startB + j)));
        }
        transpose(a);
        transpose(b);
        for (int k = 0; k < 8; ++k) {
            ha = step(ha, a[k], prime);
            hb = step(hb, b[k], prime);
        }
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
