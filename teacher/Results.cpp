#include "Results.h"

#include "Console.h"

#include "Journal.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

QString number(const std::optional<std::int32_t> &n) {
    return n ? QString::number(*n) : QString();
}

QString shown(const std::optional<std::int32_t> &n) {
    return n ? QString::number(*n) : QStringLiteral("—");
}

QString pupilText(const PupilExercise &p) {
    return p.fullName.isEmpty() ? p.login : QStringLiteral("%1 (%2)").arg(p.fullName, p.login);
}

// Text columns to the left, numbers to the right, each as wide as its widest cell.
void printTable(const QStringList &header, const std::vector<QStringList> &rows,
                const std::vector<bool> &right) {
    std::vector<qsizetype> width(size_t(header.size()));
    for (qsizetype c = 0; c < header.size(); ++c)
        width[size_t(c)] = header[c].size();
    for (const QStringList &row : rows)
        for (qsizetype c = 0; c < row.size(); ++c)
            width[size_t(c)] = std::max(width[size_t(c)], row[c].size());
    const auto line = [&](const QStringList &cells) {
        QString text;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (c > 0)
                text += QStringLiteral("  ");
            const qsizetype w = width[size_t(c)];
            text += right[size_t(c)] ? cells[c].rightJustified(w) : cells[c].leftJustified(w);
        }
        while (text.endsWith(u' '))
            text.chop(1);
        out(text);
    };
    line(header);
    for (const QStringList &row : rows)
        line(row);
}

QByteArray csvOf(const std::vector<PupilExercise> &summary) {
    const auto field = [](const QString &text) { return CsvField(CellOfText(text)); };
    QByteArray csv;
    const QStringList header{QStringLiteral("Логін"),         QStringLiteral("Повне ім'я"),
                             QStringLiteral("Вправа"),        QStringLiteral("Назва вправи"),
                             QStringLiteral("Спроб"),         QStringLiteral("Завершено"),
                             QStringLiteral("Найкращий"),     QStringLiteral("Перший"),
                             QStringLiteral("Останній"),      QStringLiteral("Зміна"),
                             QStringLiteral("Остання спроба")};
    QByteArrayList cells;
    for (const QString &h : header)
        cells << field(h);
    csv += cells.join(',') + "\r\n";
    for (const PupilExercise &p : summary) {
        const auto change = p.change();
        cells = {field(p.login),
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
        csv += cells.join(',') + "\r\n";
    }
    return csv;
}

// Writes a file whole or not at all.
bool save(const QString &name, const QByteArray &bytes) {
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        err(QStringLiteral("Не вдалося записати %1: %2. Файл не змінено.")
                .arg(name, file.errorString()));
        return false;
    }
    return true;
}

std::optional<QDate> dateOf(const QString &text) {
    const QDate day = QDate::fromString(text, Qt::ISODate);
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

QString linesText(const std::vector<std::int64_t> &lines) {
    QStringList numbers;
    for (size_t i = 0; i < lines.size() && i < 10; ++i)
        numbers << QString::number(lines[i]);
    QString text = numbers.join(QStringLiteral(", "));
    if (lines.size() > 10)
        text += QStringLiteral(" і ще %1").arg(lines.size() - 10);
    return text;
}

void resultsUsage() {
    err(QStringLiteral("Використання: lorvin-task results [--csv ФАЙЛ] [--html ФАЙЛ] "
                       "[--from РРРР-ММ-ДД] [--to РРРР-ММ-ДД] [--exercise 1–4] [ТЕКА]"));
}

} // namespace

QString ExerciseName(int exercise) {
    switch (exercise) {
    case 1:
        return QStringLiteral("Вилучити зайвий");
    case 2:
        return QStringLiteral("Вставити пропущений");
    case 3:
        return QStringLiteral("Замінити неправильний");
    case 4:
        return QStringLiteral("Виправити помилки");
    default:
        return QString::number(exercise);
    }
}

int ResultsCommand(const QStringList &args) {
    QString csvName, htmlName, folder = QStringLiteral(".");
    JournalFilter filter;
    bool folderGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == u"--csv" && hasValue) {
            csvName = args[++i];
        } else if (a == u"--html" && hasValue) {
            htmlName = args[++i];
        } else if ((a == u"--from" || a == u"--to") && hasValue) {
            const auto day = dateOf(args[++i]);
            if (!day) {
                err(QStringLiteral("Дату «%1» не зрозуміло: пишіть її як 2026-09-01.")
                        .arg(args[i]));
                return Failed;
            }
            (a == u"--from" ? filter.from : filter.to) = day;
        } else if (a == u"--exercise" && hasValue) {
            bool ok = false;
            filter.exercise = args[++i].toInt(&ok);
            if (!ok || filter.exercise < 1 || filter.exercise > 4) {
                err(QStringLiteral("Вправа — число від 1 до 4, а не «%1».").arg(args[i]));
                return Failed;
            }
        } else if (!a.startsWith(u'-') && !folderGiven) {
            folder = a;
            folderGiven = true;
        } else {
            resultsUsage();
            return Failed;
        }
    }
    if (!QFileInfo(folder).isDir()) {
        err(QStringLiteral("Теки %1 немає.").arg(folder));
        return Failed;
    }

    const QString journalName = QDir(folder).filePath(QString::fromLatin1(JournalFileName));
    const JournalReading reading = ReadJournal(journalName);
    if (reading.missing) {
        out(QStringLiteral("У теці %1 журналу %2 ще немає: жодної вправи там ще не закінчено.")
                .arg(folder, QString::fromLatin1(JournalFileName)));
        return Good;
    }
    if (!reading.error.isEmpty() && reading.rows.empty()) {
        err(QStringLiteral("Не вдалося прочитати %1: %2.").arg(journalName, reading.error));
        return Failed;
    }

    QStringList selection;
    if (filter.from)
        selection << QStringLiteral("від %1").arg(filter.from->toString(Qt::ISODate));
    if (filter.to)
        selection << QStringLiteral("до %1").arg(filter.to->toString(Qt::ISODate));
    if (filter.exercise)
        selection << QStringLiteral("вправа %1").arg(filter.exercise);
    const std::vector<PupilExercise> summary = SummarizeJournal(reading.rows, filter);

    out(QStringLiteral("Журнал: %1; записів: %2.").arg(journalName).arg(reading.rows.size()));
    if (!reading.error.isEmpty())
        out(QStringLiteral("Журнал прочитано не весь: %1.").arg(reading.error));
    if (!reading.skippedLines.empty())
        out(QStringLiteral("Пропущено пошкоджених рядків: %1 (%2 %3) — мабуть, тренажер "
                           "закрили чи диск заповнився, поки він їх записував.")
                .arg(reading.skippedLines.size())
                .arg(reading.skippedLines.size() == 1 ? QStringLiteral("рядок")
                                                      : QStringLiteral("рядки"))
                .arg(linesText(reading.skippedLines)));
    if (!selection.isEmpty())
        out(QStringLiteral("Відбір: %1.").arg(selection.join(QStringLiteral(", "))));
    out(QString());
    if (summary.empty()) {
        out(QStringLiteral("Жодної спроби не знайдено."));
    } else {
        std::vector<QStringList> rows;
        for (const PupilExercise &p : summary)
            rows.push_back({pupilText(p), QString::number(p.exercise), QString::number(p.runs),
                            QString::number(p.completed), shown(p.best), shown(p.latest),
                            p.changeText(),
                            p.lastRun.toString(QStringLiteral("yyyy-MM-dd HH:mm"))});
        printTable({QStringLiteral("Учень"), QStringLiteral("Вправа"), QStringLiteral("Спроб"),
                    QStringLiteral("Завершено"), QStringLiteral("Найкращий"),
                    QStringLiteral("Останній"), QStringLiteral("Зміна"),
                    QStringLiteral("Остання спроба")},
                   rows, {false, true, true, true, true, true, true, false});
    }

    bool written = true;
    if (!csvName.isEmpty())
        written = save(csvName, csvOf(summary)) && written;
    if (!htmlName.isEmpty()) {
        ResultsPageInfo info;
        info.folder = QFileInfo(folder).absoluteFilePath();
        info.filter = selection.join(QStringLiteral(", "));
        info.rows = qsizetype(reading.rows.size());
        info.skipped = qsizetype(reading.skippedLines.size());
        info.made = QDateTime::currentDateTime();
        written = save(htmlName, ResultsPage(summary, info)) && written;
    }
    if (!written)
        return Failed;
    return reading.skippedLines.empty() && reading.error.isEmpty() ? Good : Findings;
}
