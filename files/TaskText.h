// How a task file's text is read: its code page, its line ends, and the counting pass that finds
// both while it counts the text for the progress bar.
//
// A task file is Windows-1251 with CR line ends, unless its text shows otherwise:
// - a file that starts with the UTF-8 byte order mark is UTF-8 (the mark is not part of line 1);
// - a file that is valid UTF-8 throughout and holds at least one multi-byte sequence is UTF-8
//   (Windows-1251 text practically never is);
// - a file that holds no CR at all ends its lines at LF; a file with any CR keeps the CR rules.
// The text is what comes before the first byte 26, after the byte order mark: what follows a 26
// is never read, so it decides nothing. A line keeps its first MaxLineLength characters; the rest
// of it is skipped (the progress bar still counts it).
#pragma once

#include "TextFile.h"

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <thread>
#include <vector>

// More than 400 times the width of the edit line, far above any real exercise: a line edit lays
// out its whole text at each key, which for a line of millions of characters takes seconds and
// gigabytes. It is also the most a line edit holds by default.
constexpr qsizetype MaxLineLength = 32767;

struct TaskFormat {
    bool utf8 = false;    // UTF-8, otherwise Windows-1251
    bool bom = false;     // the text starts after a UTF-8 byte order mark
    bool lfLines = false; // no CR in the text: a line ends at LF
    bool operator==(const TaskFormat &) const = default;
};

struct TaskScan {
    TaskFormat format;
    // Characters of each pair's first line.
    qint64 lengthOfFirstLines = 0;
};

// The SHA-256 of a task file's text, which tells a changed text apart: of the whole text (what
// sha256sum gives for a file without a byte 26) up to DigestedBytes. A longer text, which no
// exercise is, is told by its first DigestedBytes followed by its length in decimal, so that
// Start does not spend seconds on hundreds of megabytes.
class TextDigest {
public:
    static constexpr qint64 DigestedBytes = 4 * 1024 * 1024;
    TextDigest();
    TextDigest(const TextDigest &) = delete;
    TextDigest &operator=(const TextDigest &) = delete;
    ~TextDigest();

    // The text's bytes in order, in pieces split anywhere.
    void add(QByteArrayView bytes);
    // The bytes to be added come from the reader's file, from its first byte on: past the
    // first piece, the rest of the DigestedBytes is read from the file on a thread of its own
    // while the caller reads on (hashing 4 MiB takes about as long as reading 200 MB), until
    // stopFollowing(), which waits for it. A file that changes meanwhile has no defined digest.
    void follow(const LineReader &reader) { reader_ = &reader; }
    // Bytes of the text that follow, read by someone else: the digest reads from the file what
    // it needs of them. Only while following.
    void skip(qint64 bytes);
    void stopFollowing();
    QString hex();

private:
    // What is still to be digested is read from the followed file, on a thread, from here on.
    void leaveRestToFile();
    void hashFromFile(qint64 offset);

    struct Sha256;
    std::unique_ptr<Sha256> hash_;
    qint64 length_ = 0;
    const LineReader *reader_ = nullptr;
    bool fromFile_ = false; // the thread hashes what follows the first piece
    std::thread worker_;
};

// Reads the opened file to the end of its text, once: its format and the length of its pairs'
// first lines; the bytes read also go to `text` when given. Read errors end the reading as the
// end of the file would; the reader is left at the end of what was read. A text of tens of
// megabytes is read in stretches, each on a core of its own (up to four).
TaskScan scanTask(LineReader &reader, TextDigest *text = nullptr);
// The same with stretches that begin near the given offsets, in rising order (for tests).
TaskScan scanTask(LineReader &reader, TextDigest *text, const std::vector<qint64> &stretchesNear);

// Sets the reader at the start of the text with the format's line rules.
void startText(LineReader &reader, const TaskFormat &format);

// The next line of the text, decoded and cut to MaxLineLength characters; the whole line's
// count of characters goes to *length when asked for.
QString readTaskLine(LineReader &reader, const TaskFormat &format, qint64 *length = nullptr);

// UTF-8 bytes of one line; a byte that is not part of a valid character reads as U+FFFD.
QString fromUtf8Line(QByteArrayView bytes);

// Characters as the progress bar counts them: Unicode code points.
qsizetype characterCount(QStringView text);

// The lines of pairs, counted a buffer at a time: the count carries over from one buffer to the
// next, wherever the text is split. Index 0 counts the first line of each pair, 1 the second.
struct PairLines {
    qint64 bytes[2] = {0, 0};
    // Characters of UTF-8: the bytes that do not continue a character.
    qint64 characters[2] = {0, 0};
    bool odd = false;      // an odd number of line ends so far: a second line is under way
    bool afterEnd = false; // the last byte counted ended a line
    // The characters of the second lines count too: for a text whose first line may be either.
    bool bothParities = false;

    // Counts the characters too when utf8 holds.
    void count(QByteArrayView text, const LineRules &rules, bool utf8);
    // The lines of the text that follows, counted from a start of their own: its first byte
    // goes on with the line under way here, and is not the LF of a CR LF.
    void append(const PairLines &next);
};

// Checks UTF-8 as it comes, a piece at a time, pieces split anywhere: overlong forms, surrogates
// and code points above U+10FFFF are faults too.
class Utf8Check {
public:
    void feed(QByteArrayView bytes);
    // Everything fed so far is whole, valid UTF-8.
    bool valid() const { return state_ == 0; }
    // No fault found yet (a character may still be open).
    bool possible() const { return state_ != Fault; }
    // A byte above 127 was fed.
    bool multibyte() const { return multibyte_; }
    // Bytes fed before the first faulty character, or all of them.
    qint64 validBytes() const { return possible() ? fed_ : faultAt_; }

private:
    static constexpr quint64 Fault = 6;
    quint64 state_ = 0;
    bool multibyte_ = false;
    qint64 fed_ = 0;
    qint64 faultAt_ = 0;
    qint64 sequenceStart_ = 0; // where the character open at the end of the last piece began
};
