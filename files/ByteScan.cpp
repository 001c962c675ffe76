/*
 * Turns blocks of 64 bytes into bit masks of wanted bytes, then searches or counts on the masks.
 * Two function pointers, set during static initialisation from what the processor supports, carry
 * the calls: wideMasks serves masksOf, maskOf, findFirstOf and Scanner::load, and firstLineCounter
 * serves countFirstLines. Each vector variant must give the same results as the portable one.
 * Counting carries its state from block to block in FirstLineCount, so a text may be given in
 * consecutive buffers. Bytes left after the last whole block are handled one at a time, so nothing
 * past the end is read.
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
    // Adding 7F to the low seven bits gives at most FE, so no carry leaves a byte. Byte 00 gives
    // 7F and, inverted, 80; byte 01 gives 80 | 01 | 7F = FF and, inverted, 00; byte 80 is kept
    // from counting as zero by the "| x".
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    // High bit of each byte set exactly where that byte of x is zero (no borrow across bytes).
    return ~(((x & low7) + low7) | x | low7);
}

void masksPortable(const char *p, std::size_t blocks, char a, char b, std::uint64_t *masks) {
    // The multiplication copies the byte into all eight lanes. The cast to unsigned comes first
    // because a negative char would otherwise be sign-extended and spoil the upper lanes.
    const std::uint64_t ra = 0x0101010101010101ull * std::uint8_t(a);
    const std::uint64_t rb = 0x0101010101010101ull * std::uint8_t(b);
    for (std::size_t k = 0; k < blocks; ++k, p += 64) {
        std::uint64_t mask = 0;
        for (int i = 0; i < 8; ++i) {
            std::uint64_t w;
            // memcpy because p need not be aligned for an eight-byte read.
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
            // movemask gives 16 bits, one a byte, so four loads fill the mask from the low end up.
            mask |= std::uint64_t(std::uint16_t(_mm_movemask_epi8(hit))) << (16 * i);
        }
        masks[k] = mask;
    }
}

// Compiled for AVX2 whatever the build's baseline, so it may be called only after the processor
// has been found to support it.
__attribute__((target("avx2"))) void masksAvx2(const char *p, std::size_t blocks, char a, char b,
                                               std::uint64_t *masks) {
    const __m256i va = _mm256_set1_epi8(a);
    const __m256i vb = _mm256_set1_epi8(b);
    for (std::size_t k = 0; k < blocks; ++k, p += 64) {
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
        const __m256i hitLo = _mm256_or_si256(_mm256_cmpeq_epi8(lo, va), _mm256_cmpeq_epi8(lo, vb));
        const __m256i hitHi = _mm256_or_si256(_mm256_cmpeq_epi8(hi, va), _mm256_cmpeq_epi8(hi, vb));
        // movemask returns an int that is negative when byte 31 matches; without the step through
        // uint32_t its sign would set all the upper 32 bits.
        masks[k] = std::uint64_t(std::uint32_t(_mm256_movemask_epi8(hitLo))) |
                   std::uint64_t(std::uint32_t(_mm256_movemask_epi8(hitHi))) << 32;
    }
}
#endif

// Bit i: the parity of the bits 0..i of x.
std::uint64_t prefixXor(std::uint64_t x) {
    // Each round doubles the span that a bit covers: 1, 2, 4 and so on to 64. With bits 1 and 4
    // set (0x12) the result has bits 1 to 3 set (0x0E): on from the first, off from the second.
    for (int shift = 1; shift < 64; shift *= 2)
        x ^= x << shift;
    return x;
}

// The set bits of x, without a library call where the processor's baseline lacks an instruction.
int bitCount(std::uint64_t x) {
    // Sums are built up in pairs, then fours, then bytes; the multiplication adds all eight bytes
    // into the top one, where the greatest sum, 64, fits.
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return int((x * 0x0101010101010101ull) >> 56);
}

// One block of at most 64 bytes: `bits` of them, with ends and follows as masks.
inline void countBlock(std::uint64_t ends, std::uint64_t follows, int bits, FirstLineCount &count) {
    // Shifting a 64-bit value by 64 is undefined, so a full block is a case of its own. bits must
    // be at least 1, since the carries below shift by bits - 1.
    const std::uint64_t valid = bits == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1;
    const std::uint64_t parity = prefixXor(ends);
    // Bit i: an odd number of line ends before byte i.
    const std::uint64_t second = parity ^ ends ^ (count.odd ? ~std::uint64_t(0) : 0);
    // The carried bit lets a follow at the start of this block belong to a line end that closed
    // the previous one.
    const std::uint64_t afterEnd = (ends << 1) | std::uint64_t(count.lastEnd);
    // For "a\r\nb\r\ncd" with \r as lineEnd and \n as follow, ends has bits 1 and 4 and second has
    // bits 2 to 4. That leaves bits 0, 5, 6 and 7; bit 5 is a follow after an end, so the total
    // grows by 3: a, c and d.
    count.total += bitCount(~second & ~ends & ~(follows & afterEnd) & valid);
    count.odd ^= (parity >> (bits - 1)) & 1;
    count.lastEnd = (ends >> (bits - 1)) & 1;
}

void countTail(const char *p, std::size_t n, char lineEnd, char follow, FirstLineCount &count) {
    // countBlock cannot take an empty block, and an empty buffer must leave the carried state as
    // it was.
    if (n == 0)
        return;
    std::uint64_t ends = 0, follows = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ends |= std::uint64_t(p[i] == lineEnd) << i;
        // When follow equals lineEnd there is no second terminator byte, and the mask stays empty.
        follows |= std::uint64_t(p[i] == follow && follow != lineEnd) << i;
    }
    countBlock(ends, follows, int(n), count);
}

void countFirstLinesPortable(const char *begin, const char *end, char lineEnd, char follow,
                             FirstLineCount &count) {
    std::uint64_t ends[64], follows[64];
    const char *p = begin;
    while (end - p >= 64) {
        const std::size_t blocks = std::size_t(std::min<std::ptrdiff_t>(64, (end - p) / 64));
        // The same byte is passed twice because ends and follows are needed as separate masks.
        masksPortable(p, blocks, lineEnd, lineEnd, ends);
        if (follow != lineEnd)
            masksPortable(p, blocks, follow, follow, follows);
        else
            std::fill(follows, follows + blocks, 0);
        for (std::size_t k = 0; k < blocks; ++k)
            countBlock(ends[k], follows[k], 64, count);
        p += 64 * blocks;
    }
    countTail(p, std::size_t(end - p), lineEnd, follow, count);
}

#ifdef BYTESCAN_X86
// The same in one pass: both masks from the same loads, the parity by a carry-less multiply.
__attribute__((target("avx2,popcnt,pclmul"))) void countFirstLinesAvx2(const char *begin,
                                                                       const char *end,
                                                                       char lineEnd, char follow,
                                                                       FirstLineCount &count) {
    const __m256i ve = _mm256_set1_epi8(lineEnd);
    const __m256i vf = _mm256_set1_epi8(follow);
    const bool hasFollow = follow != lineEnd;
    // A carry-less multiplication by all ones XORs together every left shift of ends, so its low
    // 64 bits are what prefixXor gives.
    const __m128i ones = _mm_set1_epi8(char(0xFF));
    long long total = count.total;
    // The flag is held as all zeros or all ones, so that it can be XORed into a whole mask without
    // a branch.
    std::uint64_t odd = count.odd ? ~std::uint64_t(0) : 0;
    std::uint64_t lastEnd = count.lastEnd;
    const char *p = begin;
    for (; end - p >= 64; p += 64) {
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
        const std::uint64_t ends =
            std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, ve)))) |
            std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, ve)))) << 32;
        const std::uint64_t follows =
            hasFollow
                ? (std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, vf)))) |
                   std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, vf))))
                       << 32)
                : 0;
        const std::uint64_t parity = std::uint64_t(_mm_cvtsi128_si64(
            _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(ends)), ones, 0)));
        const std::uint64_t second = parity ^ ends ^ odd;
        const std::uint64_t afterEnd = (ends << 1) | lastEnd;
        total += _mm_popcnt_u64(~second & ~ends & ~(follows & afterEnd));
        // The arithmetic shift spreads bit 63, the parity of the whole block, over all 64 bits and
        // so flips odd as a whole.
        odd ^= std::uint64_t(static_cast<std::int64_t>(parity) >> 63);
        lastEnd = ends >> 63;
    }
    // The running state goes back into count before the tail, which continues from it.
    count.total = total;
    count.odd = odd != 0;
    count.lastEnd = lastEnd != 0;
    countTail(p, std::size_t(end - p), lineEnd, follow, count);
}
#endif

using Counter = void (*)(const char *begin, const char *end, char lineEnd, char follow,
                         FirstLineCount &count);

Counter chooseCounter() {
#ifdef BYTESCAN_X86
    // This runs during static initialisation, so the processor data is set up explicitly before it
    // is asked for.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
        __builtin_cpu_supports("pclmul"))
        return countFirstLinesAvx2;
#endif
    return countFirstLinesPortable;
}

// Set once at start-up; countFirstLines must not be called from a static initialiser that may run
// before this one.
const Counter firstLineCounter = chooseCounter();

Masks chooseMasks() {
#ifdef BYTESCAN_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return masksAvx2;
    // SSE2 belongs to the x86-64 baseline and needs no check.
    return masksSse2;
#else
    return masksPortable;
#endif
}

const Masks wideMasks = chooseMasks();

} // namespace

void masksOf(const char *p, std::size_t blocks, char a, char b, std::uint64_t *masks) {
    wideMasks(p, blocks, a, b, masks);
}

std::uint64_t maskOf(const char *p, std::size_t n, char a, char b) {
    std::uint64_t mask = 0;
    // Only the first 64 bytes are looked at, even when n is greater; a shorter n goes byte by byte
    // to stay inside the buffer.
    if (n >= 64) {
        wideMasks(p, 1, a, b, &mask);
        return mask;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] == a || p[i] == b)
            mask |= std::uint64_t(1) << i;
    return mask;
}

void countFirstLines(const char *begin, const char *end, char lineEnd, char follow,
                     FirstLineCount &count) {
    firstLineCounter(begin, end, lineEnd, follow, count);
}

std::vector<FirstLineCounter> firstLineCounters() {
    std::vector<FirstLineCounter> counters;
#ifdef BYTESCAN_X86
    // Keep this condition and order in step with chooseCounter, so that the first entry is the one
    // in use.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
        __builtin_cpu_supports("pclmul"))
        counters.push_back({"AVX2", countFirstLinesAvx2});
#endif
    counters.push_back({"portable", countFirstLinesPortable});
    return counters;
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
    // next() calls this only with at < size_. For 5000 bytes read from offset 0, the windows hold
    // 64 blocks, then 14 from 4096, then one short block of 8 bytes from 4992.
    held_ = std::min<std::ptrdiff_t>(Blocks, left / 64);
    if (held_ > 0) {
        wideMasks(begin_ + at, std::size_t(held_), a_, b_, masks_);
        return;
    }
    // Fewer than 64 bytes left: one short block.
    masks_[0] = maskOf(begin_ + at, std::size_t(left), a_, b_);
    // The short block counts as a full one: its bits past the end are zero, so next() steps beyond
    // size_ and returns the end.
    held_ = 1;
}

const char *findFirstOf(const char *begin, const char *end, char a, char b) {
    const char *p = begin;
    for (; end - p >= 64; p += 64) {
        std::uint64_t mask;
        wideMasks(p, 1, a, b, &mask);
        // The lowest set bit is the earliest byte. A zero mask must be passed over, as countr_zero
        // would give 64 for it.
        if (mask)
            return p + std::countr_zero(mask);
    }
    for (; p < end; ++p)
        if (*p == a || *p == b)
            return p;
    return end;
}

} // namespace bytescan
