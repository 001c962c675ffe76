/*
 * Reads byte lines ended by CR or CR LF through a buffer, and converts text to and from
 * Windows-1251. After open() succeeds, fill() replaces the buffer whenever pos_ reaches end_, and
 * eot_ marks the first byte 26 in it or, without one, its end. The line methods share consumeLine,
 * which hands over a line's bytes in pieces, so lengths are counted without building the line.
 */
#include "TextFile.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>

namespace {
constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char EndOfText = 26;
// Small enough to stay in the processor's cache while it is scanned: larger reads run slower.
constexpr qsizetype BufferSize = 64 * 1024;
} // namespace

LineReader::LineReader(const QString &fileName) : file_(fileName) {}

bool LineReader::open() {
    pos_ = end_ = eot_ = 0;
    eof_ = failed_ = false;
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    buffer_.resize(BufferSize);
    return true;
}

void LineReader::close() {
    file_.close();
    buffer_.clear();
    buffer_.shrink_to_fit();
    pos_ = end_ = eot_ = 0;
    // With eof_ set, atEnd() holds after closing and never looks into the freed buffer.
    eof_ = true;
}

bool LineReader::fill() {
    if (eof_)
        return false;
    const qint64 n = file_.read(buffer_.data(), qint64(buffer_.size()));
    // A failed read ends the text as the end of the file does; only failed_ tells them apart.
    if (n <= 0) {
        if (n < 0)
            failed_ = true;
        eof_ = true;
        pos_ = end_ = eot_ = 0;
        return false;
    }
    pos_ = 0;
    end_ = n;
    const void *eot = std::memchr(buffer_.data(), EndOfText, size_t(n));
    eot_ = eot ? static_cast<const char *>(eot) - buffer_.data() : n;
    return true;
}

bool LineReader::atEnd() {
    if (pos_ == end_ && !fill())
        return true;
    return buffer_[pos_] == EndOfText;
}

// A line that crosses the buffer's end reaches the sink in several calls. A lone LF ends no line
// and is passed on as text.
template <typename Sink> void LineReader::consumeLine(Sink &&sink) {
    for (;;) {
        if (pos_ == end_ && !fill())
            return;
        const char *begin = buffer_.data() + pos_;
        const qsizetype avail = eot_ - pos_;
        const char *cr = static_cast<const char *>(std::memchr(begin, CR, size_t(avail)));
        const qsizetype span = cr ? cr - begin : avail;
        sink(begin, span);
        pos_ += span;
        if (cr) {
            ++pos_;
            // The CR may be the buffer's last byte, so the next buffer is fetched to see whether
            // an LF belongs to it.
            if ((pos_ < end_ || fill()) && buffer_[pos_] == LF)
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

qint64 LineReader::skipLine() {
    qint64 length = 0;
    consumeLine([&length](const char *, qsizetype n) { length += n; });
    return length;
}

// Sums the first line of each pair, without line ends: lines of 5, 6 and 7 bytes give 5 + 7 = 12.
qint64 LineReader::lengthOfFirstLines() {
    qint64 total = 0;
    while (!atEnd()) {
        consumeLine([&total](const char *, qsizetype n) { total += n; });
        if (!atEnd())
            consumeLine([](const char *, qsizetype) {});
    }
    return total;
}

QString fromCp1251(QByteArrayView bytes) {
    // A single-byte code page carries no state from one call to the next.
    static QStringDecoder decoder("windows-1251");
    return decoder.decode(bytes);
}

// Line breaks and 26 become spaces, so the result stays one line and cannot end the text early for
// LineReader.
QByteArray toCp1251Line(QStringView text) {
    QString safe = text.toString();
    for (QChar &c : safe)
        if (c == QChar(CR) || c == QChar(LF) || c == QChar(EndOfText))
            c = QLatin1Char(' ');
    QStringEncoder encoder("windows-1251");
    QByteArray bytes = encoder.encode(safe);
    // The encoder writes 26 for what the code page lacks; no real 26 is left to confuse with it.
    bytes.replace(EndOfText, '?');
    return bytes;
}

QByteArray joinLines(const std::vector<QByteArray> &lines) {
    QByteArray out;
    for (const QByteArray &line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}
