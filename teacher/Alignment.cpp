/*
 * Works out which characters of a target line can be kept, in order, from a source line, and how
 * many are left to type. keptFrom marks the common start and end, then settles the middle with a
 * score table, or with a greedy match when the table would be too large. typedCount counts the
 * flags left false.
 */
#include "Alignment.h"

#include <QList>

#include <algorithm>

namespace {
// Cells of the reckoning's table at most: 4 million, 16 MB, for lines of 2000 characters.
constexpr std::size_t MostCells = std::size_t(4) << 20;
} // namespace

std::u32string codePoints(const QString &text) {
    std::u32string out;
    out.reserve(std::size_t(text.size()));
    for (const char32_t c : text.toUcs4())
        out.push_back(c);
    return out;
}

std::vector<bool> keptFrom(const std::u32string &source, const std::u32string &target,
                           const std::function<bool(char32_t)> &precious) {
    std::vector<bool> kept(target.size(), false);
    // What both start and end with stays; the reckoning is over the middle only.
    std::size_t head = 0;
    while (head < source.size() && head < target.size() && source[head] == target[head])
        kept[head++] = true;
    std::size_t tail = 0;
    // Bounded by what the head left, so that no character is matched twice: "aa" against "aaa"
    // gives head 2, tail 0 and one character to type.
    while (tail < source.size() - head && tail < target.size() - head &&
           source[source.size() - 1 - tail] == target[target.size() - 1 - tail]) {
        kept[target.size() - 1 - tail] = true;
        ++tail;
    }
    const std::size_t n = source.size() - head - tail;
    const std::size_t m = target.size() - head - tail;
    if (n == 0 || m == 0)
        return kept;
    const char32_t *s = source.data() + head;
    const char32_t *t = target.data() + head;

    if ((n + 1) * (m + 1) > MostCells) {
        std::size_t i = 0;
        // A character not found leaves i where it is, so later ones can still match.
        for (std::size_t j = 0; j < m && i < n; ++j) {
            const std::size_t at = std::u32string_view(s + i, n - i).find(t[j]);
            if (at != std::u32string_view::npos) {
                kept[head + j] = true;
                i += at + 1;
            }
        }
        return kept;
    }

    // A precious character outweighs all others together.
    const std::int64_t heavy = std::int64_t(m) + 1;
    const auto weight = [&](char32_t c) -> std::int64_t {
        return precious && precious(c) ? heavy + 1 : 1;
    };
    // score[i][j]: the best of s[i..] against t[j..].
    std::vector<std::int64_t> score((n + 1) * (m + 1), 0);
    const auto at = [&](std::size_t i, std::size_t j) -> std::int64_t & {
        return score[i * (m + 1) + j];
    };
    // Filled backwards, since a cell needs those after it; the extra row and column stay 0 for a
    // used-up line.
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;) {
            std::int64_t best = std::max(at(i + 1, j), at(i, j + 1));
            if (s[i] == t[j])
                best = std::max(best, at(i + 1, j + 1) + weight(t[j]));
            at(i, j) = best;
        }
    std::size_t i = 0;
    std::size_t j = 0;
    // Retraces the choices behind the best score; on a tie the source character is skipped first.
    // For "ab" to "ba", a is skipped and b kept, leaving one to type.
    while (i < n && j < m) {
        if (s[i] == t[j] && at(i, j) == at(i + 1, j + 1) + weight(t[j])) {
            kept[head + j] = true;
            ++i;
            ++j;
        } else if (at(i, j) == at(i + 1, j)) {
            ++i;
        } else {
            ++j;
        }
    }
    return kept;
}

qint64 typedCount(const std::u32string &source, const std::u32string &target) {
    const std::vector<bool> kept = keptFrom(source, target);
    return qint64(std::count(kept.begin(), kept.end(), false));
}
