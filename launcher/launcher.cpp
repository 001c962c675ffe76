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
// account finds it (Report.h).
#include "Choice.h"
#include "ChoiceWindow.h"
#include "ErrorText.h"
#include "Failure.h"
#include "Places.h"
#include "Report.h"
#include "Samples.h"
#include "Ukrainian.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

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

// The folder the trainer starts in, asked in the launcher's window where the choice is not
// clear, and kept for the next choice; empty when the user gave it up.
QString chooseFolder(const launcher::ClassSetting &setting, const QString &classFolder,
                     const launcher::Environment &env, int &argc, char **argv) {
    using launcher::Step;
    const QString remembered = launcher::lastChoiceFile(env);
    launcher::LastChoice last = launcher::readLastChoice(remembered);
    const launcher::Choice choice(classFolder, setting.classes, last, launcher::userCanWrite,
                                  setting.file);
    const Step step = choice.first();
    QString folder = step.folder;
    QString chosenClass = choice.classes().front().path;
    if (step.kind != Step::Start) {
        if (!haveDesktop())
            throw Failure(QStringLiteral("Треба обрати клас або вправи, але немає стільниці, щоб "
                                         "показати вікно вибору."));
        nameApplication();
        QApplication app(argc, argv);
        speakUkrainian(app);
        launcher::ChoiceWindow window(choice, step);
        if (window.exec() != QDialog::Accepted) {
            note(QStringLiteral("вибір скасовано, тренажер не запущено."));
            return QString();
        }
        folder = window.folder();
        chosenClass = window.classFolder();
    }
    last.started(chosenClass, folder, QDateTime::currentDateTimeUtc());
    if (!launcher::writeLastChoice(remembered, last)) {
        const int error = errno;
        note(QStringLiteral("не вдалося запамʼятати вибір у «%1»: %2.")
                 .arg(remembered, systemErrorText(error)));
    }
    return folder;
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
        const launcher::ClassSetting setting = launcher::classSetting(settings);
        const bool inClass = !setting.folder.isEmpty() || !setting.classes.isEmpty();
        QString folder = setting.folder;
        if (inClass) {
            if (setting.classes.isEmpty())
                launcher::checkClassFolder(setting);
            // Classmates save into the files that the trainer creates there: the group may write.
            ::umask(::umask(0) & ~mode_t(0060));
        } else {
            folder = launcher::prepareDataFolder(env);
            warnings += launcher::updateSamples(samples, folder);
        }
        folder = chooseFolder(setting, folder, env, argc, argv);
        if (folder.isEmpty())
            return 1;
        if (inClass)
            warnings += launcher::missingExercises(folder, QDir::cleanPath(samples));
        warn(warnings, argc, argv);
        warnings.clear();
        startTrainer(here + QStringLiteral("/lorvin"), folder, argv);
    } catch (const Failure &failure) {
        fail(failure.text(), warnings, argc, argv);
    } catch (const std::exception &e) {
        fail(QStringLiteral("Не вдалося запустити тренажер: %1").arg(QString::fromUtf8(e.what())),
             warnings, argc, argv);
    }
    return 1;
}
