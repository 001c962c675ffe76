// Where the trainer runs: the class folder that the settings name, or else the user's own folder.
//
// The setting is the key "folder" of the group [class] in lorvin/lorvin.conf, read first from the
// user's configuration folder (${XDG_CONFIG_HOME:-$HOME/.config}) and then from the system's
// (${XDG_CONFIG_DIRS:-/etc/xdg}, in order). The first file that has the key decides; an empty
// value there means the user's own folder, so a user can leave a class folder that the system
// names.
#pragma once

#include <QString>
#include <QStringList>

namespace launcher {

// The variables of the XDG base directory rules that the launcher reads.
struct Environment {
    QString home;
    QString dataHome;
    QString configHome;
    QString configDirs;

    static Environment current();
};

QString userSettingsFile(const Environment &env);
QStringList systemSettingsFiles(const Environment &env);

struct ClassSetting {
    QString folder; // empty: the user's own folder
    QString file;   // the settings file that decided, or empty when none has the key
};

// Throws Failure when a settings file cannot be read or names the folder wrongly.
ClassSetting classSetting(const Environment &env);

// Throws Failure unless the class folder is a folder the user can read and write.
void checkClassFolder(const ClassSetting &setting);

// ${XDG_DATA_HOME:-$HOME/.local/share}/lorvin, created for the user alone where it is missing;
// throws Failure when there is no such place or it cannot be written.
QString prepareDataFolder(const Environment &env);

} // namespace launcher
