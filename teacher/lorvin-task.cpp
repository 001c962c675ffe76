// lorvin-task: the teachers' command. `check` tells how the trainer will read task files and what
// to mend in them; `convert` makes a task file out of UTF-8 text. All it says is in Ukrainian.
//
// A program of its own rather than options of the trainer: the trainer takes no command line and
// runs in its data folder from the desktop's menu, while this runs in a terminal on files
// anywhere, needs no display, and has exit codes of its own. What it does is the teacher
// library's; here are only its options and its output.
#include "SystemTools.h"
#include "TaskCheck.h"
#include "TaskConvert.h"
#include "TaskWords.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

namespace {

enum Status { Good = 0, Findings = 1, Failed = 2 };

void out(const QString &text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

void err(const QString &text) {
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

Status statusOf(const TaskCheck &c) {
    if (!c.opened || !c.openError.isEmpty())
        return Failed;
    return c.good() ? Good : Findings;
}

Status checkFiles(const QStringList &files, bool details) {
    const SystemTools system;
    Status worst = Good;
    for (const QString &file : files) {
        const TaskCheck c = checkTask(file, system.tools());
        out(file);
        for (const QString &line : checkWords(c, details))
            out(QStringLiteral("  ") + line);
        worst = std::max(worst, statusOf(c));
    }
    return worst;
}

// check [--details] FILE...
Status check(QStringList args) {
    const bool details = args.removeAll(QStringLiteral("--details")) > 0;
    if (args.isEmpty())
        return Failed;
    return checkFiles(args, details);
}

// convert IN OUT
Status convert(const QStringList &args) {
    if (args.size() != 2)
        return Failed;
    const TaskConversion c = convertTask(args[0], args[1]);
    const QStringList words = conversionWords(c, args[0], args[1]);
    using Outcome = TaskConversion::Outcome;
    for (const QString &line : words)
        c.outcome == Outcome::Written ? out(line) : err(line);
    if (c.outcome == Outcome::CannotRead || c.outcome == Outcome::CannotWrite)
        return Failed;
    if (c.outcome != Outcome::Written)
        return Findings;
    out(QString());
    out(QStringLiteral("Перевірка записаного файлу:"));
    checkFiles({args[1]}, false);
    return Good;
}

void usage(bool toError) {
    const QString text = QStringLiteral(
        "Використання:\n"
        "  lorvin-task check [--details] ФАЙЛ...\n"
        "      як тренажер прочитає кожен файл вправи: скільки пар покаже, де вправа закінчиться\n"
        "      раніше, символи, яких не набрати, і задовгі рядки; з --details ще й кодування,\n"
        "      кінці рядків і ширина рядків у пікселях\n"
        "  lorvin-task convert ВХІДНИЙ ВИХІДНИЙ\n"
        "      перетворює текст у UTF-8 (з позначкою BOM чи без, кінці рядків LF чи CR LF) на\n"
        "      файл вправи у Windows-1251 з кінцями рядків CR LF\n"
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
    Status status = Failed;
    if (command == QStringLiteral("check"))
        status = check(args);
    else if (command == QStringLiteral("convert"))
        status = convert(args);
    else
        usage(true);
    return status;
}
