// lorvin-launcher, the program of the menu entry: starts the trainer in its folder.
//
// The trainer reads its exercises and keeps its results in the current folder. With a class
// folder named in the settings, that is the class folder: the teacher's exercises, everyone's
// results. Otherwise it is the user's own folder, which gets the installed sample exercises.
// Whatever stops the start is shown in a message box and ends the launcher with status 1.
#include "ErrorText.h"
#include "Failure.h"
#include "Places.h"
#include "Samples.h"
#include "Ukrainian.h"

#include <QApplication>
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

void report(const QString &text, int &argc, char **argv) {
    std::fprintf(stderr, "lorvin-launcher: %s\n", text.toLocal8Bit().constData());
    // Started from a terminal without a desktop, the line above is all there can be.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    // The trainer's names, so that the desktop takes the box for the program it was starting.
    QApplication::setApplicationName(QStringLiteral("lorvin"));
    QApplication::setDesktopFileName(QStringLiteral("ua.lorvin.lorvin"));
    QApplication app(argc, argv);
    speakUkrainian(app);
    QMessageBox box(QMessageBox::Critical, Title, text, QMessageBox::Ok);
    box.exec();
}

} // namespace

int main(int argc, char **argv) {
    try {
        const QString here = ownFolder();
        const launcher::Environment env = launcher::Environment::current();
        const launcher::ClassSetting setting = launcher::classSetting(env);
        if (!setting.folder.isEmpty()) {
            launcher::checkClassFolder(setting);
            // Classmates save into the files that the trainer creates there: the group may write.
            ::umask(::umask(0) & ~mode_t(0060));
            startTrainer(here + QStringLiteral("/lorvin"), setting.folder, argv);
        }
        const QString folder = launcher::prepareDataFolder(env);
        launcher::updateSamples(here + QStringLiteral("/" LORVIN_TASKS_FROM_BINDIR), folder);
        startTrainer(here + QStringLiteral("/lorvin"), folder, argv);
    } catch (const Failure &failure) {
        report(failure.text(), argc, argv);
    } catch (const std::exception &e) {
        report(QStringLiteral("Не вдалося запустити тренажер: %1").arg(QString::fromUtf8(e.what())),
               argc, argv);
    }
    return 1;
}
