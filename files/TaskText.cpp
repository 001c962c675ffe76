#include "TaskText.h"

#include <QStringDecoder>
#include <QThread>

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <system_error>

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr unsigned char Bom[] = {0xEF, 0xBB, 0xBF};

constexpr std::uint64_t HighBits = 0x8080808080808080;

// Eight bytes, the first in the lowest bits whatever the processor's byte order.
std::uint64_t word(const unsigned char *p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big)
        w = __builtin_bswap64(w);
    return w;
}

qint64 continuationsIn(std::uint64_t w) {
    return qint64((((w & ~(w << 1) & HighBits) >> 7) * 0x0101010101010101) >> 56);
}

// Bytes of the form 10xxxxxx, which continue a UTF-8 character: eight at a time, a byte counting
// when its top bit is set and the one below it is not. The multiply adds up the eight flags.
qint64 continuationBytes(const char *text, qsizetype n) {
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    qint64 count = 0;
    if (n < 8) {
        for (qsizetype i = 0; i < n; ++i)
            count += (p[i] & 0xC0) == 0x80;
        return count;
    }
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8)
        count += continuationsIn(word(p + i));
    // The last bytes as the top of the word that ends with them: a loop of up to seven bytes
    // would mispredict at the end of nearly every line.
    if (i < n)
        count += continuationsIn(word(p + n - 8) & (~std::uint64_t(0) << 8 * (8 - (n - i))));
    return count;
}

// The UTF-8 check is a state machine with a table row per byte value. A row holds, for every
// state, the state that byte leads to, in six bits at the state's own offset: states are numbered
// 0, 6, 12, ..., so the next state is the row shifted right by the present state, its low six
// bits. One shift a byte, and no branch.
enum : std::uint64_t {
    Accept = 0,   // between characters
    Error = 6,    // a fault was seen; it stays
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

// The state after the byte. Only the low six bits of a state count, and a shift by a state uses
// no more.
std::uint64_t next(std::uint64_t state, unsigned char byte) {
    return Transitions[byte] >> (state & 63);
}

// The state machine takes about four cycles a byte, one shift after another. Text of ASCII and
// two-byte characters (Cyrillic, Latin with accents) is checked eight bytes at a time instead:
// a word passes when it holds no lead of three or four bytes, no C0 or C1, and each continuation
// byte follows a two-byte lead. Returns the bytes taken, whole words, and stops before the first
// word that does not pass; `open` tells (in and out) that the byte before is a two-byte lead.
qsizetype twoByteWords(const unsigned char *p, qsizetype n, bool &open, std::uint64_t &high) {
    std::uint64_t carry = open ? 0x80 : 0; // the continuation the first byte must be
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t w = word(p + i);
        const std::uint64_t top = w & HighBits;    // 1xxxxxxx
        const std::uint64_t lead = top & (w << 1); // 11xxxxxx
        const std::uint64_t tail = top ^ lead;     // 10xxxxxx
        // C0 and C1 are the two-byte leads whose bits 4..1 are all zero; any other bit there,
        // plus 7F, sets bit 7.
        const std::uint64_t spread = (w & 0x1E1E1E1E1E1E1E1E) + 0x7F7F7F7F7F7F7F7F;
        const std::uint64_t other = lead & ((w << 2) | ~spread); // 111xxxxx, C0, C1
        if ((tail ^ ((lead << 8) | carry)) | other)
            break;
        high |= top;
        carry = lead >> 56;
    }
    open = carry != 0;
    return i;
}

} // namespace

void PairLines::count(QByteArrayView text, const LineRules &rules, bool utf8) {
    const char *p = text.data();
    const char *const end = p + text.size();
    if (p == end)
        return;
    if (afterEnd && rules.lfAfter && *p == LF)
        ++p;
    afterEnd = false;
    for (;;) {
        const auto *found =
            static_cast<const char *>(std::memchr(p, rules.terminator, size_t(end - p)));
        const char *lineEnd = found ? found : end;
        bytes[odd] += lineEnd - p;
        if (utf8 && (!odd || bothParities))
            characters[odd] += (lineEnd - p) - continuationBytes(p, lineEnd - p);
        if (!found)
            return;
        odd = !odd;
        p = found + 1;
        if (p == end) {
            afterEnd = true;
            return;
        }
        if (rules.lfAfter && *p == LF)
            ++p;
    }
}

void PairLines::append(const PairLines &next) {
    // The line under way here is the first line of `next`.
    bytes[0] += next.bytes[odd];
    bytes[1] += next.bytes[!odd];
    characters[0] += next.characters[odd];
    characters[1] += next.characters[!odd];
    odd = odd != next.odd;
    afterEnd = next.afterEnd;
}

void Utf8Check::feed(QByteArrayView bytes) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    if (state_ == Error || n == 0) {
        fed_ += n;
        return;
    }
    std::uint64_t state = state_;
    std::uint64_t high = 0;
    qsizetype i = 0;
    while (i < n) {
        if (state == Accept || state == Tail1) {
            bool open = state == Tail1;
            i += twoByteWords(p + i, n - i, open, high);
            state = open ? Tail1 : Accept;
        }
        // The word the fast loop stopped at, or the last bytes.
        const qsizetype stop = std::min(n, i + 8);
        for (; i < stop; ++i) {
            high |= p[i];
            state = next(state, p[i]);
        }
        state &= 63;
        if (state == Error)
            break;
    }
    multibyte_ = multibyte_ || (high & HighBits) != 0;
    if (state == Error) {
        // Once more, for where the faulty character began.
        qsizetype begin = -1; // in this piece; -1: in the one before
        std::uint64_t s = state_;
        for (qsizetype k = 0; k < n; ++k) {
            if (s == Accept)
                begin = k;
            s = next(s, p[k]) & 63;
            if (s == Error)
                break;
        }
        faultAt_ = begin < 0 ? sequenceStart_ : fed_ + begin;
    } else if (state != Accept) {
        // The character that goes on in the next piece began in its last four bytes, or in a
        // piece before.
        qsizetype lead = n - 1;
        while (lead > 0 && lead > n - 4 && (p[lead] & 0xC0) == 0x80)
            --lead;
        if ((p[lead] & 0xC0) != 0x80)
            sequenceStart_ = fed_ + lead;
    }
    state_ = state;
    fed_ += n;
}

// OpenSSL's SHA-256 takes the processor's SHA instructions where it has them: 4 MiB in 3 ms
// rather than Qt's 37.
struct TextDigest::Sha256 {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context{EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free};
    Sha256() {
        if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
            throw std::bad_alloc();
    }
    void addData(QByteArrayView bytes) {
        EVP_DigestUpdate(context.get(), bytes.data(), size_t(bytes.size()));
    }
    QByteArray result() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_DigestFinal_ex(context.get(), digest, &size);
        return QByteArray(reinterpret_cast<const char *>(digest), size);
    }
};

TextDigest::TextDigest() : hash_(std::make_unique<Sha256>()) {}

TextDigest::~TextDigest() {
    stopFollowing();
}

void TextDigest::add(QByteArrayView bytes) {
    // A text of one piece, as every exercise is, is hashed here and now, with no thread.
    if (length_ > 0)
        leaveRestToFile();
    if (length_ < DigestedBytes && !fromFile_)
        hash_->addData(bytes.first(std::min<qint64>(bytes.size(), DigestedBytes - length_)));
    length_ += bytes.size();
}

void TextDigest::skip(qint64 bytes) {
    leaveRestToFile();
    length_ += bytes;
}

void TextDigest::leaveRestToFile() {
    if (reader_ && !fromFile_ && length_ < DigestedBytes) {
        fromFile_ = true;
        worker_ = std::thread(&TextDigest::hashFromFile, this, length_);
    }
}

void TextDigest::stopFollowing() {
    if (worker_.joinable())
        worker_.join();
    reader_ = nullptr;
}

void TextDigest::hashFromFile(qint64 offset) {
    std::vector<char> buffer(LineReader::ReadSize);
    while (offset < DigestedBytes) {
        const qint64 n = reader_->readAt(
            offset, buffer.data(), std::min<qint64>(qint64(buffer.size()), DigestedBytes - offset));
        if (n <= 0)
            return;
        // The text ends at the first byte 26.
        const QByteArrayView piece(buffer.data(), n);
        const qsizetype end = piece.indexOf(char(26));
        hash_->addData(end < 0 ? piece : piece.first(end));
        if (end >= 0)
            return;
        offset += n;
    }
}

QString TextDigest::hex() {
    stopFollowing();
    if (length_ > DigestedBytes)
        hash_->addData(QByteArray::number(length_));
    return QString::fromLatin1(hash_->result().toHex());
}

namespace {

// Below this a stretch would not pay for its thread.
constexpr qint64 ShortestStretch = 16 * 1024 * 1024;
constexpr int MostStretches = 4;

// A stretch of the file [from, to) read on its own, its lines counted from the one under way at
// its start.
struct Stretch {
    qint64 from = 0;
    qint64 to = -1;         // -1: to the end of the file
    qint64 end = 0;         // where the reading stopped
    bool textEnded = false; // before `to`: a byte 26, the end of the file or a read error
    bool crSeen = false;
    Utf8Check utf8;
    // Counted by the LF rule as long as no CR has come, and by the CR rules throughout: before
    // the first CR, the whole text is their line 1.
    PairLines byLf, byCr;
};

// With a byte order mark the text is UTF-8 whatever it holds, and its characters count. Only the
// stretch that begins the file hands its bytes to `text`.
void readStretch(const LineReader &reader, Stretch &s, bool bom, TextDigest *text) {
    std::vector<char> buffer(LineReader::ReadSize);
    qint64 offset = s.from;
    while (s.to < 0 || offset < s.to) {
        const qint64 wanted =
            s.to < 0 ? LineReader::ReadSize : std::min(LineReader::ReadSize, s.to - offset);
        const qint64 n = reader.readAt(offset, buffer.data(), wanted);
        if (n <= 0) {
            s.textEnded = true;
            break;
        }
        QByteArrayView chunk(buffer.data(), n);
        const qsizetype endOfText = chunk.indexOf(char(26));
        if (endOfText >= 0)
            chunk = chunk.first(endOfText);
        if (text)
            text->add(chunk);
        const QByteArrayView counted =
            offset == 0 && bom ? chunk.sliced(std::min<qsizetype>(3, chunk.size())) : chunk;
        offset += chunk.size();
        if (!bom && s.utf8.possible())
            s.utf8.feed(counted);
        const bool characters = bom || s.utf8.possible();
        if (!s.crSeen) {
            const qsizetype cr = counted.indexOf(CR);
            s.crSeen = cr >= 0;
            s.byLf.count(s.crSeen ? counted.first(cr) : counted, LineRules{LF, false}, characters);
        }
        s.byCr.count(counted, LineRules{}, characters);
        if (endOfText >= 0) {
            s.textEnded = true;
            break;
        }
    }
    s.end = offset;
}

// Where a stretch may begin, at or after `near`: at a byte below 128 that is not the LF of a
// CR LF. Valid UTF-8 is between characters there, and no line rule joins the byte to the one
// before. -1 when none comes within a few kilobytes.
qint64 stretchStart(const LineReader &reader, qint64 near) {
    char window[4096];
    const qint64 n = reader.readAt(near - 1, window, sizeof window);
    for (qint64 i = 1; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(window[i]);
        if (byte < 0x80 && !(byte == LF && window[i - 1] == CR))
            return near - 1 + i;
    }
    return -1;
}

std::vector<qint64> stretchesNear(const LineReader &reader) {
    const qint64 size = reader.size();
    const int count = int(std::clamp<qint64>(
        std::min<qint64>(QThread::idealThreadCount(), size / ShortestStretch), 1, MostStretches));
    std::vector<qint64> near;
    for (int k = 1; k < count; ++k)
        near.push_back(size / count * k);
    return near;
}

} // namespace

TaskScan scanTask(LineReader &reader, TextDigest *text) {
    return scanTask(reader, text, stretchesNear(reader));
}

TaskScan scanTask(LineReader &reader, TextDigest *text, const std::vector<qint64> &near) {
    reader.setRules(LineRules{});
    char head[3] = {};
    const bool bom = reader.readAt(0, head, 3) == 3 && std::memcmp(head, Bom, 3) == 0;

    std::vector<Stretch> stretches(1);
    for (const qint64 offset : near) {
        const qint64 from = offset > stretches.back().from ? stretchStart(reader, offset) : -1;
        if (from > std::max<qint64>(stretches.back().from, bom ? 3 : 0)) {
            stretches.back().to = from;
            Stretch &next = stretches.emplace_back();
            next.from = from;
            next.byLf.bothParities = next.byCr.bothParities = true;
        }
    }
    if (text)
        text->follow(reader);
    // The first stretch on this thread, the others on threads of their own, or here should the
    // system refuse a thread. A thread joins as it goes out of scope, also on an exception.
    {
        std::vector<std::jthread> threads;
        threads.reserve(stretches.size());
        for (size_t k = 1; k < stretches.size(); ++k) {
            try {
                threads.emplace_back(readStretch, std::cref(reader), std::ref(stretches[k]), bom,
                                     nullptr);
            } catch (const std::system_error &) {
                readStretch(reader, stretches[k], bom, nullptr);
            }
        }
        readStretch(reader, stretches[0], bom, text);
    }

    // The stretches in order, up to the one where the text ended.
    Stretch &first = stretches[0];
    bool utf8 = first.utf8.valid();
    bool multibyte = first.utf8.multibyte();
    qint64 end = first.end;
    bool ended = first.textEnded;
    for (size_t k = 1; k < stretches.size() && !ended; ++k) {
        const Stretch &s = stretches[k];
        if (text)
            text->skip(s.end - s.from);
        first.byLf.append(s.byLf);
        first.byCr.append(s.byCr);
        first.crSeen = first.crSeen || s.crSeen;
        utf8 = utf8 && s.utf8.valid();
        multibyte = multibyte || s.utf8.multibyte();
        end = s.end;
        ended = s.textEnded;
    }
    if (text)
        text->stopFollowing();
    reader.seek(end);

    TaskScan scan;
    scan.format.bom = bom;
    scan.format.lfLines = !first.crSeen;
    scan.format.utf8 = bom || (utf8 && multibyte);
    const PairLines &lines = first.crSeen ? first.byCr : first.byLf;
    scan.lengthOfFirstLines = scan.format.utf8 ? lines.characters[0] : lines.bytes[0];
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
