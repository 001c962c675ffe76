#include "Journal.h"

#include "ErrorText.h"
#include "SharedFile.h"

#include <QFile>
#include <QStringList>
#include <QTimeZone>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The columns, in their order; readers find them by these names.
const std::array<const char *, 17> Columns = {
    "Час",          "Логін",          "Повне ім'я",       "Введене ім'я", "Комп'ютер",
    "Вправа",       "SHA-256 тексту", "Перший рядок",     "Кінець",       "Пар пройдено",
    "Пар у вправі", "Клавіш",         "Відхилених Enter", "Секунд",       "Бали",
    "Місце",        "Версія"};

const QString CompletedText = QStringLiteral("завершено");
const QString InterruptedText = QStringLiteral("перервано");

// Texts of a row are kept short: a line of an exercise may be 32 767 characters long.
constexpr qsizetype MostCharacters = 200;

// One line of text: control characters become blanks, so that a row stays one line.
QString oneLine(const QString &text) {
    QString line = text.left(MostCharacters);
    for (QChar &c : line)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    return line;
}

QByteArray textField(const QString &text) {
    return CsvField(CellOfText(oneLine(text)));
}

bool isFormulaStart(QChar c) {
    return c == u'=' || c == u'+' || c == u'-' || c == u'@';
}

} // namespace

Account CurrentAccount() {
    Account account;
    const passwd *pw = ::getpwuid(::getuid());
    if (!pw) {
        account.login = QString::number(::getuid());
        return account;
    }
    account.login = QString::fromLocal8Bit(pw->pw_name);
    QString gecos = QString::fromUtf8(pw->pw_gecos ? pw->pw_gecos : "");
    account.fullName = gecos.section(u',', 0, 0).trimmed();
    return account;
}

QString IsoMoment(const QDateTime &moment) {
    const int offset = moment.offsetFromUtc();
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString CellOfText(const QString &text) {
    if (!text.isEmpty() &&
        (isFormulaStart(text[0]) ||
         (text[0] == u'\'' && text.size() > 1 && (isFormulaStart(text[1]) || text[1] == u'\''))))
        return u'\'' + text;
    return text;
}

QString TextOfCell(const QString &cell) {
    if (cell.size() > 1 && cell[0] == u'\'' && (isFormulaStart(cell[1]) || cell[1] == u'\''))
        return cell.mid(1);
    return cell;
}

QByteArray CsvField(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    const bool quoted = bytes.contains(',') || bytes.contains('"') || bytes.contains('\r') ||
                        bytes.contains('\n') || bytes.startsWith(' ') || bytes.endsWith(' ');
    if (!quoted)
        return bytes;
    QByteArray field = bytes;
    field.replace("\"", "\"\"");
    return '"' + field + '"';
}

bool SplitCsvRecord(QByteArrayView line, std::vector<QString> &fields) {
    fields.clear();
    QByteArray field;
    qsizetype i = 0;
    const qsizetype n = line.size();
    for (;;) {
        field.clear();
        if (i < n && line[i] == '"') {
            for (++i;; ++i) {
                if (i >= n)
                    return false;
                if (line[i] == '"') {
                    if (i + 1 < n && line[i + 1] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i];
            }
            // Text after the closing quote belongs to the field, as spreadsheets read it.
            while (i < n && line[i] != ',')
                field += line[i++];
        } else {
            while (i < n && line[i] != ',')
                field += line[i++];
        }
        fields.push_back(QString::fromUtf8(field));
        if (i >= n)
            return true;
        ++i; // the comma
    }
}

QByteArray JournalHeader() {
    QByteArray header;
    for (const char *c : Columns) {
        if (!header.isEmpty())
            header += ',';
        header += CsvField(QString::fromUtf8(c));
    }
    return header + "\r\n";
}

QByteArray JournalLine(const JournalRow &row) {
    const auto number = [](std::int64_t n) { return QByteArray::number(qlonglong(n)); };
    const QByteArrayList fields{
        IsoMoment(row.moment).toLatin1(),
        textField(row.login),
        textField(row.fullName),
        textField(row.typedName),
        textField(row.host),
        number(row.exercise),
        textField(row.taskSha256),
        textField(row.taskFirstLine),
        (row.end == RunEnd::Completed ? CompletedText : InterruptedText).toUtf8(),
        number(row.pairsDone),
        row.pairsInFile < 0 ? QByteArray() : number(row.pairsInFile),
        number(row.keys),
        number(row.rejectedEnters),
        number(row.seconds),
        number(row.score),
        row.place > 0 ? number(row.place) : QByteArray(),
        textField(row.version),
    };
    return fields.join(',') + "\r\n";
}

QString AppendJournal(const JournalRow &row, const QString &fileName) {
    SharedFileLock lock(fileName);
    if (QString why = lock.take(); !why.isEmpty())
        return why;

    const QByteArray path = QFile::encodeName(fileName);
    // A class folder is setgid: its group writes the journal, and nobody outside it reads it, as
    // it names pupils. In a folder of one's own the owner alone does.
    QString folder = fileName.section(u'/', 0, -2, QString::SectionIncludeTrailingSep);
    if (folder.isEmpty())
        folder = QStringLiteral(".");
    struct stat dir {};
    const mode_t mode =
        ::stat(QFile::encodeName(folder).constData(), &dir) == 0 && (dir.st_mode & S_ISGID) ? 0660
                                                                                            : 0600;
    // Read too: the last byte tells whether a torn row must be ended first.
    constexpr int Flags = O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    bool created = true;
    int fd = ::open(path.constData(), Flags | O_CREAT | O_EXCL, mode);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = ::open(path.constData(), Flags);
    }
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP)
            return QStringLiteral("це символічне посилання, а тренажер не пише журнал через "
                                  "посилання");
        return systemErrorText(error);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return systemErrorText(errno);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("це не звичайний файл");
    // The umask may have taken bits that the journal needs.
    if (created && ::fchmod(fd, mode) != 0)
        return systemErrorText(errno);

    QByteArray bytes;
    if (st.st_size == 0) {
        bytes = JournalHeader();
    } else {
        // A row torn by a trainer that was killed while it wrote is ended first: the torn row then
        // ends with a bare LF, which tells it from a whole row, and this row starts a line.
        char last = 0;
        if (::pread(fd, &last, 1, st.st_size - 1) != 1)
            return systemErrorText(errno != 0 ? errno : EIO);
        if (last != '\n')
            bytes = "\n";
    }
    bytes += JournalLine(row);
    // One write: a row is whole in the file or, if the disk fills, torn at its end.
    errno = 0;
    const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    if (written != bytes.size()) {
        const QString why = written < 0 || errno != 0
                                ? systemErrorText(errno)
                                : QStringLiteral("рядок записано не повністю");
        // Under the lock nobody else has opened a journal made here: no empty one is left.
        if (created && written <= 0)
            ::unlink(path.constData());
        return why;
    }
    if (::fdatasync(fd) != 0)
        return systemErrorText(errno);
    return QString();
}

namespace {

std::optional<std::int64_t> integerOf(const QString &text) {
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(n) : std::nullopt;
}

// The fields of a row by the header's columns; false when it is not a row.
bool rowOf(const std::vector<QString> &fields, const std::array<int, Columns.size()> &at,
           JournalRow &row) {
    const auto field = [&](int column) -> QString {
        const int i = at[size_t(column)];
        return i >= 0 && size_t(i) < fields.size() ? fields[size_t(i)] : QString();
    };
    for (const int i : at)
        if (i >= 0 && size_t(i) >= fields.size())
            return false;
    row.moment = QDateTime::fromString(field(0), Qt::ISODate);
    if (!row.moment.isValid())
        return false;
    row.login = TextOfCell(field(1));
    row.fullName = TextOfCell(field(2));
    row.typedName = TextOfCell(field(3));
    row.host = TextOfCell(field(4));
    const auto exercise = integerOf(field(5));
    if (!exercise || *exercise < 1 || *exercise > 4)
        return false;
    row.exercise = int(*exercise);
    row.taskSha256 = TextOfCell(field(6));
    row.taskFirstLine = TextOfCell(field(7));
    if (field(8) == CompletedText)
        row.end = RunEnd::Completed;
    else if (field(8) == InterruptedText)
        row.end = RunEnd::Interrupted;
    else
        return false;
    std::int64_t *const counts[] = {&row.pairsDone, &row.keys, &row.rejectedEnters, &row.seconds};
    const int countColumns[] = {9, 11, 12, 13};
    for (size_t k = 0; k < std::size(counts); ++k) {
        const auto n = integerOf(field(countColumns[k]));
        if (!n)
            return false;
        *counts[k] = *n;
    }
    row.pairsInFile = -1;
    if (!field(10).isEmpty()) {
        const auto n = integerOf(field(10));
        if (!n)
            return false;
        row.pairsInFile = *n;
    }
    const auto score = integerOf(field(14));
    if (!score || *score < INT32_MIN || *score > INT32_MAX)
        return false;
    row.score = std::int32_t(*score);
    row.place = 0;
    if (!field(15).isEmpty()) {
        const auto place = integerOf(field(15));
        if (!place || *place < 1 || *place > 10)
            return false;
        row.place = int(*place);
    }
    row.version = TextOfCell(field(16));
    return true;
}

} // namespace

JournalReading ReadJournal(const QString &fileName) {
    JournalReading reading;
    const OpenedFile file = OpenRegularFile(fileName);
    switch (file.kind) {
    case OpenedFile::Missing:
        reading.missing = true;
        return reading;
    case OpenedFile::Link:
        reading.error = QStringLiteral("це символічне посилання, а журнал через посилання не "
                                       "читається");
        return reading;
    case OpenedFile::Other:
        reading.error = QStringLiteral("це не звичайний файл");
        return reading;
    case OpenedFile::Failed:
        reading.error = systemErrorText(file.error);
        return reading;
    case OpenedFile::Regular:
        break;
    }
    QFile in;
    if (!in.open(file.handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(file.handle);
        reading.error = fileErrorText(in.error(), 0);
        return reading;
    }

    std::array<int, Columns.size()> at;
    at.fill(-1);
    bool headerSeen = false;
    // The line end of the header is the file's: the trainer writes CR LF, and a file saved again
    // by a spreadsheet may have LF alone.
    bool crLf = true;
    std::int64_t lineNo = 0;
    std::int64_t total = 0;
    std::vector<QString> fields;
    const auto pastTheBound = [&] {
        if (total <= MaxJournalBytes)
            return false;
        reading.error = QStringLiteral("журнал більший за %1 МБ: прочитано лише його початок")
                            .arg(MaxJournalBytes / (1024 * 1024));
        return true;
    };
    for (;;) {
        QByteArray line = in.readLine(MaxJournalLine + 2);
        if (line.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                reading.error = fileErrorText(in.error(), 0);
            break;
        }
        ++lineNo;
        total += line.size();
        if (pastTheBound())
            break;
        bool whole = line.endsWith('\n');
        if (!whole && line.size() > MaxJournalLine) {
            // Too long to be a row: skipped to its end, within the journal's bound.
            while (!line.endsWith('\n') && !line.isEmpty() && total <= MaxJournalBytes) {
                line = in.readLine(MaxJournalLine + 2);
                total += line.size();
            }
            if (pastTheBound())
                break;
            reading.skippedLines.push_back(lineNo);
            continue;
        }
        if (whole)
            line.chop(1);
        const bool cr = line.endsWith('\r');
        if (cr)
            line.chop(1);
        if (!headerSeen) {
            headerSeen = true;
            crLf = cr;
            if (line.startsWith("\xEF\xBB\xBF"))
                line.remove(0, 3);
            SplitCsvRecord(line, fields);
            for (size_t c = 0; c < Columns.size(); ++c)
                for (size_t f = 0; f < fields.size(); ++f)
                    if (fields[f] == QString::fromUtf8(Columns[c]))
                        at[c] = int(f);
            // A header torn as the journal was made: the rows have the columns in their order.
            if (at[0] < 0 || at[1] < 0 || at[5] < 0 || at[8] < 0 || at[14] < 0) {
                for (size_t c = 0; c < Columns.size(); ++c)
                    at[c] = int(c);
                crLf = true;
                reading.skippedLines.push_back(lineNo);
            }
            continue;
        }
        if (line.isEmpty() && whole && !cr)
            continue;
        JournalRow row;
        if (!whole || cr != crLf || !SplitCsvRecord(line, fields) || !rowOf(fields, at, row)) {
            reading.skippedLines.push_back(lineNo);
            continue;
        }
        reading.rows.push_back(std::move(row));
    }
    return reading;
}
