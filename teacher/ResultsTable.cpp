/*
 * Turns a PupilExercise into cells in two forms: ResultsCells with short texts for people to read,
 * and ResultsCsvRow with more columns and plain values for a spreadsheet. Each form has its header
 * here, and the two are matched by position alone, so a column must be added or moved in both.
 * ResultsCsv joins the CSV header and rows into a whole table, while callers that add a leading
 * column use the two parts themselves.
 */
#include "ResultsTable.h"

#include "Results.h"

#include <QByteArrayList>

namespace {

// For the CSV: a missing score leaves its cell empty, so the column holds nothing but numbers.
QString number(const std::optional<std::int32_t> &n) {
    return n ? QString::number(*n) : QString();
}

// For the eye: a missing score is a dash, which an empty cell would not make as clear.
QString shown(const std::optional<std::int32_t> &n) {
    return n ? QString::number(*n) : QStringLiteral("—");
}

// Text cells of the CSV go through here: CellOfText first, then CsvField on its result. Numbers
// are written without it.
QByteArray field(const QString &text) {
    return CsvField(CellOfText(text));
}

QString pupilText(const PupilExercise &p) {
    return p.fullName.isEmpty() ? p.login : QStringLiteral("%1 (%2)").arg(p.fullName, p.login);
}

} // namespace

QStringList ResultsHeader() {
    return {QStringLiteral("Учень"),     QStringLiteral("Вправа"),
            QStringLiteral("Спроб"),     QStringLiteral("Завершено"),
            QStringLiteral("Найкращий"), QStringLiteral("Останній"),
            QStringLiteral("Зміна"),     QStringLiteral("Остання спроба")};
}

// From the exercise (1) to the change (6). The pupil (0) and the last run (7) are text, so this
// range must follow any change of the columns in ResultsHeader.
bool ResultsNumberColumn(qsizetype column) {
    return column >= 1 && column <= 6;
}

QStringList ResultsCells(const PupilExercise &p) {
    return {pupilText(p),
            QString::number(p.exercise),
            QString::number(p.runs),
            QString::number(p.completed),
            shown(p.best),
            shown(p.latest),
            p.changeText(),
            p.lastRun.toString(QStringLiteral("yyyy-MM-dd HH:mm"))};
}

QByteArray ResultsCsvHeader(const QString *first) {
    QStringList header{QStringLiteral("Логін"),         QStringLiteral("Повне ім'я"),
                       QStringLiteral("Вправа"),        QStringLiteral("Назва вправи"),
                       QStringLiteral("Спроб"),         QStringLiteral("Завершено"),
                       QStringLiteral("Найкращий"),     QStringLiteral("Перший"),
                       QStringLiteral("Останній"),      QStringLiteral("Зміна"),
                       QStringLiteral("Остання спроба")};
    // The extra column goes in front here and in ResultsCsvRow alike; a caller must give `first`
    // to both or to neither.
    if (first)
        header.prepend(*first);
    QByteArrayList cells;
    for (const QString &h : header)
        cells << field(h);
    return cells.join(',') + "\r\n";
}

QByteArray ResultsCsvRow(const PupilExercise &p, const QString *first) {
    // There may be no change to tell, and its cell is then left empty instead of showing 0, which
    // would mean an unchanged score.
    const auto change = p.change();
    QByteArrayList cells = {field(p.login),
                            field(p.fullName),
                            QByteArray::number(p.exercise),
                            field(ExerciseName(p.exercise)),
                            QByteArray::number(p.runs),
                            QByteArray::number(p.completed),
                            number(p.best).toLatin1(),
                            number(p.first).toLatin1(),
                            number(p.latest).toLatin1(),
                            change ? QByteArray::number(qlonglong(*change)) : QByteArray(),
                            IsoMoment(p.lastRun).toLatin1()};
    if (first)
        cells.prepend(field(*first));
    return cells.join(',') + "\r\n";
}

// Made without the extra column, so eleven cells to a row.
QByteArray ResultsCsv(const std::vector<PupilExercise> &summary) {
    QByteArray csv = ResultsCsvHeader();
    for (const PupilExercise &p : summary)
        csv += ResultsCsvRow(p);
    return csv;
}
