// The class journal summed up for the teacher: per pupil (login) and exercise, the runs, the
// completed ones, the best and latest scores and the change from the first to the latest.
#pragma once

#include "Journal.h"

#include <QDate>

#include <optional>
#include <vector>

struct JournalFilter {
    // Days of the runs' own local dates, both included.
    std::optional<QDate> from;
    std::optional<QDate> to;
    // 1 to 4; 0 for every exercise.
    int exercise = 0;
    bool admits(const JournalRow &row) const;
};

// One completed run's score, for a chart.
struct ScorePoint {
    QDateTime moment;
    std::int32_t score = 0;
};

struct PupilExercise {
    QString login;
    // The full name of the pupil's latest row that has one.
    QString fullName;
    int exercise = 0;
    int runs = 0;
    int completed = 0;
    // Over the completed runs (a run closed mid-run has no result); none without one.
    std::optional<std::int32_t> best;
    std::optional<std::int32_t> first;
    std::optional<std::int32_t> latest;
    // The latest completed score less the first; lower scores are better, so less is better.
    std::optional<std::int64_t> change() const;
    // The change in words, as tables and pages show it: «-50 (краще)», «+30 (гірше)», «—».
    QString changeText() const;
    QDateTime lastRun;
    // The completed runs in the order of their moments.
    std::vector<ScorePoint> scores;
};

// The rows the filter admits, per login and exercise, ordered by login and then exercise; the
// rows of each in the order of their moments (rows of one moment as the journal has them).
std::vector<PupilExercise> SummarizeJournal(const std::vector<JournalRow> &rows,
                                            const JournalFilter &filter);
