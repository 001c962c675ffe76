#include "TaskText.h"

#include "ByteScan.h"

#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr unsigned char Bom[] = {0xEF, 0xBB, 0xBF};

// Bytes of the form 10xxxxxx, which continue a UTF-8 character, eight at a time.
qint64 continuationBytes(const char *p, qsizetype n) {
    constexpr std::uint64_t high = 0x8080808080808080ull;
    qint64 count = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        // Bit 7 of a byte set and bit 6 clear; shifting the word moves each byte's bit 6 to its
        // own bit 7.
        count += std::popcount(w & ~(w << 1) & high);
    }
    for (; i < n; ++i)
        count += (static_cast<unsigned char>(p[i]) & 0xC0) == 0x80;
    return count;
}

// The characters of UTF-8 text in the first line of each pair of lines, the bytes that do not
// continue a character, counted as bytescan::countFirstLines counts bytes and with the same
// state: lines end at lineEnd, and one `follow` right after a lineEnd belongs to the terminator.
struct FirstLineUnits {
    qint64 total = 0;
    bool odd = false;
    bool lastEnd = false;

    void count(const char *p, const char *end, char lineEnd, char follow) {
        if (p == end)
            return;
        if (lastEnd && follow != lineEnd && *p == follow)
            ++p;
        lastEnd = false;
        bytescan::Scanner ends(p, end, lineEnd, lineEnd);
        for (const char *at = p;;) {
            const char *e = ends.next(at);
            if (!odd)
                total += (e - at) - continuationBytes(at, e - at);
            if (e == end)
                return;
            odd = !odd;
            at = e + 1;
            if (at == end) {
                lastEnd = true;
                return;
            }
            if (follow != lineEnd && *at == follow)
                ++at;
        }
    }
};

} // namespace

void Utf8Check::feed(QByteArrayView bytes) {
    if (!valid_) {
        fed_ += bytes.size();
        return;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        if (need_ == 0) {
            // Runs of ASCII, eight bytes at a time.
            while (i + 8 <= n) {
                std::uint64_t w;
                std::memcpy(&w, p + i, 8);
                if (w & 0x8080808080808080ull)
                    break;
                i += 8;
            }
            if (i == n)
                break;
            const unsigned char c = p[i];
            if (c < 0x80) {
                ++i;
                continue;
            }
            multibyte_ = true;
            sequenceStart_ = fed_ + i;
            // Leads of two, three and four bytes; C0, C1 and F5 to FF never begin a character.
            // The first continuation byte's range keeps out overlong forms, surrogates and code
            // points above U+10FFFF.
            low_ = 0x80;
            high_ = 0xBF;
            if (c >= 0xC2 && c <= 0xDF) {
                need_ = 1;
            } else if (c >= 0xE0 && c <= 0xEF) {
                need_ = 2;
                if (c == 0xE0)
                    low_ = 0xA0;
                else if (c == 0xED)
                    high_ = 0x9F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                need_ = 3;
                if (c == 0xF0)
                    low_ = 0x90;
                else if (c == 0xF4)
                    high_ = 0x8F;
            } else {
                valid_ = false;
                faultAt_ = fed_ + i;
                fed_ += n;
                return;
            }
            ++i;
            continue;
        }
        const unsigned char c = p[i];
        if (c < low_ || c > high_) {
            valid_ = false;
            faultAt_ = sequenceStart_;
            fed_ += n;
            return;
        }
        low_ = 0x80;
        high_ = 0xBF;
        --need_;
        ++i;
    }
    fed_ += n;
}

TaskScan scanTask(LineReader &reader) {
    reader.setRules(LineRules{});
    TaskScan scan;
    Utf8Check utf8;
    // Counted by the LF rule as long as no CR has come, and by the CR rules from the first CR on,
    // before which the whole text is line 1. Characters of UTF-8 are counted only while the text
    // may be UTF-8.
    bytescan::FirstLineCount lfBytes, crBytes;
    FirstLineUnits lfUnits, crUnits;
    qint64 leadBytes = 0;
    qint64 leadUnits = 0;
    bool started = false;
    bool crSeen = false;

    for (QByteArrayView chunk = reader.readChunk(); !chunk.isEmpty(); chunk = reader.readChunk()) {
        const char *p = chunk.data();
        const char *const end = p + chunk.size();
        if (!started) {
            started = true;
            if (chunk.size() >= 3 && std::memcmp(p, Bom, 3) == 0) {
                scan.format.bom = true;
                p += 3;
            }
        }
        if (!scan.format.bom && utf8.possible())
            utf8.feed(QByteArrayView(p, end - p));
        const bool units = scan.format.bom || utf8.possible();

        if (!crSeen) {
            const char *cr = bytescan::findFirstOf(p, end, CR, CR);
            bytescan::countFirstLines(p, cr, LF, LF, lfBytes);
            leadBytes += cr - p;
            if (units) {
                lfUnits.count(p, cr, LF, LF);
                leadUnits += (cr - p) - continuationBytes(p, cr - p);
            }
            if (cr == end)
                continue;
            crSeen = true;
            crBytes.total = leadBytes;
            crUnits.total = leadUnits;
            // The CR itself ends line 1.
            p = cr;
        }
        bytescan::countFirstLines(p, end, CR, LF, crBytes);
        if (units)
            crUnits.count(p, end, CR, LF);
    }

    scan.format.lfLines = !crSeen;
    scan.format.utf8 = scan.format.bom || (utf8.valid() && utf8.multibyte());
    if (scan.format.utf8)
        scan.lengthOfFirstLines = crSeen ? crUnits.total : lfUnits.total;
    else
        scan.lengthOfFirstLines = crSeen ? crBytes.total : lfBytes.total;
    return scan;
}

void startText(LineReader &reader, const TaskFormat &format) {
    reader.setRules(format.lfLines ? LineRules{LF, false} : LineRules{});
    if (format.bom)
        reader.skipBytes(3);
}

QString fromUtf8Line(QByteArrayView bytes) {
    // A U+FEFF that begins a later line is a character of it, not a byte order mark.
    static QStringDecoder decoder(QStringDecoder::Utf8,
                                  QStringDecoder::Flag::Stateless |
                                      QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QString readTaskLine(LineReader &reader, const TaskFormat &format, qint64 *length) {
    const QByteArray bytes = reader.readLine(MaxLineLength, format.utf8, length);
    return format.utf8 ? fromUtf8Line(bytes) : fromCp1251(bytes);
}

qsizetype characterCount(QStringView text) {
    return text.size() -
           std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
}
