/*
 * Reads a text file by lines or chunks through one buffer, and converts between Windows-1251 bytes
 * and QString. The line readers share consumeLine, which finds the line's end and hands the bytes
 * to a callback; fill loads the next buffer when the present one is used up. Within a buffer pos_
 * <= eot_ <= end_ holds: pos_ is the next byte to read, eot_ the first byte 26 or else end_. A
 * reader must be opened before it is used, and readAt works beside all this without touching the
 * buffer.
 */
#include "TextFile.h"

#include "ErrorText.h"

#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char EndOfText = 26;

bool continuesCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
} // namespace

LineReader::LineReader(const QString &fileName) : fileName_(fileName) {}

bool LineReader::open() {
    // Opening a FIFO for reading waits for a writer, and a tape may rewind on open: O_NONBLOCK
    // keeps the open from waiting, and the type is asked of the opened file, so that nothing can
    // be swapped in between.
    const int fd = ::open(QFile::encodeName(fileName_).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Folders, devices and pipes are turned away here, before anything is read from them.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return open(fd);
}

// Takes over the handle: it is closed here on failure, and by file_ later on. The file is
// unbuffered because buffer_ already does that work.
bool LineReader::open(int handle) {
    pos_ = end_ = eot_ = 0;
    eof_ = failed_ = false;
    error_ = 0;
    left_ = -1;
    if (!file_.open(handle, QIODevice::ReadOnly | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        handle_ = -1;
        return false;
    }
    handle_ = handle;
    buffer_.resize(ReadSize);
    return true;
}

void LineReader::close() {
    file_.close();
    handle_ = -1;
    buffer_.clear();
    buffer_.shrink_to_fit();
    pos_ = end_ = eot_ = 0;
    // Makes fill refuse to read until the reader is opened again.
    eof_ = true;
}

// Drops the buffer and clears eof_, so reading can go on even after the end was reached. An
// earlier failure stays recorded.
bool LineReader::seek(qint64 offset) {
    if (!file_.isOpen() || !file_.seek(offset))
        return false;
    pos_ = end_ = eot_ = 0;
    eof_ = false;
    return true;
}

qint64 LineReader::size() const {
    struct stat st {};
    return handle_ >= 0 && ::fstat(handle_, &st) == 0 ? qint64(st.st_size) : -1;
}

void LineReader::setRules(const LineRules &rules) {
    rules_ = rules;
}

// Overwrites the whole buffer, so it may be called only when pos_ has reached end_.
bool LineReader::fill() {
    if (eof_)
        return false;
    errno = 0;
    // A negative left_ means no limit. With left_ at 100 at most 100 bytes are asked for, and once
    // it is down to 0 the next call ends the file.
    const qint64 wanted =
        left_ < 0 ? qint64(buffer_.size()) : std::min<qint64>(left_, buffer_.size());
    const qint64 n = wanted > 0 ? file_.read(buffer_.data(), wanted) : 0;
    if (n > 0 && left_ > 0)
        left_ -= n;
    if (n <= 0) {
        if (n < 0) {
            failed_ = true;
            error_ = errno;
        }
        eof_ = true;
        pos_ = end_ = eot_ = 0;
        return false;
    }
    pos_ = 0;
    end_ = n;
    const void *eot = std::memchr(buffer_.data(), EndOfText, size_t(n));
    // Ten bytes with a 26 at index 4 give eot_ 4 and end_ 10.
    eot_ = eot ? static_cast<const char *>(eot) - buffer_.data() : n;
    return true;
}

QString LineReader::errorText() const {
    return fileErrorText(file_.error(), error_);
}

// May read from the file to find out. A byte 26 is not stepped over, so the answer stays true on
// later calls.
bool LineReader::atEnd() {
    if (pos_ == end_ && !fill())
        return true;
    return buffer_[pos_] == EndOfText;
}

// The sink gets the line without its terminator, in as many pieces as the buffers split it into,
// and some may be empty. At the end of the text it may not be called at all, so callers tell an
// empty line from the end by atEnd.
template <typename Sink> void LineReader::consumeLine(Sink &&sink) {
    for (;;) {
        if (pos_ == end_ && !fill())
            return;
        const char *begin = buffer_.data() + pos_;
        const qsizetype avail = eot_ - pos_;
        const char *terminator =
            static_cast<const char *>(std::memchr(begin, rules_.terminator, size_t(avail)));
        const qsizetype span = terminator ? terminator - begin : avail;
        sink(begin, span);
        pos_ += span;
        if (terminator) {
            ++pos_;
            // The LF can be the first byte of the next buffer, hence the fill. Overwriting the old
            // bytes is fine, as the sink has already had them.
            if (rules_.lfAfter && (pos_ < end_ || fill()) && buffer_[pos_] == LF)
                ++pos_;
            return;
        }
        // The text ends here; the 26 stays unread so the file reads as ended.
        if (eot_ < end_)
            return;
    }
}

QByteArray LineReader::readLine() {
    QByteArray line;
    consumeLine([&line](const char *data, qsizetype n) { line.append(data, n); });
    return line;
}

// Keeps at most maxUnits characters but consumes the whole line, and *units gets the full count.
// The count and `full` live outside the callback because a line may come in several pieces.
QByteArray LineReader::readLine(qsizetype maxUnits, bool utf8, qint64 *units) {
    QByteArray line;
    qint64 count = 0;
    bool full = false;
    consumeLine([&](const char *data, qsizetype n) {
        if (!utf8) {
            if (!full) {
                const qsizetype keep = std::min<qsizetype>(n, maxUnits - line.size());
                line.append(data, keep);
                full = line.size() == maxUnits;
            }
            count += n;
            return;
        }
        for (qsizetype i = 0; i < n; ++i) {
            // The cut falls where the first character too many begins, so no character is split.
            // With maxUnits 2, a one-byte, a two-byte and a one-byte character count 1, 2 and 3,
            // and the first three bytes are kept. The increment comes before the test of `full`,
            // so counting goes on after the cut.
            if (!continuesCharacter(data[i]) && ++count > maxUnits && !full) {
                full = true;
                line.append(data, i);
            }
        }
        if (!full)
            line.append(data, n);
    });
    if (units)
        *units = count;
    return line;
}

// The length is in bytes, whatever the encoding, and leaves out the line end.
qint64 LineReader::skipLine() {
    qint64 length = 0;
    consumeLine([&length](const char *, qsizetype n) { length += n; });
    return length;
}

void LineReader::skipBytes(qsizetype n) {
    while (n > 0 && !atEnd()) {
        const qsizetype step = std::min(n, eot_ - pos_);
        pos_ += step;
        n -= step;
    }
}

// pread leaves the file position alone, so several threads may call this on one open reader. It
// may return fewer bytes than asked for, 0 at the end of the file and -1 on an error.
qint64 LineReader::readAt(qint64 offset, char *data, qint64 size) const {
    for (;;) {
        const ssize_t n = ::pread(handle_, data, size_t(size), off_t(offset));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// The view points into buffer_, so it holds only until the next refill or close. An empty view
// means the text has ended.
QByteArrayView LineReader::readChunk() {
    if (atEnd())
        return {};
    const QByteArrayView chunk(buffer_.data() + pos_, eot_ - pos_);
    pos_ = eot_;
    return chunk;
}

QString fromCp1251(QByteArrayView bytes) {
    // A single-byte code page carries no state from one call to the next.
    static QStringDecoder decoder("windows-1251");
    return decoder.decode(bytes);
}

std::optional<char> cp1251Byte(char16_t c) {
    if (c < 0x80)
        return char(c);
    // The decoder's own table, turned round, so that writing is the exact inverse of reading: a
    // library encoder drops what it deems invisible (U+200D, U+FEFF) and a trailing unpaired
    // surrogate instead of writing "?" for them.
    using Entry = std::pair<char16_t, char>;
    static const std::vector<Entry> upperHalf = [] {
        std::vector<Entry> table;
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char byte = char(b);
            const QString c = fromCp1251(QByteArrayView(&byte, 1));
            if (c.size() == 1 && c[0] != QChar::ReplacementCharacter)
                table.emplace_back(c[0].unicode(), byte);
        }
        // The binary search below needs the table in character order.
        std::sort(table.begin(), table.end());
        return table;
    }();
    const auto found = std::lower_bound(upperHalf.begin(), upperHalf.end(), c,
                                        [](const Entry &e, char16_t key) { return e.first < key; });
    if (found != upperHalf.end() && found->first == c)
        return found->second;
    return std::nullopt;
}

QByteArray toCp1251Line(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Written as they are, these would end the line or the text when the file is read back.
        if (c == CR || c == LF || c == EndOfText) {
            bytes += ' ';
        } else if (const std::optional<char> byte = cp1251Byte(c)) {
            bytes += *byte;
        } else {
            // A character outside the BMP is one "?", not two.
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            bytes += '?';
        }
    }
    return bytes;
}

// The last line gets its CR LF too; no lines give an empty array.
QByteArray joinLines(const std::vector<QByteArray> &lines) {
    QByteArray out;
    for (const QByteArray &line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}
