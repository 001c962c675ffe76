// lorvin-task results and new-term: the class journal summed up per pupil and exercise (in the
// terminal, as CSV for a spreadsheet, as a printable page), and a new term's empty tables with
// the last term's kept.
#pragma once

#include "JournalSummary.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Both take the words after their command's name and return the exit status: 0 done, 1 done with
// findings (rows of the journal skipped), 2 nothing done (a file that cannot be read or written,
// or words that make no command).
int ResultsCommand(const QStringList &args);
int NewTermCommand(const QStringList &args);

// What the page says above the pupils.
struct ResultsPageInfo {
    QString folder;
    QString filter; // the selection in words, or empty
    qsizetype rows = 0;
    qsizetype skipped = 0;
    QDateTime made;
};

// The page: UTF-8 HTML that is well-formed XML too, with a chart of each pupil's scores in SVG;
// no script, nothing fetched.
QByteArray ResultsPage(const std::vector<PupilExercise> &summary, const ResultsPageInfo &info);

// The page of a folder's sets of exercises, a heading for each set with a name.
struct ResultsPageSet {
    QString name;
    std::vector<PupilExercise> summary;
};
QByteArray ResultsPage(const std::vector<ResultsPageSet> &sets, const ResultsPageInfo &info);

// The exercise's name as its button shows it.
QString ExerciseName(int exercise);
