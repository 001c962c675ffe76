// lorvin-task: the teachers' command. `check` tells how the trainer will read task files and what
// to mend in them; `convert` makes a task file out of UTF-8 text. All it says is in Ukrainian.
//
// A program of its own rather than options of the trainer: the trainer takes no command line and
// runs in its data folder from the desktop's menu, while this runs in a terminal on files
// anywhere, needs no display, and has exit codes of its own. What it does is the teacher
// library's; here are only its options and its output.
#include "Console.h"
#include "Results.h"
#include "SystemTools.h"
#include "TaskCheck.h"
#include "TaskConvert.h"
#include "TaskMake.h"
#include "TaskWords.h"

#include "BoundedRead.h"
#include "ErrorText.h"
#include "ExerciseSets.h"
#include "TermArchive.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

ExitStatus statusOf(const TaskCheck &c) {
    if (!c.opened || !c.openError.isEmpty())
        return Failed;
    return c.good() ? Good : Findings;
}

ExitStatus checkFiles(const QStringList &files, bool details) {
    const SystemTools system;
    ExitStatus worst = Good;
    for (const QString &file : files) {
        const TaskCheck c = checkTask(file, system.tools());
        out(file);
        for (const QString &line : checkWords(c, details))
            out(QStringLiteral("  ") + line);
        worst = std::max(worst, statusOf(c));
    }
    return worst;
}

// A new text for an exercise whose table holds results of the old one: those scores were made on
// another text, so the teacher is offered a new table (the old one goes to the archive).
void offerNewTable(const QString &written) {
    const QFileInfo info(written);
    const QRegularExpression task(QStringLiteral("^correct([1-4])\\.txt$"));
    const QRegularExpressionMatch match = task.match(info.fileName());
    if (!match.hasMatch())
        return;
    const QString kind = match.captured(1);
    const QString folder = info.absolutePath();
    if (!TableHoldsResults(folder, kind.toInt()))
        return;
    out(QString());
    out(QStringLiteral("У таблиці res%1.dat уже є результати попереднього тексту вправи %1. "
                       "Щоб почати нову таблицю (стару буде збережено в archive/), виконайте:")
            .arg(kind));
    out(QStringLiteral("  lorvin-task new-term --exercise %1 '%2'").arg(kind, folder));
}

// check [--details] FILE...
ExitStatus check(QStringList args) {
    const bool details = args.removeAll(QStringLiteral("--details")) > 0;
    if (args.isEmpty())
        return Failed;
    return checkFiles(args, details);
}

// The set named by --set NAME (taken out of args), empty without one; false, with a message, for
// a name that makes no set.
bool takeSet(QStringList &args, QString &set) {
    const qsizetype at = args.indexOf(QStringLiteral("--set"));
    if (at < 0)
        return true;
    if (at + 1 >= args.size()) {
        err(QStringLiteral("Після --set назвіть набір вправ, наприклад --set \"Урок 2\"."));
        return false;
    }
    set = args.takeAt(at + 1);
    args.removeAt(at);
    if (!ExerciseSets::isSetName(set)) {
        QString error;
        ExerciseSets::setFolder(QStringLiteral("."), set, false, error);
        err(error);
        return false;
    }
    return true;
}

// The file to write, in its set (made now where missing); empty, with a message, where it cannot.
QString outputIn(const QString &file, const QString &set, bool &created) {
    QString error;
    const QString path = ExerciseSets::fileInSet(file, set, error, &created);
    if (path.isEmpty())
        err(error);
    return path;
}

// A set made for a file that was then not written is taken away again: nothing half-made stays.
void dropUnused(const QString &file, bool created) {
    if (created)
        QDir().rmdir(QFileInfo(file).path());
}

void saySetMade(const QString &file, const QString &set, bool created) {
    if (created)
        out(QStringLiteral("Створено набір вправ «%1»: %2").arg(set, QFileInfo(file).path()));
}

// convert [--set NAME] IN OUT
ExitStatus convert(QStringList args) {
    QString set;
    if (!takeSet(args, set))
        return Failed;
    if (args.size() != 2)
        return Failed;
    bool created = false;
    const QString target = outputIn(args[1], set, created);
    if (target.isEmpty())
        return Failed;
    const TaskConversion c = convertTask(args[0], target);
    const QStringList words = conversionWords(c, args[0], target);
    using Outcome = TaskConversion::Outcome;
    for (const QString &line : words)
        c.outcome == Outcome::Written ? out(line) : err(line);
    if (c.outcome != Outcome::Written)
        dropUnused(target, created);
    if (c.outcome == Outcome::CannotRead || c.outcome == Outcome::CannotWrite)
        return Failed;
    if (c.outcome != Outcome::Written)
        return Findings;
    saySetMade(target, set, created);
    out(QString());
    out(QStringLiteral("Перевірка записаного файлу:"));
    checkFiles({target}, false);
    offerNewTable(target);
    return Good;
}

// make --kind N [--faults A|A-B] [--seed S] [--key] [--utf8] [--set NAME] TEXT OUT
ExitStatus make(QStringList args) {
    QString set;
    if (!takeSet(args, set))
        return Failed;
    MakeOptions options;
    bool key = false;
    bool seeded = false;
    bool kinded = false;
    QStringList files;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        bool ok = true;
        if (arg == QStringLiteral("--key")) {
            key = true;
        } else if (arg == QStringLiteral("--utf8")) {
            options.utf8 = true;
        } else if (arg == QStringLiteral("--kind") && !args.isEmpty()) {
            const int kind = args.takeFirst().toInt(&ok);
            ok = ok && kind >= 1 && kind <= 4;
            options.kind = ExerciseKind(kind);
            kinded = true;
        } else if (arg == QStringLiteral("--faults") && !args.isEmpty()) {
            const QStringList range = args.takeFirst().split(u'-');
            bool ok2 = true;
            options.fewestFaults = range.value(0).toInt(&ok);
            options.mostFaults = range.size() == 2 ? range[1].toInt(&ok2) : options.fewestFaults;
            ok = ok && ok2 && range.size() <= 2 && options.fewestFaults >= 1 &&
                 options.mostFaults >= options.fewestFaults && options.mostFaults <= 9;
        } else if (arg == QStringLiteral("--seed") && !args.isEmpty()) {
            options.seed = args.takeFirst().toULongLong(&ok);
            seeded = true;
        } else if (arg.startsWith(QStringLiteral("--"))) {
            ok = false;
        } else {
            files << arg;
        }
        if (!ok) {
            err(QStringLiteral("Неправильний параметр команди make: %1.").arg(arg));
            return Failed;
        }
    }
    if (files.size() != 2 || !kinded)
        return Failed;
    if (!seeded)
        options.seed = QRandomGenerator::system()->bounded(1000000);

    const QString &in = files[0];
    QString outName = files[1];
    const BoundedInput input = in == QStringLiteral("-")
                                   ? readBoundedStream(STDIN_FILENO, MostTaskBytes)
                                   : readBounded(in, MostTaskBytes);
    if (!input.error.isEmpty() || input.tooBig) {
        err(QStringLiteral("Не вдалося прочитати %1: %2.")
                .arg(in, input.tooBig ? tooBigText(MostTaskBytes) : input.error));
        return Failed;
    }
    const SystemTools system;
    const MadeExercise made = makeExercise(input.bytes, options, system.tools());
    if (made.outcome != MadeExercise::Outcome::Made) {
        for (const QString &line : madeWords(made, options, in, outName))
            err(line);
        return Findings;
    }
    bool created = false;
    outName = outputIn(outName, set, created);
    if (outName.isEmpty())
        return Failed;
    const QStringList words = madeWords(made, options, in, outName);
    QSaveFile output(outName);
    errno = 0;
    bool written = output.open(QIODevice::WriteOnly) && output.write(made.task) == made.task.size();
    written = written && output.commit();
    if (!written) {
        err(QStringLiteral("Не вдалося записати %1: %2. Файл не змінено.")
                .arg(outName, fileErrorText(output.error(), errno)));
        dropUnused(outName, created);
        return Failed;
    }
    saySetMade(outName, set, created);
    for (const QString &line : words)
        out(line);
    if (key) {
        out(QString());
        for (const QString &line : answerKey(made, options))
            out(line);
    }
    offerNewTable(outName);
    return Good;
}

void usage(bool toError) {
    const QString text = QStringLiteral(
        "Використання:\n"
        "  lorvin-task check [--details] ФАЙЛ...\n"
        "      як тренажер прочитає кожен файл вправи: скільки пар покаже, де вправа закінчиться\n"
        "      раніше, символи, яких не набрати, і задовгі рядки; з --details ще й кодування,\n"
        "      кінці рядків і ширина рядків у пікселях\n"
        "  lorvin-task make --kind ВИД [--faults A або A-B] [--seed ЗЕРНО] [--key] [--utf8]\n"
        "                   [--set НАБІР] ТЕКСТ ВИХІДНИЙ\n"
        "      робить вправу з правильного тексту (- — зі стандартного входу): ділить абзаци на\n"
        "      рядки, що вміщаються в поле тренажера, і під кожним пише копію з помилками виду\n"
        "      1 «Вилучити зайвий», 2 «Вставити пропущений», 3 «Замінити неправильний» чи\n"
        "      4 «Виправити помилки», від A до B помилок у рядку (типово 1-2); те саме зерно\n"
        "      дає ту саму вправу; --key друкує ключ з найменшою кількістю клавіш\n"
        "  lorvin-task convert [--set НАБІР] ВХІДНИЙ ВИХІДНИЙ\n"
        "      перетворює текст у UTF-8 (з позначкою BOM чи без, кінці рядків LF чи CR LF) на\n"
        "      файл вправи у Windows-1251 з кінцями рядків CR LF\n"
        "      --set НАБІР записує файл у набір вправ НАБІР — підтеку теки файлу ВИХІДНИЙ (нову\n"
        "      назву буде створено): для make і convert\n"
        "  lorvin-task results [--csv ФАЙЛ] [--html ФАЙЛ] [--from ДАТА] [--to ДАТА]\n"
        "                      [--exercise 1–4] [--set НАБІР] [ТЕКА]\n"
        "      спроби кожного учня за журналом класу: скільки, найкращий і останній бал, зміна;\n"
        "      у теці з наборами вправ — окремо для кожного набору\n"
        "  lorvin-task new-term [--exercise 1–4] [--set НАБІР] [ТЕКА]\n"
        "      переносить таблиці результатів і журнал до archive/ДАТА/: новий семестр\n"
        "Код завершення: 0 — усе гаразд; 1 — є зауваження (check) або файл не записано "
        "(convert);\n"
        "2 — файл не вдалося прочитати чи записати, або команду задано неправильно.\n"
        "Докладніше: man lorvin, /usr/share/doc/lorvin/guide.uk.html");
    toError ? err(text) : out(text);
}

} // namespace

int main(int argc, char **argv) {
    // No window is shown: the edit line's metrics need no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own notes (a missing runtime folder, say) are in English and about nothing the
    // teacher asked; its errors still show.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            err(text);
    });
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command == QStringLiteral("--help") || command == QStringLiteral("-h")) {
        usage(false);
        return Good;
    }
    ExitStatus status = Failed;
    if (command == QStringLiteral("check"))
        status = check(args);
    else if (command == QStringLiteral("convert"))
        status = convert(args);
    else if (command == QStringLiteral("make"))
        status = make(args);
    else if (command == QStringLiteral("results"))
        status = ExitStatus(ResultsCommand(args));
    else if (command == QStringLiteral("new-term"))
        status = ExitStatus(NewTermCommand(args));
    else
        usage(true);
    return status;
}
