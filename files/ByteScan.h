// Searches of a buffer for the bytes that end lines, 64 bytes at a time.
//
// A 64-byte block is compared with the wanted bytes at once (AVX2 where the processor has it,
// chosen when the program starts; SSE2 on every other x86-64; eight bytes at a time in plain
// integers elsewhere), which gives a mask of their positions; walking the bits of that mask costs a
// few instructions a line, where a search started afresh for each line pays its start-up for each.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bytescan {

// The first byte in [begin, end) that is a or b, or end. For one byte, pass it twice.
const char *findFirstOf(const char *begin, const char *end, char a, char b);

// The bytes that are a or b in [begin, end), one after another. Positions asked for must not go
// back: each call gives the first such byte at or after `from`. The masks are made for 4 KiB at a
// time, so that the choice of instructions is paid once for 64 blocks.
class Scanner {
public:
    Scanner() = default;
    Scanner(const char *begin, const char *end, char a, char b)
        : begin_(begin), size_(end - begin), a_(a), b_(b) {}

    // The first byte at or after from (begin <= from <= end) that is a or b, or end.
    const char *next(const char *from) {
        std::ptrdiff_t at = from - begin_;
        for (;;) {
            const std::ptrdiff_t in = at - window_;
            if (in >= 0 && in < held_ * 64) {
                std::ptrdiff_t block = in / 64;
                std::uint64_t wanted = masks_[block] & (~std::uint64_t(0) << (in % 64));
                while (!wanted && ++block < held_)
                    wanted = masks_[block];
                if (wanted)
                    return begin_ + window_ + block * 64 + std::countr_zero(wanted);
                at = window_ + held_ * 64;
            }
            if (at >= size_)
                return begin_ + size_;
            load(at);
        }
    }

private:
    static constexpr int Blocks = 64;
    void load(std::ptrdiff_t at);

    const char *begin_ = nullptr;
    std::ptrdiff_t size_ = 0;
    std::ptrdiff_t window_ = 0;        // offset of the bytes whose masks are held
    std::ptrdiff_t held_ = 0;          // blocks of 64 bytes held
    std::uint64_t masks_[Blocks] = {}; // bit i of mask k: byte window_ + 64 k + i is a or b
    char a_ = 0, b_ = 0;
};

// The masks of `blocks` blocks of 64 bytes from p, one a block: bit i is set where p[64 k + i] is
// a or b. The same on every processor.
void masksOf(const char *p, std::size_t blocks, char a, char b, std::uint64_t *masks);

// The mask of the n bytes from p (n <= 64): bit i is set where p[i] is a or b.
std::uint64_t maskOf(const char *p, std::size_t n, char a, char b);

// Calls found(position) for each byte in [begin, end) that is a or b, in order.
template <typename Found>
void forEachOf(const char *begin, const char *end, char a, char b, Found &&found) {
    std::uint64_t masks[64];
    const char *p = begin;
    while (end - p >= 64) {
        const std::size_t blocks = std::size_t(std::min<std::ptrdiff_t>(64, (end - p) / 64));
        masksOf(p, blocks, a, b, masks);
        for (std::size_t k = 0; k < blocks; ++k)
            for (std::uint64_t m = masks[k]; m; m &= m - 1)
                found(p + 64 * k + std::countr_zero(m));
        p += 64 * blocks;
    }
    for (; p < end; ++p)
        if (*p == a || *p == b)
            found(p);
}

// The text bytes of the first line of each pair of lines, counted a buffer at a time: lines end
// at `lineEnd`, and one `follow` right after a lineEnd belongs to the terminator (give lineEnd
// twice for none). A byte lies in a first line when an even number of line ends comes before it.
struct FirstLineCount {
    long long total = 0;  // text bytes of first lines so far
    bool odd = false;     // an odd number of line ends so far: a second line is under way
    bool lastEnd = false; // the last byte counted was a line end
};
void countFirstLines(const char *begin, const char *end, char lineEnd, char follow,
                     FirstLineCount &count);

// The ways of making masks that this processor can run, the chosen one first: for tests, which
// hold each to the same results.
struct MaskMaker {
    const char *name;
    void (*masks)(const char *p, std::size_t blocks, char a, char b, std::uint64_t *masks);
};
std::vector<MaskMaker> maskMakers();

// The same for the ways of counting first lines.
struct FirstLineCounter {
    const char *name;
    void (*count)(const char *begin, const char *end, char lineEnd, char follow,
                  FirstLineCount &count);
};
std::vector<FirstLineCounter> firstLineCounters();

} // namespace bytescan
