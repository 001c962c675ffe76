#include "TaskText.h"

#include "ByteScan.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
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
        // Bit 7 of a byte set and bit 6 clear (shifting the word moves each byte's bit 6 to its
        // own bit 7); then the ones of the eight bytes added up by a multiply.
        const std::uint64_t ones = (w & ~(w << 1) & high) >> 7;
        count += qint64((ones * 0x0101010101010101ull) >> 56);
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

namespace {

// UTF-8 checked by a state machine whose transitions for a byte are packed into one 64-bit word,
// six bits a state: the next state is that word shifted by the state, so each byte costs a shift
// that depends on the last one, and no branch. The states are multiples of six.
enum : std::uint64_t {
    Accept = 0,
    Error = 6,
    Tail1 = 12,   // one continuation byte to come
    Tail2 = 18,   // two
    Tail3 = 24,   // three
    AfterE0 = 30, // A0..BF, then one: no overlong three-byte form
    AfterED = 36, // 80..9F, then one: no surrogate
    AfterF0 = 42, // 90..BF, then two: no overlong four-byte form
    AfterF4 = 48, // 80..8F, then two: nothing above U+10FFFF
};

constexpr std::uint64_t to(std::uint64_t from, std::uint64_t next) {
    return next << from;
}

constexpr std::uint64_t transitionsOf(unsigned byte) {
    // Every state goes to Error unless told otherwise; Error stays.
    std::uint64_t row = 0;
    for (std::uint64_t state = Accept; state <= AfterF4; state += 6)
        row |= to(state, Error);
    const auto set = [&row](std::uint64_t from, std::uint64_t next) {
        row = (row & ~(std::uint64_t(63) << from)) | to(from, next);
    };
    if (byte < 0x80) {
        set(Accept, Accept);
    } else if (byte < 0xC0) {
        set(Tail1, Accept);
        set(Tail2, Tail1);
        set(Tail3, Tail2);
        if (byte >= 0xA0)
            set(AfterE0, Tail1);
        if (byte < 0xA0)
            set(AfterED, Tail1);
        if (byte >= 0x90)
            set(AfterF0, Tail2);
        if (byte < 0x90)
            set(AfterF4, Tail2);
    } else if (byte >= 0xC2 && byte <= 0xDF) {
        set(Accept, Tail1);
    } else if (byte == 0xE0) {
        set(Accept, AfterE0);
    } else if (byte == 0xED) {
        set(Accept, AfterED);
    } else if (byte >= 0xE1 && byte <= 0xEF) {
        set(Accept, Tail2);
    } else if (byte == 0xF0) {
        set(Accept, AfterF0);
    } else if (byte >= 0xF1 && byte <= 0xF3) {
        set(Accept, Tail3);
    } else if (byte == 0xF4) {
        set(Accept, AfterF4);
    }
    return row;
}

constexpr auto Transitions = [] {
    std::array<std::uint64_t, 256> rows{};
    for (unsigned b = 0; b < 256; ++b)
        rows[b] = transitionsOf(b);
    return rows;
}();

std::uint64_t next(std::uint64_t state, unsigned char byte) {
    return (Transitions[byte] >> state) & 63;
}

} // namespace

void Utf8Check::feed(QByteArrayView bytes) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    if (state_ == Error || n == 0) {
        fed_ += n;
        return;
    }
    const std::uint64_t start = state_;
    std::uint64_t state = state_;
    // A piece of ASCII between characters leaves the state as it is.
    std::uint64_t any = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        any |= w;
    }
    for (; i < n; ++i)
        any |= p[i];
    if (any & 0x8080808080808080ull)
        multibyte_ = true;
    if (!(any & 0x8080808080808080ull) && state == Accept) {
        fed_ += n;
        return;
    }
    // Two halves at once, the second from the first character that begins in it: two chains of
    // shifts run side by side. The first half must end between characters. A block of 64 bytes
    // of ASCII between characters is passed over whole.
    qsizetype mid = n / 2;
    while (mid < n && mid < n / 2 + 4 && (p[mid] & 0xC0) == 0x80)
        ++mid;
    if (n < 256 || (mid < n && (p[mid] & 0xC0) == 0x80))
        mid = n;
    constexpr qsizetype Block = 64;
    const auto passes = [p](std::uint64_t s, qsizetype at) {
        if (s != Accept)
            return false;
        std::uint64_t bits = 0;
        for (qsizetype k = 0; k < Block; k += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + at + k, 8);
            bits |= w;
        }
        return !(bits & 0x8080808080808080ull);
    };
    const auto run = [p](std::uint64_t &s, qsizetype at, qsizetype end) {
        for (; at < end; ++at)
            s = next(s, p[at]);
    };
    std::uint64_t second = Accept;
    qsizetype a = 0;
    qsizetype b = mid;
    for (; a + Block <= mid && b + Block <= n; a += Block, b += Block) {
        const bool skipA = passes(state, a);
        const bool skipB = passes(second, b);
        if (!skipA && !skipB) {
            for (qsizetype k = 0; k < Block; ++k) {
                state = next(state, p[a + k]);
                second = next(second, p[b + k]);
            }
        } else if (!skipA) {
            run(state, a, a + Block);
        } else if (!skipB) {
            run(second, b, b + Block);
        }
    }
    for (; a + Block <= mid; a += Block)
        if (!passes(state, a))
            run(state, a, a + Block);
    run(state, a, mid);
    for (; b + Block <= n; b += Block)
        if (!passes(second, b))
            run(second, b, b + Block);
    run(second, b, n);
    if (mid < n)
        state = state == Accept ? second : Error;
    if (state == Error) {
        // Once more, slowly, for where the faulty character began.
        qsizetype begin = -1; // in this piece; -1: in the one before
        std::uint64_t s = start;
        for (qsizetype k = 0; k < n; ++k) {
            if (s == Accept)
                begin = k;
            s = next(s, p[k]);
            if (s == Error)
                break;
        }
        faultAt_ = begin < 0 ? sequenceStart_ : fed_ + begin;
    } else if (state != Accept) {
        // The lead of the character that goes on in the next piece is among the last four.
        qsizetype lead = n - 1;
        while (lead > 0 && lead > n - 4 && (p[lead] & 0xC0) == 0x80)
            --lead;
        if ((p[lead] & 0xC0) != 0x80)
            sequenceStart_ = fed_ + lead;
    }
    state_ = state;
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
