// Sets of exercises: the subfolders of a class folder (or of one's own folder) that hold task
// files of their own, each keeping its own results. The folder itself is a set too where it holds
// task files. A set's name is its folder's name, shown as it is (Cyrillic, blanks, dashes).
//
// Links and hidden folders are not sets: a class folder is the whole class's to write, and a link
// there could send a classmate's trainer, or a teacher's command, anywhere.
#pragma once

#include <QCollator>
#include <QString>
#include <QStringList>

namespace ExerciseSets {

// The order in which names of sets and classes are listed: Ukrainian, 9 before 10.
QCollator ukrainianOrder();

// The name shown for a folder that is a set of its own, beside the sets below it.
QString ownSetName();

// Whether the folder holds one of correct1.txt … correct4.txt (a link counts, even a broken one).
bool holdsTasks(const QString &folder);

// The names of the sets below the folder, in Ukrainian alphabetical order (9 before 10).
QStringList namesIn(const QString &folder);

// Whether a name may be a set's: one folder name, not hidden, without line ends.
bool isSetName(const QString &name);

// The folder of the set `name` of `folder`, or `folder` itself for an empty name. With `create`
// a missing set is made; in a folder whose group may write, with the folder's group and writable
// for it, as the results files there (a setgid folder's bit it inherits). Empty,
// with a Ukrainian `error` naming the set and the mend, when the name is not a set's, the set is
// missing (without `create`) or cannot be made. `created`, if given, tells whether it was made now.
QString setFolder(const QString &folder, const QString &name, bool create, QString &error,
                  bool *created = nullptr);

// The file `file` put into the set `name` of its own folder, which is made where missing:
// "5-А/correct1.txt" and "Урок 2" give "5-А/Урок 2/correct1.txt"; `file` itself for no name.
// Empty, with `error`, as setFolder.
QString fileInSet(const QString &file, const QString &name, QString &error,
                  bool *created = nullptr);

} // namespace ExerciseSets
