#include "ReShow.h"

#include "ErrorText.h"
#include "SharedFile.h"
#include "TextFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::int32_t DefaultScore = 99999;

QString ResultsFileName(const QString &KindText) {
    return QStringLiteral("res") + KindText + QStringLiteral(".dat");
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

void ResetResults(TResults &Table) {
    for (TElemRes &e : Table)
        e = {QStringLiteral("Ніякий"), DefaultScore};
}

std::int32_t ScoreFromLine(QByteArrayView Line) {
    constexpr std::int64_t Max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t Min = std::numeric_limits<std::int32_t>::min();
    qsizetype i = 0;
    const qsizetype n = Line.size();
    while (i < n && Line[i] == ' ')
        ++i;

    if (i < n && Line[i] == '$') {
        // Saturates above 32 bits; up to there the digits are the bit pattern.
        std::uint64_t value = 0;
        for (++i; i < n; ++i) {
            const int d = HexDigit(Line[i]);
            if (d < 0)
                break;
            value = std::min<std::uint64_t>(value * 16 + std::uint64_t(d), 0x1'0000'0000);
        }
        if (value > 0xFFFF'FFFF)
            return std::int32_t(Max);
        return std::int32_t(std::uint32_t(value));
    }

    bool negative = false;
    if (i < n && (Line[i] == '+' || Line[i] == '-')) {
        negative = Line[i] == '-';
        ++i;
    }
    // Saturates just past the 32-bit range, so that a long line cannot overflow.
    std::int64_t value = 0;
    for (; i < n && Line[i] >= '0' && Line[i] <= '9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (Line[i] - '0'), Max + 2);
    // Junk after the digits: their value stands, but the sign is lost.
    if (i < n)
        negative = false;
    if (negative)
        value = -value;
    return std::int32_t(std::clamp(value, Min, Max));
}

void SortResults(TResults &Table) {
    for (auto i = Table.begin(); i != Table.end(); ++i) {
        const auto smallest = std::min_element(
            i, Table.end(), [](const TElemRes &a, const TElemRes &b) { return a.Score < b.Score; });
        std::iter_swap(i, smallest);
    }
}

namespace {

// Reads the entries of a results file that is open for reading; false when a read failed.
bool ReadResults(int Handle, TResults &Table) {
    LineReader file(QString{});
    if (!file.open(Handle))
        return false;
    bool expectName = true;
    for (std::size_t i = 0; i < Table.size() && !file.atEnd();) {
        const QByteArray line = file.readLine();
        if (expectName) {
            Table[i].Name = fromCp1251(line);
        } else {
            Table[i].Score = ScoreFromLine(line);
            ++i;
        }
        expectName = !expectName;
    }
    const bool read = !file.failed();
    file.close();
    return read;
}

// The place of Entry in the table: the first entry with a greater score, if any.
TResults::iterator PlaceOf(TResults &Table, const TElemRes &Entry) {
    return std::find_if(Table.begin(), Table.end(),
                        [&Entry](const TElemRes &e) { return e.Score > Entry.Score; });
}

void Insert(TResults &Table, TResults::iterator Place, const TElemRes &Entry) {
    std::move_backward(Place, Table.end() - 1, Table.end());
    *Place = Entry;
}

[[noreturn]] void SaveFailed(const QString &FileName, const QString &Why) {
    throw IoError(QStringLiteral("Не вдалося записати файл результатів %1: %2")
                      .arg(FileName, Why)
                      .toStdString());
}

} // namespace

void LoadResults(TResults &Table, const QString &KindText) {
    ResetResults(Table);
    // A link or a special file is not a results file: the defaults stand, as for a missing one.
    // Read errors read as the end of the file: what was read stands.
    const OpenedFile file = OpenRegularFile(ResultsFileName(KindText));
    if (file.kind == OpenedFile::Regular)
        ReadResults(file.handle, Table);
    SortResults(Table);
}

std::int32_t WorstScore(const TResults &Table) {
    std::int32_t worst = -1;
    for (const TElemRes &e : Table)
        worst = std::max(worst, e.Score);
    return worst;
}

bool WriteResults(QIODevice &Device, const TResults &Table) {
    std::vector<QByteArray> lines;
    lines.reserve(2 * Table.size());
    for (const TElemRes &e : Table) {
        lines.push_back(toCp1251Line(e.Name));
        lines.push_back(QByteArray::number(e.Score));
    }
    const QByteArray bytes = joinLines(lines);
    return Device.write(bytes) == bytes.size();
}

bool AddResult(TResults &Table, const TElemRes &Entry, const QString &KindText) {
    const QString fileName = ResultsFileName(KindText);
    // A save that fails before the file is read leaves the entry in the table in memory.
    const auto refuse = [&Table, &Entry, &fileName](const QString &why) {
        if (const auto p = PlaceOf(Table, Entry); p != Table.end())
            Insert(Table, p, Entry);
        SaveFailed(fileName, why);
    };

    // Others may have saved since the table was loaded: the entry goes into the table as the file
    // holds it now, under the lock that every save takes.
    SharedFileLock lock(fileName);
    if (const QString why = lock.take(); !why.isEmpty())
        refuse(why);
    const OpenedFile file = OpenRegularFile(fileName);
    TResults now;
    ResetResults(now);
    unsigned mode = NewFileMode();
    switch (file.kind) {
    case OpenedFile::Missing:
        break;
    case OpenedFile::Regular:
        mode = file.mode;
        // Rewriting a table that could not be read whole would lose its entries.
        if (!ReadResults(file.handle, now))
            refuse(QStringLiteral("не вдалося прочитати його, щоб додати результат"));
        // As when writing the file in place: a file that the user may not write stays as it is.
        if (::access(QFile::encodeName(fileName).constData(), W_OK) != 0)
            refuse(systemErrorText(EACCES));
        break;
    case OpenedFile::Link:
        refuse(QStringLiteral("це символічне посилання, а тренажер не записує результати через "
                              "посилання, тож файл, на який воно вказує, не змінено"));
        break;
    case OpenedFile::Other:
        refuse(file.error != 0 ? systemErrorText(file.error)
                               : QStringLiteral("це не звичайний файл"));
        break;
    case OpenedFile::Failed:
        refuse(systemErrorText(file.error));
        break;
    }
    SortResults(now);

    // Entries saved by others meanwhile may have pushed the entry out: nothing is written then.
    // So it is with a score that no entry exceeds (all ten below -1).
    const auto p = PlaceOf(now, Entry);
    if (p == now.end()) {
        Table = now;
        return false;
    }
    Insert(now, p, Entry);
    Table = now;

    const QString why = ReplaceFile(
        fileName, mode, [&now](QIODevice &Device) { return WriteResults(Device, now); });
    if (!why.isEmpty())
        SaveFailed(fileName, why);
    RemoveStraySaves(fileName, lock.takenAt());
    return true;
}
