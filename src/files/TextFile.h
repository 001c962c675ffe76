// The line rules of the trainer's text files and their Windows-1251 text.
//
// A line ends at a carriage return; one line feed right after it belongs to the terminator; any
// other line feed is part of the line. A byte 26 ends the text and is never read past. The last
// line needs no terminator. Written lines end with CR LF.
#pragma once

#include "ByteScan.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <stdexcept>
#include <vector>

// The input/output error of a checked file operation.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a file line by line through a fixed buffer, so that a file is never held whole.
class LineReader {
public:
    explicit LineReader(const QString &fileName);
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    bool open();
    // Reads a file that is open for reading already, and closes it (also when it cannot read it).
    bool open(int handle);
    void close();
    // No byte left, or the next byte is 26.
    bool atEnd();
    // The next line's bytes, its terminator consumed.
    QByteArray readLine();
    // Consumes the next line and returns its length in bytes.
    qint64 skipLine();
    // Reads the rest of the text two lines at a time: the total length of each pair's first line.
    qint64 lengthOfFirstLines();
    // A read failed since the file was opened (reading then behaves as at the end).
    bool failed() const { return failed_; }
    // What went wrong, in Ukrainian.
    QString errorText() const;
    QString fileName() const { return file_.fileName(); }

private:
    template <typename Sink> void consumeLine(Sink &&sink);
    bool fill();

    QFile file_;
    std::vector<char> buffer_;
    qsizetype pos_ = 0;
    qsizetype end_ = 0;
    qsizetype eot_ = 0;          // the first byte 26 in the buffer, or end_
    bytescan::Scanner lineEnds_; // the CRs of the buffer before eot_
    bool eof_ = false;
    bool failed_ = false;
    int error_ = 0; // the system's error number of the failed read
};

QString fromCp1251(QByteArrayView bytes);

// Windows-1251 bytes for a text that must stay one line of a text file: CR, LF and byte 26
// become blanks, and characters the code page lacks become "?".
QByteArray toCp1251Line(QStringView text);

// The lines joined as the files are written, each ended by CR LF.
QByteArray joinLines(const std::vector<QByteArray> &lines);
