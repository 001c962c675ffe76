/*
 * Settles which folder the window works in, where the trainer program lies and which permissions a
 * new exercise file gets. findWorkplace turns a launcher failure into the text in error, so
 * callers check that field instead of catching.
 */
#include "Workplace.h"

#include "Failure.h"
#include "Places.h"
#include "SharedFile.h"

#include <QFile>
#include <QFileInfo>

Workplace findWorkplace() {
    Workplace place;
    try {
        const launcher::Environment env = launcher::Environment::current();
        const launcher::ClassSetting setting = launcher::classSetting(env);
        if (!setting.classes.isEmpty()) {
            const launcher::LastChoice last =
                launcher::readLastChoice(launcher::lastChoiceFile(env));
            const launcher::Choice choice(setting.folder, setting.classes, last,
                                          launcher::userCanWrite, setting.file);
            place.classes = choice.classes();
            place.folder = place.classes.front().path;
            // The first class stands unless the remembered one is still in the list, so a class
            // since removed is never chosen.
            for (const launcher::Place &c : std::as_const(place.classes))
                if (c.path == last.classFolder)
                    place.folder = c.path;
            place.classFolder = true;
        } else if (!setting.folder.isEmpty()) {
            launcher::checkClassFolder(setting);
            place.folder = setting.folder;
            place.classFolder = true;
        } else {
            place.folder = launcher::prepareDataFolder(env);
        }
        if (place.classes.isEmpty())
            place.classes.push_back({QFileInfo(place.folder).fileName(), place.folder});
    } catch (const launcher::Failure &failure) {
        place.error = failure.text();
    }
    return place;
}

QString trainerProgram() {
    // The link leads to the running program's file: from /usr/bin/lorvin-teacher comes
    // /usr/bin/lorvin.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath() +
           QStringLiteral("/lorvin");
}

unsigned exerciseFileMode(const Workplace &place) {
    // Octal 0060 adds reading and writing for the group and leaves the other bits alone: 0600
    // would become 0660.
    return place.classFolder ? NewFileMode() | 0060 : NewFileMode();
}
