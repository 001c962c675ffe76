// The line rules and the number rule of the trainer's files, written as plainly as possible and
// apart from the readers, so that the fuzz targets check the readers against them.
#pragma once

#include <QByteArrayView>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>
#include <system_error>
#include <vector>

// The lines of a whole file at once: each ends at a CR, one LF right after a CR belongs to it,
// the text ends at the first byte 26, and the last line needs no terminator.
inline std::vector<std::string_view> linesOf(std::string_view bytes) {
    const std::string_view text = bytes.substr(0, bytes.find(char(26)));
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t cr = text.find('\r', start);
        if (cr == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, cr - start));
        start = cr + 1;
        if (start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

// A task file's text: what comes before the first byte 26, without a UTF-8 byte order mark at
// its start. It is UTF-8 when it had the mark, or when it is valid UTF-8 (by Qt's own check) and
// holds a byte above 127; otherwise Windows-1251. Without any CR its lines end at LF, otherwise
// by the CR rules.
struct TaskTextModel {
    std::string_view bytes;
    bool utf8 = false;
    bool lf = false;
};

inline bool isMultibyteUtf8(std::string_view text) {
    return QByteArrayView(text.data(), qsizetype(text.size())).isValidUtf8() &&
           std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; });
}

inline TaskTextModel taskTextOf(std::string_view file) {
    TaskTextModel t;
    t.bytes = file.substr(0, file.find(char(26)));
    if (t.bytes.starts_with("\xEF\xBB\xBF")) {
        t.bytes.remove_prefix(3);
        t.utf8 = true;
    } else {
        t.utf8 = isMultibyteUtf8(t.bytes);
    }
    t.lf = t.bytes.find('\r') == std::string_view::npos;
    return t;
}

// The lines of a task file's text: by the CR rules, or ended at LF.
inline std::vector<std::string_view> taskLinesOf(std::string_view text, bool lf) {
    if (!lf)
        return linesOf(text);
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t at = text.find('\n', start);
        if (at == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return lines;
}

inline bool continuesCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The characters of a line: its bytes, or in UTF-8 the bytes that do not continue a character.
inline long long charactersOf(std::string_view line, bool utf8) {
    return utf8 ? (long long)std::count_if(line.begin(), line.end(),
                                           [](char c) { return !continuesCharacter(c); })
                : (long long)line.size();
}

// The part of a line that the reader keeps: its first 32767 characters.
inline std::string_view keptOf(std::string_view line, bool utf8) {
    constexpr std::size_t Kept = 32767;
    if (!utf8)
        return line.substr(0, Kept);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < line.size(); ++i)
        if (!continuesCharacter(line[i]) && ++characters > Kept)
            return line.substr(0, i);
    return line;
}

// A score line as a number: blanks skipped, then "$" and hexadecimal digits for the 32-bit
// pattern, or a sign and decimal digits, whose sign is lost when anything follows them. Out of
// the 32-bit range the value saturates.
inline std::int32_t scoreOf(std::string_view line) {
    constexpr std::int64_t Max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t Min = std::numeric_limits<std::int32_t>::min();
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    const char *const end = line.data() + line.size();
    std::uint64_t digits = 0;
    if (line.starts_with('$')) {
        // An unsigned from_chars takes no sign and no "0x".
        const auto [stop, error] = std::from_chars(line.data() + 1, end, digits, 16);
        if (error == std::errc::result_out_of_range || digits > 0xFFFF'FFFF)
            return std::int32_t(Max);
        return std::int32_t(std::uint32_t(digits));
    }
    const bool minus = line.starts_with('-');
    if (minus || line.starts_with('+'))
        line.remove_prefix(1);
    const auto [stop, error] = std::from_chars(line.data(), end, digits, 10);
    const std::int64_t magnitude = error == std::errc::result_out_of_range
                                       ? Max + 1
                                       : std::int64_t(std::min<std::uint64_t>(digits, Max + 1));
    // Past the digits read, also when there were too many of them.
    const bool junk = stop != end;
    return std::int32_t(std::clamp(minus && !junk ? -magnitude : magnitude, Min, Max));
}
