// lorvin-launcher, the program of the menu entry: starts the trainer in its folder.
//
// The trainer reads its exercises and keeps its results in the current folder. With a class
// folder named in the settings, that is the class folder: the teacher's exercises, everyone's
// results. Otherwise it is the user's own folder, which gets the installed sample exercises.
// Whatever stops the start is shown in a message box and ends the launcher with status 1. What
// is amiss but does not stop it (settings left out, exercises missing from the class folder) is
// shown in a box once, before the trainer starts all the same. Where a folder of classes or sets
// of exercises leave a choice, a window asks (Choice.h); giving it up ends the launcher with
// status 1, without a box. With --report it starts nothing and prints the set-up as this
// account finds it (Report.h); with --open-folder it opens the folder a start would run in in the
// file manager (Start.h).
#include "Choice.h"
#include "ChoiceWindow.h"
#include "ErrorText.h"
#include "Failure.h"
#include "Places.h"
#include "Report.h"
#include "Samples.h"
#include "Start.h"
#include "Ukrainian.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using launcher::Failure;

const QString Title = QStringLiteral("Тренажер редагування LORVIN");

// The installed files are found from the launcher's own place, so any prefix works.
QString ownFolder() {
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

[[noreturn]] void startTrainer(const QString &program, const QString &folder, char **argv) {
    const QByteArray where = QFile::encodeName(folder);
    if (::chdir(where.constData()) != 0) {
        const int error = errno;
        throw Failure(QStringLiteral("Не вдалося перейти до теки «%1»: %2.")
                          .arg(folder, systemErrorText(error)));
    }
    const QByteArray path = QFile::encodeName(program);
    std::vector<char *> args{const_cast<char *>(path.constData())};
    for (char **arg = argv + 1; *arg; ++arg)
        args.push_back(*arg);
    args.push_back(nullptr);
    ::execv(path.constData(), args.data());
    const int error = errno;
    throw Failure(QStringLiteral("Не вдалося запустити тренажер «%1»: %2.")
                      .arg(program, systemErrorText(error)));
}

// Each line on standard error, and all of them in one box on the desktop.
bool haveDesktop() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The trainer's names, so that the desktop takes the launcher's windows for the program they
// start.
void nameApplication() {
    QApplication::setApplicationName(QStringLiteral("lorvin"));
    QApplication::setDesktopFileName(QStringLiteral("ua.lorvin.lorvin"));
}

void show(QMessageBox::Icon icon, const QString &opening, const QStringList &lines, int &argc,
          char **argv) {
    for (const QString &line : lines)
        std::fprintf(stderr, "lorvin-launcher: %s\n", line.toLocal8Bit().constData());
    // Started from a terminal without a desktop, the lines above are all there can be.
    if (!haveDesktop())
        return;
    nameApplication();
    QApplication app(argc, argv);
    speakUkrainian(app);
    QString text = opening;
    for (const QString &line : lines)
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + line;
    QMessageBox box(icon, Title, text, QMessageBox::Ok);
    box.exec();
}

void warn(const QStringList &warnings, int &argc, char **argv) {
    if (warnings.isEmpty())
        return;
    show(QMessageBox::Warning,
         QStringLiteral("Тренажер запуститься, але дещо не гаразд. Покажіть це вчителеві або "
                        "адміністраторові:"),
         warnings, argc, argv);
}

void fail(const QString &text, const QStringList &warnings, int &argc, char **argv) {
    show(QMessageBox::Critical, QString(), QStringList{text} + warnings, argc, argv);
}

void note(const QString &text) {
    std::fprintf(stderr, "lorvin-launcher: %s\n", text.toLocal8Bit().constData());
}

// The class and set chosen in the launcher's window; false when the user gave the choice up.
bool askPlace(const launcher::Choice &choice, const launcher::Step &step, QString &folder,
              QString &classFolder, int &argc, char **argv) {
    if (!haveDesktop())
        throw Failure(QStringLiteral("Треба обрати клас або вправи, але немає стільниці, щоб "
                                     "показати вікно вибору."));
    nameApplication();
    QApplication app(argc, argv);
    speakUkrainian(app);
    launcher::ChoiceWindow window(choice, step);
    if (window.exec() != QDialog::Accepted)
        return false;
    folder = window.folder();
    classFolder = window.classFolder();
    return true;
}

// The folder a start runs in, asked in the launcher's window where the choice is not clear;
// empty when the user gave it up.
launcher::StartFolder findFolder(const launcher::ClassSetting &setting,
                                 const launcher::Environment &env, const QString &samples,
                                 const launcher::LastChoice &last, int &argc, char **argv) {
    return launcher::startFolder(setting, env, samples, last,
                                 [&](const launcher::Choice &choice, const launcher::Step &step,
                                     QString &folder, QString &classFolder) {
                                     return askPlace(choice, step, folder, classFolder, argc, argv);
                                 });
}

// Keeps the start's class and set for the next choice.
void remember(const QString &file, launcher::LastChoice last, const launcher::StartFolder &start) {
    last.started(start.classFolder, start.folder, QDateTime::currentDateTimeUtc());
    if (!launcher::writeLastChoice(file, last)) {
        const int error = errno;
        note(QStringLiteral("не вдалося запамʼятати вибір у «%1»: %2.")
                 .arg(file, systemErrorText(error)));
    }
}

// --open-folder (the menu entry's action «Відкрити теку вправ»): the folder a start would run
// in, shown in the file manager; nothing is remembered, as nothing is started.
int openFolder(int &argc, char **argv) {
    try {
        const QString samples = ownFolder() + QStringLiteral("/" LORVIN_TASKS_FROM_BINDIR);
        const launcher::Environment env = launcher::Environment::current();
        const launcher::Settings settings = launcher::readSettings(launcher::settingsFiles(env));
        for (const launcher::SettingsNote &settingsNote : settings.notes)
            note(settingsNote.message());
        const launcher::StartFolder start =
            findFolder(launcher::classSetting(settings), env, samples,
                       launcher::readLastChoice(launcher::lastChoiceFile(env)), argc, argv);
        if (start.folder.isEmpty()) {
            note(QStringLiteral("вибір скасовано, теку не відкрито."));
            return 1;
        }
        const QString cannot =
            QStringLiteral("Не вдалося відкрити теку вправ «%1» у файловому менеджері%2. "
                           "Відкрийте її самі, наприклад командою: xdg-open '%1'");
        if (!haveDesktop())
            throw Failure(cannot.arg(start.folder, QStringLiteral(": немає стільниці")));
        nameApplication();
        QApplication app(argc, argv);
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(start.folder)))
            throw Failure(cannot.arg(start.folder, QString()));
        return 0;
    } catch (const Failure &failure) {
        fail(failure.text(), {}, argc, argv);
    }
    return 1;
}

// --report: the set-up as this account finds it, on standard output; 0 when nothing needs mending.
int setupReport() {
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    const QString mountinfo =
        mounts.open(QIODevice::ReadOnly) ? QString::fromUtf8(mounts.readAll()) : QString();
    const launcher::SetupReport report = launcher::setupReport(
        launcher::Environment::current(),
        QDir::cleanPath(ownFolder() + QStringLiteral("/" LORVIN_TASKS_FROM_BINDIR)), mountinfo);
    for (const QString &line : report.lines)
        std::printf("%s\n", line.toLocal8Bit().constData());
    return report.faults == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && qstrcmp(argv[1], "--report") == 0)
        return setupReport();
    if (argc == 2 && qstrcmp(argv[1], "--open-folder") == 0)
        return openFolder(argc, argv);
    QStringList warnings;
    try {
        const QString here = ownFolder();
        const QString samples = here + QStringLiteral("/" LORVIN_TASKS_FROM_BINDIR);
        const launcher::Environment env = launcher::Environment::current();
        const launcher::Settings settings = launcher::readSettings(launcher::settingsFiles(env));
        for (const launcher::SettingsNote &note : settings.notes)
            warnings.push_back(note.message());
        // The trainer takes no command line: it learns the sound setting from its environment.
        ::setenv("LORVIN_SOUND", launcher::quietSound(settings) ? "quiet" : "on", 1);
        const QString remembered = launcher::lastChoiceFile(env);
        const launcher::LastChoice last = launcher::readLastChoice(remembered);
        const launcher::StartFolder start =
            findFolder(launcher::classSetting(settings), env, samples, last, argc, argv);
        warnings += start.notes;
        if (start.folder.isEmpty()) {
            note(QStringLiteral("вибір скасовано, тренажер не запущено."));
            return 1;
        }
        remember(remembered, last, start);
        if (start.inClass) {
            // Classmates save into the files that the trainer creates there: the group may write.
            ::umask(::umask(0) & ~mode_t(0060));
            warnings += launcher::missingExercises(start.folder, QDir::cleanPath(samples));
        }
        warn(warnings, argc, argv);
        warnings.clear();
        startTrainer(here + QStringLiteral("/lorvin"), start.folder, argv);
    } catch (const Failure &failure) {
        fail(failure.text(), warnings, argc, argv);
    } catch (const std::exception &e) {
        fail(QStringLiteral("Не вдалося запустити тренажер: %1").arg(QString::fromUtf8(e.what())),
             warnings, argc, argv);
    }
    return 1;
}
