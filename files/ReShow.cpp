#include "ReShow.h"

#include "ErrorText.h"
#include "SharedFile.h"
#include "TextFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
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

// Reads the entries of a results file that is open for reading; false when a read failed. Lines
// are cut at MaxNameLength characters, and no more is read than ten entries of such lines take.
bool ReadResults(int Handle, TResults &Table) {
    LineReader file(QString{});
    if (!file.open(Handle))
        return false;
    file.limitTo(qint64(2 * Table.size()) * (MaxNameLength + 2));
    bool expectName = true;
    for (std::size_t i = 0; i < Table.size() && !file.atEnd();) {
        const QByteArray line = file.readLine(MaxNameLength, false);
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

QString SaveFailedText(const QString &FileName, const QString &Why) {
    return QStringLiteral("Не вдалося записати файл результатів %1: %2").arg(FileName, Why);
}

[[noreturn]] void SaveFailed(const QString &FileName, const QString &Why) {
    throw IoError(SaveFailedText(FileName, Why).toStdString());
}

// The name of an account, or its number.
QString AccountName(uid_t Uid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(Uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(Uid);
}

QString GroupName(gid_t Gid) {
    std::vector<char> buffer(65536);
    group entry{};
    group *found = nullptr;
    if (::getgrgid_r(Gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(Gid);
}

// The permission bits as ls shows them: rw-rw-r--.
QString PermissionText(mode_t Mode) {
    QString text;
    for (int shift = 6; shift >= 0; shift -= 3) {
        text += (Mode >> shift) & 4 ? u'r' : u'-';
        text += (Mode >> shift) & 2 ? u'w' : u'-';
        text += (Mode >> shift) & 1 ? u'x' : u'-';
    }
    return text;
}

// Why a results file that this user may not write is left alone, and the command that lets the
// class write it: the folder's group, if the folder's group may write and the file has another.
QString NotWritable(const QString &FileName, int Handle) {
    struct stat file {};
    struct stat folder {};
    const QString path = FullPath(FileName);
    if (::fstat(Handle, &file) != 0)
        return systemErrorText(EACCES);
    QString command =
        QStringLiteral("chmod %1+w %2")
            .arg(file.st_mode & S_IWUSR ? QStringLiteral("g") : QStringLiteral("ug"), path);
    if (::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &folder) == 0 &&
        (folder.st_mode & S_IWGRP) && folder.st_gid != file.st_gid)
        command = QStringLiteral("chgrp %1 %2 && %3").arg(GroupName(folder.st_gid), path, command);
    return QStringLiteral("цей користувач не має права записувати в нього (власник — %1, група — "
                          "%2, права %3), тож результати учнів у нього не потрапляють. Нехай "
                          "учитель дозволить запис групі командою «%4»")
        .arg(AccountName(file.st_uid), GroupName(file.st_gid), PermissionText(file.st_mode),
             command);
}

// What a save knows of the file it read: it replaces the file only if it is still that one.
struct Seen {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
};

Seen SeenNow(const QString &FileName) {
    Seen seen;
    struct stat st {};
    if (::lstat(QFile::encodeName(FileName).constData(), &st) != 0)
        return seen;
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

Seen SeenOf(int Handle) {
    struct stat st {};
    if (::fstat(Handle, &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool operator==(const timespec &a, const timespec &b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool SameFile(const Seen &a, const Seen &b) {
    return a.exists == b.exists &&
           (!a.exists || (a.dev == b.dev && a.ino == b.ino && a.size == b.size &&
                          a.modified == b.modified && a.changed == b.changed));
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
    if (const QString why = lock.take(); !why.isEmpty()) {
        if (lock.cancelled())
            throw SaveCancelled(SaveFailedText(fileName, why).toStdString());
        refuse(why);
    }
    // Where the lock keeps out this machine's trainers only, another machine's save may still
    // replace the file meanwhile: the table is then merged again with what that one saved.
    constexpr int Attempts = 5;
    for (int attempt = 1;; ++attempt) {
        const OpenedFile file = OpenRegularFile(fileName);
        TResults now;
        ResetResults(now);
        unsigned mode = NewFileMode();
        Seen seen;
        switch (file.kind) {
        case OpenedFile::Missing:
            break;
        case OpenedFile::Regular:
            mode = file.mode;
            seen = SeenOf(file.handle);
            // As when writing the file in place: a file that the user may not write stays as it is.
            if (::access(QFile::encodeName(fileName).constData(), W_OK) != 0) {
                const QString why = NotWritable(fileName, file.handle);
                ::close(file.handle);
                refuse(why);
            }
            // Rewriting a table that could not be read whole would lose its entries.
            if (!ReadResults(file.handle, now))
                refuse(QStringLiteral("не вдалося прочитати його, щоб додати результат"));
            break;
        case OpenedFile::Link:
            refuse(QStringLiteral("це символічне посилання, а тренажер не записує результати через "
                                  "посилання, тож файл, на який воно вказує, не змінено. Нехай "
                                  "учитель вилучить посилання командою «rm %1»")
                       .arg(FullPath(fileName)));
            break;
        case OpenedFile::Other:
            refuse(QStringLiteral("на його місці %1, а не звичайний файл. Нехай учитель вилучить "
                                  "це командою «%2 %3»")
                       .arg(FileTypeText(file.type),
                            file.type == S_IFDIR ? QStringLiteral("rm -r") : QStringLiteral("rm"),
                            FullPath(fileName)));
            break;
        case OpenedFile::Failed:
            refuse(systemErrorText(file.error));
            break;
        }
        SortResults(now);

        // Entries saved by others meanwhile may have pushed the entry out: nothing is written
        // then. So it is with a score that no entry exceeds (all ten below -1).
        const auto p = PlaceOf(now, Entry);
        if (p == now.end()) {
            Table = now;
            return false;
        }
        Insert(now, p, Entry);
        Table = now;

        const QString why = ReplaceFile(
            fileName, mode, [&now](QIODevice &Device) { return WriteResults(Device, now); },
            [&] { return SameFile(SeenNow(fileName), seen); });
        if (why == NotReplaced && attempt < Attempts)
            continue;
        if (!why.isEmpty())
            SaveFailed(fileName, why);
        break;
    }
    if (const Seen saved = SeenNow(fileName); saved.exists)
        RemoveStraySaves(fileName, saved.modified);
    return true;
}
