/*
 * Finds where either of two bytes occurs, 64 bytes at a time. Each block becomes a 64-bit mask
 * whose bit i stands for byte i, whichever routine builds it. The routine is chosen once for the
 * processor at hand, and masksOf, Scanner::load and findFirstOf call it through wideMasks. The
 * last two go byte by byte through a tail shorter than 64, so they read nothing past the end.
 */
#include "ByteScan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define BYTESCAN_X86 1
#endif

namespace bytescan {

namespace {

using Masks = void (*)(const char *p, std::size_t blocks, char a, char b, std::uint64_t *masks);

// Eight bytes at a time in plain integers: a byte of x is zero where the byte of p equals the
// wanted one.
std::uint64_t zeroBytes(std::uint64_t x) {
    // Each sum is at most 7F + 7F = FE, so nothing carries into the next byte. A byte 00 gives 7F,
    // inverted 80; 01 gives 80 by the sum and 80 keeps its own high bit, so both end as 00.
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    // High bit of each byte set exactly where that byte of x is zero (no borrow across bytes).
    return ~(((x & low7) + low7) | x | low7);
}

void masksPortable(const char *p, std::size_t blocks, char a, char b, std::uint64_t *masks) {
    // The cast keeps a negative char from sign-extending; the product is then the byte repeated
    // eight times.
    const std::uint64_t ra = 0x0101010101010101ull * std::uint8_t(a);
    const std::uint64_t rb = 0x0101010101010101ull * std::uint8_t(b);
    for (std::size_t k = 0; k < blocks; ++k, p += 64) {
        std::uint64_t mask = 0;
        for (int i = 0; i < 8; ++i) {
            std::uint64_t w;
            std::memcpy(&w, p + 8 * i, 8);
            std::uint64_t hits = zeroBytes(w ^ ra) | zeroBytes(w ^ rb);
            // Gather the high bit of each byte into eight bits, byte j's into bit j.
            // memcpy puts p's first byte in the lowest lane only on a little-endian machine.
            constexpr bool little = std::endian::native == std::endian::little;
            std::uint64_t bits = 0;
            for (int j = 0; j < 8; ++j)
                bits |= ((hits >> (8 * j + 7)) & 1) << (little ? j : 7 - j);
            mask |= bits << (8 * i);
        }
        masks[k] = mask;
    }
}

#ifdef BYTESCAN_X86
void masksSse2(const char *p, std::size_t blocks, char a, char b, std::uint64_t *masks) {
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    for (std::size_t k = 0; k < blocks; ++k, p += 64) {
        std::uint64_t mask = 0;
        for (int i = 0; i < 4; ++i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i));
            const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb));
            // Widened before the shift, since the last group lands in bits 48 to 63.
            mask |= std::uint64_t(std::uint16_t(_mm_movemask_epi8(hit))) << (16 * i);
        }
        masks[k] = mask;
    }
}

// Compiled for AVX2 whatever the build's flags, so it may be called only after the processor
// check.
__attribute__((target("avx2"))) void masksAvx2(const char *p, std::size_t blocks, char a, char b,
                                               std::uint64_t *masks) {
    const __m256i va = _mm256_set1_epi8(a);
    const __m256i vb = _mm256_set1_epi8(b);
    for (std::size_t k = 0; k < blocks; ++k, p += 64) {
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
        const __m256i hitLo = _mm256_or_si256(_mm256_cmpeq_epi8(lo, va), _mm256_cmpeq_epi8(lo, vb));
        const __m256i hitHi = _mm256_or_si256(_mm256_cmpeq_epi8(hi, va), _mm256_cmpeq_epi8(hi, vb));
        // movemask returns a negative int when byte 31 matches; without the 32-bit cast its sign
        // would fill the upper half of the mask.
        masks[k] = std::uint64_t(std::uint32_t(_mm256_movemask_epi8(hitLo))) |
                   std::uint64_t(std::uint32_t(_mm256_movemask_epi8(hitHi))) << 32;
    }
}
#endif

Masks chooseMasks() {
#ifdef BYTESCAN_X86
    // This runs during static initialisation, where the processor data may not be set up yet.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return masksAvx2;
    // Needs no check: SSE2 is part of x86-64.
    return masksSse2;
#else
    return masksPortable;
#endif
}

const Masks wideMasks = chooseMasks();

} // namespace

// Reads blocks * 64 bytes from p, which needs no alignment, and writes one mask for each block.
void masksOf(const char *p, std::size_t blocks, char a, char b, std::uint64_t *masks) {
    wideMasks(p, blocks, a, b, masks);
}

std::vector<MaskMaker> maskMakers() {
    std::vector<MaskMaker> makers;
#ifdef BYTESCAN_X86
    if (__builtin_cpu_supports("avx2"))
        makers.push_back({"AVX2", masksAvx2});
    makers.push_back({"SSE2", masksSse2});
#endif
    makers.push_back({"portable", masksPortable});
    return makers;
}

void Scanner::load(std::ptrdiff_t at) {
    window_ = at;
    const std::ptrdiff_t left = size_ - at;
    // Whole blocks only: with 200 bytes left at most 3 are taken, and the other 8 stay out of
    // these masks.
    held_ = std::min<std::ptrdiff_t>(Blocks, left / 64);
    if (held_ > 0) {
        wideMasks(begin_ + at, std::size_t(held_), a_, b_, masks_);
        return;
    }
    // Fewer than 64 bytes left: one short block, byte by byte.
    std::uint64_t mask = 0;
    for (std::ptrdiff_t i = 0; i < left; ++i)
        if (begin_[at + i] == a_ || begin_[at + i] == b_)
            mask |= std::uint64_t(1) << i;
    masks_[0] = mask;
    // Bits past the tail stay 0; with nothing left this is one block without hits.
    held_ = 1;
}

const char *findFirstOf(const char *begin, const char *end, char a, char b) {
    const char *p = begin;
    for (; end - p >= 64; p += 64) {
        std::uint64_t mask;
        wideMasks(p, 1, a, b, &mask);
        // The lowest set bit is the earliest match: binary 101000 gives p + 3.
        if (mask)
            return p + std::countr_zero(mask);
    }
    for (; p < end; ++p)
        if (*p == a || *p == b)
            return p;
    return end;
}

} // namespace bytescan
