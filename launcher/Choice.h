// Which folder the trainer starts in: the class, then the set of exercises.
//
// The settings may name one class folder, a folder of classes (each subfolder one class), or
// both. The classes offered are those the user may write into, as the folder's group gives;
// where that leaves one, it is taken without a question. A set is a subfolder with task files of
// its own, which keeps its own results; the class folder (or the user's own folder) counts as a
// set itself where it holds task files. With one set or none the trainer starts without a
// question; with more, the user chooses, the set used or changed last on top.
//
// What the user chose last is kept in ${XDG_STATE_HOME:-$HOME/.local/state}/lorvin/choices, so
// that a shared account finds its class preselected and every account its last set on top.
#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

namespace launcher {

struct Environment;

// A folder offered in the launcher's window, named as the folder is.
struct Place {
    QString name;
    QString path;

    friend bool operator==(const Place &, const Place &) = default;
};

// Whether the user may read, write and enter the folder (access(2)); tests give their own.
using CanWrite = std::function<bool(const QString &folder)>;
bool userCanWrite(const QString &folder);

// What this account chose before.
struct LastChoice {
    QString classFolder;
    QMap<QString, QDateTime> setsUsed; // set folder -> when the trainer last started there

    // Keeps what the start in `set` of `classFolder` means for the next choice.
    void started(const QString &classFolder, const QString &set, const QDateTime &when);
};

QString lastChoiceFile(const Environment &env); // empty where there is no place for it
LastChoice readLastChoice(const QString &file);
// False, with errno set, when the file could not be written; a start goes ahead without it.
bool writeLastChoice(const QString &file, const LastChoice &last);

// One step of the choice: start the trainer in `folder`, or ask among `places`.
struct Step {
    enum Kind { Start, AskClass, AskSet };
    Kind kind = Start;
    QString folder;      // Start: where the trainer runs; AskSet: the class of the sets
    QList<Place> places; // AskClass, AskSet: in the order shown
    int preselected = 0; // the row the window starts on
};

class Choice {
public:
    // classFolder, folderOfClasses: the settings' keys, either may be empty (not both); for the
    // user's own folder pass it as classFolder. Throws Failure, naming settingsFile, when the
    // folder of classes cannot be read or no class is left.
    Choice(const QString &classFolder, const QString &folderOfClasses, LastChoice last,
           CanWrite canWrite = userCanWrite, const QString &settingsFile = QString());

    Step first() const;
    // After the user chose the class: its sets to choose among, or the start.
    Step inClass(const QString &classFolder) const;

    const QList<Place> &classes() const { return classes_; }

private:
    QList<Place> classes_; // those the user may write into, in the order shown
    LastChoice last_;
    CanWrite canWrite_;
};

} // namespace launcher
