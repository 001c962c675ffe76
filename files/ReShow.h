// The top ten of one exercise kind and its results file.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>

class QIODevice;

// One entry of a top ten.
struct TElemRes {
    QString Name;
    std::int32_t Score = 0;
    bool operator==(const TElemRes &) const = default;
};

// Ten entries, best (smallest score) first; position i of the table is index i - 1.
using TResults = std::array<TElemRes, 10>;

// The most characters of a name: the name dialog takes no more, and a longer name line of a
// results file is cut there on reading, as is a score line. So a table is read from no more
// than the first 20 such lines' bytes of its file, whatever else the file holds.
constexpr qsizetype MaxNameLength = 32767;

void ResetResults(TResults &Table);
// Fills the table from "res" + KindText + ".dat", defaults where the file gives nothing, sorted.
// A link or a special file of that name gives nothing: results files are never read through one,
// and a FIFO or a device there cannot make the reading wait.
void LoadResults(TResults &Table, const QString &KindText);
void SortResults(TResults &Table);
// The largest score of the table, never below -1.
std::int32_t WorstScore(const TResults &Table);
// Writes the table as its file holds it: 20 lines, CR LF, Windows-1251. False when the device
// took less than all of it.
bool WriteResults(QIODevice &Device, const TResults &Table);
// Inserts Entry in order into the kind's table as its results file holds it now, and rewrites the
// file; the table then holds what was saved. Other trainers saving into the same folder wait for
// each other (SharedFileLock), so no entry is lost. False when the entry no longer has a place in
// the table (others' entries pushed it out since the table was loaded): nothing is written, and the
// table holds the file's. Throws IoError if saving fails, with the entry inserted into the table in
// memory and the old file left as it was; throws SaveCancelled if the program was asked to end
// while the save waited for another trainer's.
bool AddResult(TResults &Table, const TElemRes &Entry, const QString &KindText);

// A score line of a results file read as an integer.
std::int32_t ScoreFromLine(QByteArrayView Line);
