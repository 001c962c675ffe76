#include "ReShow.h"

#include "ErrorText.h"
#include "TextFile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>
#include <vector>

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

void LoadResults(TResults &Table, const QString &KindText) {
    ResetResults(Table);
    LineReader file(ResultsFileName(KindText));
    if (file.open()) {
        // Read errors read as the end of the file: what was read stands.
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
        file.close();
    }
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

void AddResult(TResults &Table, const TElemRes &Entry, const QString &KindText) {
    const auto p = std::find_if(Table.begin(), Table.end(),
                                [&Entry](const TElemRes &e) { return e.Score > Entry.Score; });
    // With no place for it the entry stays out, and the file still gets the ten.
    if (p != Table.end()) {
        std::move_backward(p, Table.end() - 1, Table.end());
        *p = Entry;
    }

    // Written beside the old file and renamed over it, so a failed save leaves the old one whole.
    // Unbuffered: QSaveFile::commit ignores a failing flush and would rename a short file into
    // place (a full disk writes part of a buffer and reports no error).
    const QString fileName = ResultsFileName(KindText);
    QSaveFile file(fileName);
    const auto fail = [&fileName, &file]() {
        int error = errno;
        // Qt refuses a folder by a check of its own, which leaves no error number.
        if (error == 0 && QFileInfo(fileName).isDir())
            error = EISDIR;
        const QString why = file.error() == QFileDevice::NoError && error == 0
                                ? QStringLiteral("файл записано не повністю")
                                : fileErrorText(file.error(), error);
        file.cancelWriting();
        throw IoError(QStringLiteral("Не вдалося записати файл результатів %1: %2")
                          .arg(fileName, why)
                          .toStdString());
    };
    // What a failing call leaves in errno says why; a check of Qt's own leaves nothing there.
    const auto step = [&fail](const auto &operation) {
        errno = 0;
        if (!operation())
            fail();
    };
    step([&file] { return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered); });
    step([&file, &Table] { return WriteResults(file, Table); });
    step([&file] { return file.commit(); });
}
