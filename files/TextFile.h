// The line rules of the trainer's text files and their Windows-1251 text.
//
// A line ends at a carriage return; one line feed right after it belongs to the terminator; any
// other line feed is part of the line. A byte 26 ends the text and is never read past. The last
// line needs no terminator. Written lines end with CR LF. A task file without any CR ends its
// lines at LF instead (TaskText.h): the reader takes the terminator as a rule.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

// The input/output error of a checked file operation.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What ends a line.
struct LineRules {
    char terminator = '\r';
    // One LF right after the terminator belongs to it (CR LF).
    bool lfAfter = true;
};

// Reads a file line by line through a fixed buffer, so that a file is never held whole.
class LineReader {
public:
    // Bytes read at a time: small enough to stay in the processor's cache while they are scanned;
    // larger reads run slower.
    static constexpr qint64 ReadSize = 64 * 1024;

    explicit LineReader(const QString &fileName);
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    // Opens regular files only: a FIFO, a device or a socket (also behind a link) would block
    // the open or never end, and is refused as a file that cannot be opened.
    bool open();
    // Reads a file that is open for reading already, and closes it (also when it cannot read it).
    bool open(int handle);
    void close();
    // Back to the first byte, for another reading of the open file.
    bool rewind() { return seek(0); }
    // To the byte at offset, the reading's rules and limit kept.
    bool seek(qint64 offset);
    // The open file's size now, or -1.
    qint64 size() const;
    void setRules(const LineRules &rules);
    // Reads no more than `bytes` more of the file: what lies beyond reads as its end.
    void limitTo(qint64 bytes) { left_ = bytes; }

    // No byte left, or the next byte is 26.
    bool atEnd();
    // The next line's bytes, its terminator consumed.
    QByteArray readLine();
    // The next line's bytes, cut after its first maxUnits characters: a character is a byte, or,
    // in UTF-8, a byte that does not continue a character (with the bytes that continue it). The
    // whole line's count of characters goes to *units when asked for.
    QByteArray readLine(qsizetype maxUnits, bool utf8, qint64 *units = nullptr);
    // Consumes the next line and returns its length in bytes.
    qint64 skipLine();
    // Consumes up to n bytes of the text.
    void skipBytes(qsizetype n);
    // Up to `size` bytes of the open file from `offset`, apart from the reading above: it moves
    // nothing, and another thread may call it while this one reads on. -1 on an error.
    qint64 readAt(qint64 offset, char *data, qint64 size) const;
    // The next bytes of the text as they come, up to a byte 26 or the end of the buffer, and
    // consumed; empty at the end of the text. The view lasts until the next call.
    QByteArrayView readChunk();

    // A read failed since the file was opened (reading then behaves as at the end).
    bool failed() const { return failed_; }
    // What went wrong, in Ukrainian.
    QString errorText() const;
    QString fileName() const { return fileName_; }

private:
    template <typename Sink> void consumeLine(Sink &&sink);
    bool fill();

    QString fileName_;
    QFile file_;
    LineRules rules_;
    std::vector<char> buffer_;
    qsizetype pos_ = 0;
    qsizetype end_ = 0;
    qsizetype eot_ = 0; // the first byte 26 in the buffer, or end_
    qint64 left_ = -1;  // bytes that may still be read, or -1: all
    bool eof_ = false;
    bool failed_ = false;
    int error_ = 0; // the system's error number of the failed read
    // The open file's descriptor, for readAt: kept apart from QFile's state, which reading changes.
    int handle_ = -1;
};

QString fromCp1251(QByteArrayView bytes);

// Windows-1251 bytes for a text that must stay one line of a text file: CR, LF and byte 26
// become blanks, and characters the code page lacks become "?".
QByteArray toCp1251Line(QStringView text);

// The byte of the code page for a character, or none.
std::optional<char> cp1251Byte(char16_t c);

// The lines joined as the files are written, each ended by CR LF.
QByteArray joinLines(const std::vector<QByteArray> &lines);
