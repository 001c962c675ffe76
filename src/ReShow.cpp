/*
 * Fills the whole results table with one placeholder entry and finds the largest score in it.
 */
#include "ReShow.h"

void ResetResults(TResults &Table) {
    for (TElemRes &e : Table)
        e = {QStringLiteral("Ніякий"), 99999};
}

void LoadResults(TResults &Table, const QString &) { ResetResults(Table); }

void SortResults(TResults &) {}

// A larger score is a worse one: right after ResetResults this gives 99999.
std::int32_t WorstScore(const TResults &Table) {
    std::int32_t worst = -1;
    for (const TElemRes &e : Table)
        worst = std::max(worst, e.Score);
    return worst;
}

void AddResult(TResults &, const TElemRes &, const QString &) {}

std::int32_t ScoreFromLine(QByteArrayView) { return 0; }
