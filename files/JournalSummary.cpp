/*
 * Folds journal rows into one summary per login and exercise. Admitted rows are sorted by moment
 * and then taken in that order, so the first and latest scores, the last run and the newest full
 * name follow from the order alone. The change and its wording are reckoned on request from the
 * finished summary.
 */
#include "JournalSummary.h"

#include <algorithm>
#include <map>
#include <utility>

bool JournalFilter::admits(const JournalRow &row) const {
    if (exercise != 0 && row.exercise != exercise)
        return false;
    // The date the row's own clock showed, in its own offset.
    const QDate day = row.moment.date();
    return (!from || day >= *from) && (!to || day <= *to);
}

std::optional<std::int64_t> PupilExercise::change() const {
    if (completed < 2)
        return std::nullopt;
    // Two completed runs guarantee both values. Widened before subtracting, since two 32-bit
    // scores may differ by more than 32 bits hold; 300 and then 250 give -50.
    return std::int64_t(*latest) - std::int64_t(*first);
}

QString PupilExercise::changeText() const {
    const auto difference = change();
    if (!difference)
        return QStringLiteral("—");
    if (*difference < 0)
        return QStringLiteral("%1 (краще)").arg(*difference);
    if (*difference > 0)
        return QStringLiteral("+%1 (гірше)").arg(*difference);
    return QStringLiteral("0 (так само)");
}

std::vector<PupilExercise> SummarizeJournal(const std::vector<JournalRow> &rows,
                                            const JournalFilter &filter) {
    std::vector<const JournalRow *> admitted;
    admitted.reserve(rows.size());
    for (const JournalRow &row : rows)
        if (filter.admits(row))
            admitted.push_back(&row);
    // Stable, so that of two runs at one moment the later row in the journal counts as the latest.
    std::stable_sort(
        admitted.begin(), admitted.end(),
        [](const JournalRow *a, const JournalRow *b) { return a->moment < b->moment; });

    // The map's key order becomes the summary's: logins compare by character code, not by the
    // Ukrainian alphabet.
    std::map<std::pair<QString, int>, PupilExercise> groups;
    for (const JournalRow *row : admitted) {
        PupilExercise &g = groups[{row->login, row->exercise}];
        g.login = row->login;
        g.exercise = row->exercise;
        if (!row->fullName.isEmpty())
            g.fullName = row->fullName;
        ++g.runs;
        g.lastRun = row->moment;
        // An interrupted run still counts in runs and lastRun.
        if (row->end != RunEnd::Completed)
            continue;
        ++g.completed;
        if (!g.first)
            g.first = row->score;
        g.latest = row->score;
        g.best = g.best ? std::min(*g.best, row->score) : row->score;
        g.scores.push_back({row->moment, row->score});
    }
    std::vector<PupilExercise> summary;
    summary.reserve(groups.size());
    for (auto &[key, g] : groups)
        summary.push_back(std::move(g));
    return summary;
}
