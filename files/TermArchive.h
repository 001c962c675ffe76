// A new term: the results files and the class journal of a folder moved, whole, into a folder of
// the archive there, so that the trainer starts with empty tables and last term's stay kept.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

struct TermArchive {
    // The folder they went to, relative to the class folder ("archive/2027-01-12"), or empty.
    QString archive;
    QStringList moved;
    // Names that are there but not regular files (a link, say): left where they are.
    QStringList left;
    // Why nothing was moved, in Ukrainian; empty when all went well.
    QString error;
};

// Moves res1.dat … res4.dat and journal.csv of `folder` (only res<exercise>.dat when exercise is
// 1 to 4) into a new folder archive/<day>/ there, or archive/<day>-2/, -3/ … when one of that day
// is there already: nothing is overwritten or deleted. Every file's lock is held while they
// move, so no trainer saves into a file as it goes. The archive's folders get the class
// folder's access: the group's too in a setgid folder, nobody else's.
TermArchive ArchiveTerm(const QString &folder, const QDate &day, int exercise = 0);

// Whether the exercise's table in `folder` holds a result, an entry other than the default one:
// scores made on the exercise's old text, which a new text would leave standing. The table is
// read as the trainer reads it, by its plain name in its folder.
bool TableHoldsResults(const QString &folder, int exercise);
