// lorvin-task new-term: the results files and the journal moved into the folder's archive.
#include "Results.h"

#include "Console.h"
#include "ExerciseSets.h"
#include "TermArchive.h"

#include <QFileInfo>

// Checks its words and the folder before any file is touched. ArchiveTerm then does the move, and
// its answer (left, moved, error) is turned into messages and the exit status: 2 for refused words
// or a failed move, 0 for a finished move and also for a folder with nothing to move.
int NewTermCommand(const QStringList &args) {
    QString folder = QStringLiteral("."), set;
    int exercise = 0;
    bool folderGiven = false, setGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // An option that comes last has no value, so it matches neither option branch, starts with
        // '-' and ends in the usage message. A second folder ends there too.
        if (args[i] == u"--set" && i + 1 < args.size()) {
            set = args[++i];
            setGiven = true;
        } else if (args[i] == u"--exercise" && i + 1 < args.size()) {
            bool ok = false;
            exercise = args[++i].toInt(&ok);
            if (!ok || exercise < 1 || exercise > 4) {
                err(QStringLiteral("Вправа — число від 1 до 4, а не «%1».").arg(args[i]));
                return 2;
            }
        } else if (!args[i].startsWith(u'-') && !folderGiven) {
            folder = args[i];
            folderGiven = true;
        } else {
            err(QStringLiteral("Використання: lorvin-task new-term [--exercise 1–4] "
                               "[--set НАБІР] [ТЕКА]"));
            return 2;
        }
    }
    if (!QFileInfo(folder).isDir()) {
        err(QStringLiteral("Теки %1 немає.").arg(folder));
        return 2;
    }
    // setGiven tells an empty value after --set from no --set at all. The set's own folder takes
    // the place of the folder given, and an empty result means that the set was refused.
    if (setGiven) {
        QString error;
        folder = set.isEmpty() ? QString() : ExerciseSets::setFolder(folder, set, false, error);
        if (folder.isEmpty()) {
            err(set.isEmpty() ? QStringLiteral("Після --set назвіть набір вправ.") : error);
            return 2;
        }
    }
    // Each set keeps its own tables: a new term of the folder leaves them as they are.
    const QStringList sets = setGiven ? QStringList() : ExerciseSets::namesIn(folder);
    if (!sets.isEmpty())
        out(QStringLiteral("Набори вправ цієї теки мають свої таблиці, їх не зачеплено: "
                           "«%1». Для набору: lorvin-task new-term --set НАБІР '%2'")
                .arg(sets.join(QStringLiteral("», «")), folder));
    // The exercise is still 0 here when --exercise was not given, since the words above let
    // through only 1 to 4.
    const TermArchive a = ArchiveTerm(folder, QDate::currentDate(), exercise);
    for (const QString &name : a.left)
        out(QStringLiteral("%1 — не звичайний файл (може, посилання): його залишено "
                           "на місці.")
                .arg(name));
    if (!a.error.isEmpty()) {
        // An error can come with files already moved, so these are named before the failure is
        // told.
        if (!a.moved.isEmpty())
            err(QStringLiteral("Перенесено до %1/%2: %3.")
                    .arg(folder, a.archive, a.moved.join(QStringLiteral(", "))));
        err(QStringLiteral("Новий семестр не розпочато: %1. Нічого не видалено.").arg(a.error));
        return 2;
    }
    if (a.moved.isEmpty()) {
        out(QStringLiteral("У теці %1 немає ні таблиць результатів, ні журналу: "
                           "переносити нічого.")
                .arg(folder));
        return 0;
    }
    out(QStringLiteral("Перенесено до %1/%2: %3. Тренажер почне з порожніх таблиць.")
            .arg(folder, a.archive, a.moved.join(QStringLiteral(", "))));
    return 0;
}
