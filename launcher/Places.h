// Where and how the trainer runs: the class folder that the settings name, or else the user's own
// folder; with sound or quiet.
//
// The settings are lorvin/lorvin.conf, read first from the user's configuration folder
// (${XDG_CONFIG_HOME:-$HOME/.config}) and then from the system's (${XDG_CONFIG_DIRS:-/etc/xdg}, in
// order). The first file that has a key decides. The class folder is the key "folder" of the
// section [class]; an empty value means the user's own folder, so a user can leave a class folder
// that the system names. The sound is the key "mode" of [sound]: "on" (the default) or "quiet".
#pragma once

#include "Settings.h"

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
// The user's file first, then the system's.
QStringList settingsFiles(const Environment &env);

struct ClassSetting {
    QString folder; // empty: the user's own folder, unless there are classes
    QString file;   // the settings file that decided, or empty when none has the key
    int line = 0;
    QString classes; // a folder of class folders, or empty
};
ClassSetting classSetting(const Settings &settings);
// The same from the settings files of env, for a program that shows no notes of its own.
ClassSetting classSetting(const Environment &env);

// Quiet: the trainer plays no clip and sounds no beep.
bool quietSound(const Settings &settings);

// Throws Failure unless the class folder is a folder the user can read and write.
void checkClassFolder(const ClassSetting &setting);

// What a pupil would miss in the class folder: a line per exercise (correct1.txt to correct4.txt)
// that is missing or cannot be read there, with the folder of the samples to take it from.
QStringList missingExercises(const QString &folder, const QString &samples);

// ${XDG_DATA_HOME:-$HOME/.local/share}/lorvin, created for the user alone where it is missing;
// throws Failure when there is no such place or it cannot be written.
QString prepareDataFolder(const Environment &env);

} // namespace launcher
