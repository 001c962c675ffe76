/*
 * Checks a task file and gathers remarks on what would trouble a pupil. checkTask and
 * checkTaskBytes both end in checkOpened, which goes through the text three times with one
 * LineReader: for the line ends, for the format and for the lines themselves. The lines go to
 * Pairs, which matches them by twos and passes the shown ones to LineLook. Remarks from all of
 * these go through one Remarks object, which limits how many of a kind are kept, and are put in
 * line order at the end.
 */
#include "TaskCheck.h"

#include "Alignment.h"
#include "BoundedRead.h"
#include "ErrorText.h"
#include "TextFile.h"

#include <algorithm>
#include <cerrno>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = TaskRemark::Kind;

constexpr char CR = '\r';
constexpr char LF = '\n';

// Keeps the first KeptRemarks remarks of each kind and only counts the later ones, so that a file
// with one fault on every line cannot flood the list or crowd out other kinds.
class Remarks {
public:
    explicit Remarks(TaskCheck &check) : check_(check) {}
    void add(TaskRemark remark) {
        // A kind not met before starts at 0 in the map. The count goes on past the limit: with a
        // limit of 3, five remarks of a kind leave three kept and notKept at 2.
        if (kept_[remark.kind]++ < qint64(KeptRemarks))
            check_.remarks.push_back(remark);
        else
            ++check_.notKept[remark.kind];
    }

private:
    TaskCheck &check_;
    std::map<Kind, qint64> kept_;
};

// The line ends as they are in the file; whether it starts as UTF-16 does; the bytes of its text.
qint64 countLineEnds(LineReader &reader, TaskCheck &check, bool &utf16) {
    qint64 offset = 0;
    // It lives outside the loop over the chunks, because a CR can end one chunk and its LF begin
    // the next.
    qint64 pendingCr = -1; // a CR whose follower is not known yet
    bool first = true;
    for (QByteArrayView chunk = reader.readChunk(); !chunk.isEmpty(); chunk = reader.readChunk()) {
        if (first) {
            first = false;
            utf16 = chunk.startsWith("\xFF\xFE") || chunk.startsWith("\xFE\xFF");
        }
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            const char c = chunk[i];
            if (c != CR && c != LF)
                continue;
            const qint64 o = offset + i;
            if (pendingCr >= 0) {
                // Only an LF right after the CR makes a pair; otherwise the CR was alone, and the
                // present character is judged anew below. In "a CR LF b CR CR LF" this counts two
                // CR LF and one lone CR.
                const bool follows = o == pendingCr + 1 && c == LF;
                pendingCr = -1;
                if (follows) {
                    ++check.crLf;
                    continue;
                }
                ++check.loneCr;
            }
            if (c == CR)
                pendingCr = o;
            else
                ++check.loneLf;
        }
        offset += chunk.size();
    }
    // A CR as the very last character has no follower to settle it in the loop.
    if (pendingCr >= 0)
        ++check.loneCr;
    return offset;
}

// What the pupil meets in one shown line, and in a pair what they have to type.
class LineLook {
public:
    LineLook(const CheckTools &tools, Remarks &remarks) : tools_(tools), remarks_(remarks) {}

    // Does the checks that need one line alone. The character checks work without tools; the width
    // is measured only where the tools can measure.
    void line(qint64 number, const QString &text) {
        unseen(number, codePoints(text));
        if (!tools_.width || text.isEmpty())
            return;
        const int width = tools_.width(text);
        if (width > tools_.room)
            remarks_.add({Kind::TooWide, number, 0, 0,
                          charactersTooMany(text, tools_.room, tools_.width), width});
    }

    // The correct line's characters that no layout types, where the faulty line does not give
    // them: those the pupil would have to type.
    void pair(qint64 number, const QString &correct, const QString &faulty) {
        // Without keyboard descriptions nothing can be said about typing, so nothing is reported.
        if (!tools_.typable)
            return;
        const QSet<char32_t> &typable = *tools_.typable;
        // What has a remark of its own is left out.
        const auto untypable = [&](char32_t c) {
            return c != U'\n' && !typable.contains(c) && !invisible(c) && c != U'\t';
        };
        const std::u32string target = codePoints(correct);
        // Most of the work is in aligning the two lines, so it is skipped when the layouts can
        // type everything.
        if (std::none_of(target.begin(), target.end(), untypable))
            return;
        const std::vector<bool> kept = keptFrom(codePoints(faulty), target, untypable);
        // A character kept from the faulty line is already there and need not be typed, so only
        // the others are reported. Columns count whole characters from 1, not UTF-16 units.
        for (std::size_t i = 0; i < target.size(); ++i)
            if (!kept[i] && untypable(target[i]))
                remarks_.add({Kind::Untypable, number, qint64(i) + 1, target[i]});
    }

private:
    static bool noBreak(char32_t c) { return c == 0xA0 || c == 0x2007 || c == 0x202F; }
    static bool zeroWidth(char32_t c) {
        return c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF;
    }
    static bool invisible(char32_t c) { return noBreak(c) || zeroWidth(c); }
    static bool cyrillic(char32_t c) { return c >= 0x400 && c <= 0x4FF; }
    static bool latin(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

    // What the pupil cannot tell apart from something else, or not see at all.
    void unseen(qint64 number, const std::u32string &t) {
        const qint64 n = qint64(t.size());
        // Outside the line it gives 0, which is no letter, so the tests of neighbours need no
        // bounds of their own.
        const auto at = [&](qint64 i) { return i >= 0 && i < n ? t[std::size_t(i)] : U'\0'; };
        for (qint64 i = 0; i < n; ++i) {
            const char32_t c = t[std::size_t(i)];
            const qint64 column = i + 1;
            if (c == U' ') {
                // The order of the tests gives each space one remark at most. In "a  b" only the
                // second space is reported, at column 3; two spaces at the start give a leading
                // and a doubled one.
                if (i == 0)
                    remarks_.add({Kind::LeadingSpace, number, column});
                else if (i == n - 1)
                    remarks_.add({Kind::TrailingSpace, number, column});
                else if (at(i - 1) == U' ')
                    remarks_.add({Kind::DoubledSpace, number, column});
            } else if (noBreak(c)) {
                remarks_.add({Kind::NoBreakSpace, number, column, c});
            } else if (zeroWidth(c)) {
                remarks_.add({Kind::ZeroWidth, number, column, c});
            } else if (c == U'\t') {
                remarks_.add({Kind::Tab, number, column});
            } else if (c == U'?' && QChar::isLetter(at(i - 1)) && QChar::isLetter(at(i + 1))) {
                // A question mark between two letters is rarely punctuation; it is what a
                // conversion leaves for a character it cannot write.
                remarks_.add({Kind::LostCharacter, number, column});
            }
        }
        // Words of letters (and apostrophes inside them) that mix the two scripts: the letters
        // of the script the word has fewer of, Latin ones when it has as many.
        for (qint64 start = 0; start < n;) {
            if (!QChar::isLetter(t[std::size_t(start)])) {
                ++start;
                continue;
            }
            qint64 end = start;
            qint64 cyr = 0;
            qint64 lat = 0;
            // Letters of other scripts belong to the word but count for neither side. A digit or a
            // hyphen ends it, so two scripts joined by a hyphen are two words and not a mixture.
            while (end < n &&
                   (QChar::isLetter(t[std::size_t(end)]) || t[std::size_t(end)] == U'\'' ||
                    t[std::size_t(end)] == U'’' || t[std::size_t(end)] == U'ʼ')) {
                cyr += cyrillic(t[std::size_t(end)]);
                lat += latin(t[std::size_t(end)]);
                ++end;
            }
            // A Latin "c" before the Cyrillic "лово" gives lat = 1 and cyr = 4, so the Latin
            // letter at column 1 is reported.
            if (cyr && lat)
                for (qint64 i = start; i < end; ++i)
                    if (lat <= cyr ? latin(t[std::size_t(i)]) : cyrillic(t[std::size_t(i)]))
                        remarks_.add({Kind::OtherScript, number, i + 1, t[std::size_t(i)]});
            // The word has at least its first letter, so end is past start and the loop moves on.
            start = end;
        }
    }

    const CheckTools &tools_;
    Remarks &remarks_;
};

// The pairs as a run takes them: the first always; from the second on, until a pair with an
// empty or missing line, after which nothing is shown.
class Pairs {
public:
    Pairs(TaskCheck &check, Remarks &remarks, LineLook &look)
        : check_(check), remarks_(remarks), look_(look) {}

    // Lines must come one by one, numbered from 1: an odd one is held as the correct line until
    // the even one after it completes the pair.
    void line(qint64 number, const QString &text) {
        if (number % 2 == 1) {
            correct_ = text;
            correctLine_ = number;
            pending_ = true;
            return;
        }
        pair(&text, number);
    }
    void end() {
        // An odd number of lines leaves a correct line without its faulty one. It is judged as a
        // pair all the same, with no text and the number the missing line would have had.
        if (pending_)
            pair(nullptr, correctLine_ + 1);
        // A stop with only empty lines after it hides nothing from the pupil, as with blank lines
        // at the file's end, so it is dropped and no remark is made.
        if (check_.stop && check_.stop->unreadLines == 0)
            check_.stop.reset();
        if (check_.stop)
            remarks_.add({Kind::Stop, check_.stop->line, 0, 0, check_.stop->unreadLines});
    }

private:
    void pair(const QString *faulty, qint64 faultyLine) {
        pending_ = false;
        ++index_;
        // Both lines must be there and have text.
        const bool whole = !correct_.isEmpty() && faulty && !faulty->isEmpty();
        // Once a run has stopped, later pairs are only counted as unread, even where both their
        // lines are filled.
        if (check_.stop) {
            unread(correctLine_, correct_);
            if (faulty)
                unread(faultyLine, *faulty);
            return;
        }
        if (index_ > 1 && !whole) {
            check_.stop = TaskCheck::Stop{};
            check_.stop->missing = !faulty;
            check_.stop->line = correct_.isEmpty() || !faulty ? correctLine_ : faultyLine;
            unread(correctLine_, correct_);
            if (faulty)
                unread(faultyLine, *faulty);
            return;
        }
        // Reached by the first pair in any state and by later ones only when whole.
        ++check_.shownPairs;
        if (!whole && check_.lines > 0)
            remarks_.add({Kind::FirstPairEmpty, correct_.isEmpty() ? correctLine_ : faultyLine});
        if (faulty && *faulty == correct_ && whole)
            remarks_.add({Kind::SameLines, correctLine_});
        look_.line(correctLine_, correct_);
        if (faulty) {
            look_.line(faultyLine, *faulty);
            look_.pair(correctLine_, correct_, *faulty);
        }
    }
    void unread(qint64 number, const QString &text) {
        if (text.isEmpty())
            return;
        // Only lines with text count as lost to the pupil. The first of them is remembered, with
        // its number, while the count is still 0.
        if (check_.stop->unreadLines++ == 0) {
            check_.stop->firstUnread = number;
            check_.stop->firstUnreadText = text;
        }
    }

    TaskCheck &check_;
    Remarks &remarks_;
    LineLook &look_;
    QString correct_;
    qint64 correctLine_ = 0;
    bool pending_ = false;
    qint64 index_ = 0;
};

TaskCheck checkOpened(int handle, qint64 size, const CheckTools &tools) {
    TaskCheck check;
    check.room = tools.room;
    check.measured = bool(tools.width);
    check.typed = tools.typable.has_value();
    LineReader reader(QString{});
    if (!reader.open(handle)) {
        check.openError = systemErrorText(errno);
        return check;
    }
    check.opened = true;
    Remarks remarks(check);

    bool utf16 = false;
    // The reader can stop before the file's end, at a byte 26. The number of bytes read is
    // compared with the size later: 90 out of 100 means 100 - 90 - 1 = 9 bytes hidden behind that
    // mark.
    const qint64 textBytes = countLineEnds(reader, check, utf16);
    // Read as single bytes, UTF-16 would bring a remark on almost every line, so this one remark
    // stands for them all.
    if (utf16) {
        remarks.add({Kind::Utf16});
        return check;
    }

    // The format exactly as Start finds it.
    reader.rewind();
    check.format = scanTask(reader).format;
    // Finding the format has used up the reader, so it goes back to the start before the lines are
    // read.
    reader.rewind();
    startText(reader, check.format);

    LineLook look(tools, remarks);
    Pairs pairs(check, remarks, look);
    while (!reader.atEnd()) {
        qint64 length = 0;
        const QByteArray bytes = reader.readLine(MaxLineLength, check.format.utf8, &length);
        // The count is raised before the line is handed on, so it serves as the line's number,
        // starting at 1.
        const qint64 number = ++check.lines;
        QString text;
        if (check.format.utf8) {
            text = fromUtf8Line(bytes);
            // A fresh check for each line, so that broken bytes are blamed on their own line and
            // not on the next ones. The line's text is still looked at afterwards.
            Utf8Check utf8;
            utf8.feed(bytes);
            if (!utf8.valid())
                remarks.add({Kind::BadUtf8, number});
        } else {
            text = fromCp1251(bytes);
        }
        // The length is that of the line in the file, while the text holds no more than the limit
        // lets through.
        if (length > MaxLineLength)
            remarks.add({Kind::TooLong, number, 0, 0, length});
        // In a format where LF does not end a line, it stays inside the text as a character.
        if (!check.format.lfLines && text.contains(QChar(LF)))
            remarks.add({Kind::LfInside, number});
        pairs.line(number, text);
    }
    if (check.lines == 0)
        remarks.add({Kind::Empty});
    // Must come after the last line: it judges a leftover odd line and decides whether the stop is
    // reported.
    pairs.end();
    // A 26 as the file's last byte is the end mark of old editors, and hides nothing.
    if (textBytes + 1 < size)
        remarks.add({Kind::TextAfterEnd, check.lines, 0, 0, size - textBytes - 1});
    // What was found before the reading failed is kept, and the failure is added to it.
    if (reader.failed()) {
        check.openError = reader.errorText();
        remarks.add({Kind::ReadFailed, check.lines});
    }
    reader.close();
    // Pairs looks at a correct line only once its faulty line has come, after remarks on that
    // later line may have been made, so the list is out of order. A stable sort keeps the remarks
    // within one line as they were added.
    std::stable_sort(check.remarks.begin(), check.remarks.end(),
                     [](const TaskRemark &a, const TaskRemark &b) { return a.line < b.line; });
    return check;
}

} // namespace

// Tells how many characters at the end of a too wide text do not fit the room. The caller must
// have found the whole text too wide, as that is not measured again here.
qint64 charactersTooMany(const QString &text, int room,
                         const std::function<int(const QString &)> &width) {
    const std::u32string chars = codePoints(text);
    // The longest start that fits: widths grow with the text.
    std::size_t fits = 0;
    std::size_t over = chars.size();
    // The start of `fits` characters fits and that of `over` does not, and the gap is halved until
    // they are neighbours. Ten characters of width 10 in a room of 75: 5 fits, 7 fits, 8 does not,
    // so 7 fit and the answer is 3.
    while (over - fits > 1) {
        const std::size_t mid = (fits + over) / 2;
        const QString start = QString::fromUcs4(chars.data(), qsizetype(mid));
        (width(start) <= room ? fits : over) = mid;
    }
    return qint64(chars.size() - fits);
}

TaskCheck checkTask(const QString &fileName, const CheckTools &tools) {
    QString error;
    qint64 size = 0;
    bool irregular = false;
    const int fd = openRegularInput(fileName, &error, &size, &irregular);
    // The size is checked before anything is read. The error set here leads into the branch below,
    // so the closed descriptor is not used again.
    if (fd >= 0 && size > MostTaskBytes) {
        ::close(fd);
        error = tooBigText(MostTaskBytes);
    }
    if (fd < 0 || !error.isEmpty()) {
        TaskCheck check;
        check.openError = error;
        // Lets the caller tell something that is not a regular file from a file that could not be
        // opened or is too big.
        check.regular = !irregular;
        return check;
    }
    return checkOpened(fd, size, tools);
}

// Puts the bytes into a file in memory, so that text not yet saved goes through the same reader
// and the same checks as a file on disk.
TaskCheck checkTaskBytes(const QByteArray &bytes, const CheckTools &tools) {
    const int fd = ::memfd_create("task", MFD_CLOEXEC);
    TaskCheck check;
    if (fd < 0) {
        check.openError = systemErrorText(errno);
        return check;
    }
    qint64 written = 0;
    // write() may take fewer bytes than asked, so it is repeated from where it stopped. The
    // descriptor then stands at the end and must be moved back before the reading.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0) {
            check.openError = systemErrorText(errno);
            ::close(fd);
            return check;
        }
        written += n;
    }
    ::lseek(fd, 0, SEEK_SET);
    return checkOpened(fd, bytes.size(), tools);
}
