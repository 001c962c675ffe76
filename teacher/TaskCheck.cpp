#include "TaskCheck.h"

#include "ByteScan.h"
#include "ErrorText.h"
#include "TextFile.h"

#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

template <typename T> void keep(std::vector<T> &kept, qint64 &count, T value) {
    if (kept.size() < KeptFindings)
        kept.push_back(std::move(value));
    ++count;
}

// Why the trainer cannot open the file: the same open as its reader's, asked for its reason.
void whyNotOpened(const QString &fileName, TaskCheck &check) {
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        check.openError = systemErrorText(errno);
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        check.regular = false;
        check.openError = S_ISDIR(st.st_mode)
                              ? QStringLiteral("це каталог, а не файл")
                              : QStringLiteral("це не звичайний файл (канал, пристрій чи сокет)");
    } else {
        check.openError = systemErrorText(errno);
    }
    ::close(fd);
}

// The line ends as they are in the file, and the start of the file.
void countLineEnds(LineReader &reader, TaskCheck &check, qint64 &textBytes) {
    qint64 offset = 0;
    qint64 pendingCr = -1; // a CR whose follower is not known yet
    bool first = true;
    for (QByteArrayView chunk = reader.readChunk(); !chunk.isEmpty(); chunk = reader.readChunk()) {
        if (first) {
            first = false;
            check.utf16 = chunk.startsWith("\xFF\xFE") || chunk.startsWith("\xFE\xFF");
        }
        const char *begin = chunk.data();
        bytescan::forEachOf(begin, begin + chunk.size(), CR, LF, [&](const char *at) {
            const qint64 o = offset + (at - begin);
            if (pendingCr >= 0) {
                const bool follows = o == pendingCr + 1 && *at == LF;
                pendingCr = -1;
                if (follows) {
                    ++check.crLf;
                    return;
                }
                ++check.loneCr;
            }
            if (*at == CR)
                pendingCr = o;
            else
                ++check.loneLf;
        });
        offset += chunk.size();
    }
    if (pendingCr >= 0)
        ++check.loneCr;
    textBytes = offset;
}

// The pairs as a run takes them: the first always; from the second on, until a pair with an
// empty or missing line, after which nothing is shown.
class Pairs {
public:
    Pairs(TaskCheck &check, const std::function<void(qint64, const QString &)> &shownLine)
        : check_(check), shownLine_(shownLine) {}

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
        if (pending_)
            pair(nullptr, correctLine_ + 1);
        if (check_.stop && check_.stop->unreadLines == 0)
            check_.stop.reset();
    }

private:
    void pair(const QString *faulty, qint64 faultyLine) {
        pending_ = false;
        ++index_;
        const bool whole = !correct_.isEmpty() && faulty && !faulty->isEmpty();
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
        ++check_.shownPairs;
        if (!whole)
            check_.firstPairEmpty = true;
        if (faulty && *faulty == correct_ && whole)
            keep(check_.sameLines, check_.sameLinesCount, correctLine_);
        if (shownLine_) {
            shownLine_(correctLine_, correct_);
            if (faulty)
                shownLine_(faultyLine, *faulty);
        }
    }
    void unread(qint64 number, const QString &text) {
        if (text.isEmpty())
            return;
        if (check_.stop->unreadLines++ == 0) {
            check_.stop->firstUnread = number;
            check_.stop->firstUnreadText = text;
        }
    }

    TaskCheck &check_;
    const std::function<void(qint64, const QString &)> &shownLine_;
    QString correct_;
    qint64 correctLine_ = 0;
    bool pending_ = false;
    qint64 index_ = 0;
};

} // namespace

bool TaskCheck::good() const {
    return opened && openError.isEmpty() && !utf16 && lines > 0 && lfInsideCount == 0 &&
           badUtf8Count == 0 && !firstPairEmpty && !stop && sameLinesCount == 0 &&
           tooLongCount == 0 && !bytesAfterEnd;
}

TaskCheck checkTask(const QString &fileName,
                    const std::function<void(qint64 line, const QString &text)> &shownLine) {
    TaskCheck check;
    LineReader reader(fileName);
    if (!reader.open()) {
        whyNotOpened(fileName, check);
        return check;
    }
    check.opened = true;

    qint64 textBytes = 0;
    countLineEnds(reader, check, textBytes);
    const qint64 size = QFileInfo(fileName).size();
    // A 26 as the file's last byte is the end mark of old editors, and hides nothing.
    if (textBytes + 1 < size)
        check.bytesAfterEnd = size - textBytes - 1;

    // The format exactly as Start finds it.
    reader.rewind();
    check.format = scanTask(reader).format;
    reader.rewind();
    startText(reader, check.format);

    Pairs pairs(check, shownLine);
    while (!reader.atEnd()) {
        qint64 length = 0;
        const QByteArray bytes = reader.readLine(MaxLineLength, check.format.utf8, &length);
        const qint64 number = ++check.lines;
        QString text;
        if (check.format.utf8) {
            text = fromUtf8Line(bytes);
            Utf8Check utf8;
            utf8.feed(bytes);
            if (!utf8.valid())
                keep(check.badUtf8, check.badUtf8Count, number);
        } else {
            text = fromCp1251(bytes);
        }
        if (length > MaxLineLength)
            keep(check.tooLong, check.tooLongCount, std::pair{number, length});
        if (!check.format.lfLines && text.contains(QChar(LF)))
            keep(check.lfInside, check.lfInsideCount, number);
        pairs.line(number, text);
    }
    pairs.end();
    check.endOfTextLine = check.lines;
    if (reader.failed())
        check.openError = reader.errorText();
    reader.close();
    return check;
}
