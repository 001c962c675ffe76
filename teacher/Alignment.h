// Which characters of a line can stay when a pupil turns one line into another: those of a
// longest common subsequence. Deleting costs no counted key, so everything else of the target is
// what the pupil has to type.
#pragma once

#include <QString>

#include <functional>
#include <string>
#include <vector>

// A line as code points, so that a position is a character.
std::u32string codePoints(const QString &text);

// For each character of `target`, whether it can be kept from `source` (in order) rather than
// typed: a longest common subsequence, which among those keeps as many characters that
// `precious` marks as can be kept. Lines too long for the exact reckoning (far beyond any
// exercise) keep what a left-to-right match keeps, which types no less than the fewest.
std::vector<bool> keptFrom(const std::u32string &source, const std::u32string &target,
                           const std::function<bool(char32_t)> &precious = {});

// The characters of `target` that must be typed: its length less what can be kept.
qint64 typedCount(const std::u32string &source, const std::u32string &target);
