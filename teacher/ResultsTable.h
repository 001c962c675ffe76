// The class's results as a table, a row per pupil and exercise: the cells that the teachers'
// command prints and the teachers' window shows, and the CSV for a spreadsheet that both write.
#pragma once

#include "JournalSummary.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The columns' names: pupil, exercise, runs, completed, best, latest, change, last run.
QStringList ResultsHeader();
// Whether a column holds numbers, shown to the right.
bool ResultsNumberColumn(qsizetype column);
// One row's cells, as the header names them.
QStringList ResultsCells(const PupilExercise &p);

// The table as UTF-8 CSV, as a spreadsheet opens it: its header row and one row, each with its
// CR LF, with a first column (the set's name, say) where `first` is given; and the whole table.
QByteArray ResultsCsvHeader(const QString *first = nullptr);
QByteArray ResultsCsvRow(const PupilExercise &p, const QString *first = nullptr);
QByteArray ResultsCsv(const std::vector<PupilExercise> &summary);
