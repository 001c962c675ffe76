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
        if (!setting.folder.isEmpty()) {
            launcher::checkClassFolder(setting);
            place.folder = setting.folder;
            place.classFolder = true;
        } else {
            place.folder = launcher::prepareDataFolder(env);
        }
    } catch (const launcher::Failure &failure) {
        place.error = failure.text();
    }
    return place;
}

QString trainerProgram() {
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath() +
           QStringLiteral("/lorvin");
}

unsigned exerciseFileMode(const Workplace &place) {
    return place.classFolder ? NewFileMode() | 0060 : NewFileMode();
}
