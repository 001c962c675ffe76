// The class journal, journal.csv beside the results files: one row for every run that ended,
// completed or closed mid-run, appended when it ends. The top ten keep the best scores under
// names typed freely; the journal keeps every run under the account that did it, for the
// teacher's records.
//
// The file is UTF-8 CSV (RFC 4180: comma, double quotes, CR LF) with a header row, as a
// spreadsheet opens it. A row never holds a line break (control characters are written as
// blanks), so every row is one line and ends with CR LF: a row that lacks its CR LF was torn by
// a trainer killed or a disk filled while it was written, and readers skip and report it.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

inline constexpr char JournalFileName[] = "journal.csv";

// What ended a run.
enum class RunEnd { Completed, Interrupted };

struct JournalRow {
    // When the run ended: local time with its offset from UTC.
    QDateTime moment;
    // The account that ran the trainer: its login, and its full name (the GECOS field up to its
    // first comma), which no pupil types.
    QString login;
    QString fullName;
    // The name typed in the name dialog; empty when the run asked for none.
    QString typedName;
    QString host;
    int exercise = 0;
    // SHA-256 of the task file's text (all of the file's bytes up to a byte 26), in hex, and the
    // first line of its first pair: a text changed since is told apart.
    QString taskSha256;
    QString taskFirstLine;
    RunEnd end = RunEnd::Completed;
    std::int64_t pairsDone = 0;
    // Pairs the exercise holds; -1 when the file could not be read to its end.
    std::int64_t pairsInFile = -1;
    // What the score was reckoned from at the score clock's last tick: every key counted, the
    // Enters rejected (50 more each), the seconds (with the 1 the score starts from).
    std::int64_t keys = 0;
    std::int64_t rejectedEnters = 0;
    std::int64_t seconds = 0;
    std::int32_t score = 0;
    // The place won in the top ten, 1 to 10; 0 for none.
    int place = 0;
    QString version;
    bool operator==(const JournalRow &) const = default;
};

// The account's login and full name, from the password database.
struct Account {
    QString login;
    QString fullName;
};
Account CurrentAccount();

// The header row and one row, each with its CR LF.
QByteArray JournalHeader();
QByteArray JournalLine(const JournalRow &row);

// Appends the row to the journal `fileName` (created with its header when missing or empty),
// under the journal's lock, in one write. Never writes through a link or into anything but a
// regular file. A journal created here is readable and writable by the folder's group and no one
// else when the folder is setgid (a class folder), and by the owner alone otherwise, whatever the
// umask. Returns why it could not append, in Ukrainian, or an empty text.
QString AppendJournal(const JournalRow &row,
                      const QString &fileName = QString::fromLatin1(JournalFileName));

// What a reading of the journal found.
struct JournalReading {
    bool missing = false;
    // Why the journal could not be read (or was read only in part), in Ukrainian; empty if not.
    QString error;
    std::vector<JournalRow> rows;
    // Lines (counted from 1, the header being line 1) that were skipped: torn, or not a row.
    std::vector<std::int64_t> skippedLines;
};

// More than a school's year of runs (100 000 rows take about 25 MB).
inline constexpr std::int64_t MaxJournalBytes = 256LL * 1024 * 1024;
// A row of the trainer's is far shorter; a longer line is not one of its rows.
inline constexpr int MaxJournalLine = 16 * 1024;

// Reads a journal: only a regular file (never a FIFO or a device, never through a link), at most
// MaxJournalBytes of it, without blocking on it.
JournalReading ReadJournal(const QString &fileName);

// One CSV record's fields (RFC 4180), or false when its quotes do not close.
bool SplitCsvRecord(QByteArrayView line, std::vector<QString> &fields);
// A field as RFC 4180 writes it: quoted when it holds a comma, a quote or a blank at its ends.
QByteArray CsvField(const QString &text);
// A text a spreadsheet would take for a formula (=, +, -, @ first) gets an apostrophe before it,
// so that it shows as the text it is; TextOfCell undoes it.
QString CellOfText(const QString &text);
QString TextOfCell(const QString &cell);
// A moment as ISO 8601 with its offset: 2026-09-01T08:30:00+03:00.
QString IsoMoment(const QDateTime &moment);
