// The teachers' tools' words, in Ukrainian: what a check found, each remark with what to do;
// what a conversion did. Qt Core only, for the command and a window alike.
#pragma once

#include "TaskCheck.h"
#include "TaskConvert.h"
#include "TaskMake.h"

#include <QString>
#include <QStringList>

// A count with its noun in the form Ukrainian gives it: plural(1, "рядок", "рядки", "рядків")
// is "1 рядок", 3 gives "3 рядки", 5 and 11 "5 рядків", "11 рядків", 21 "21 рядок".
QString plural(qint64 n, const char *one, const char *few, const char *many);

// A character as a teacher can recognise it: shown in quotes, or named when it cannot be seen.
QString shownAs(char32_t c);

// One remark: where, what, and what to do. `details` adds pixels, bytes and code points.
QString remarkText(const TaskRemark &remark, const TaskCheck &check, bool details);

// The whole check of a file: the lines to show under its name, each without indentation.
QStringList checkWords(const TaskCheck &check, bool details);

// What a conversion did, or why it wrote nothing.
QStringList conversionWords(const TaskConversion &conversion, const QString &in,
                            const QString &out);

// The exercise's name, as its button in the trainer gives it.
QString kindName(ExerciseKind kind);

// What making an exercise did: the spaces mended, the file written and its seed; or why it made
// none.
QStringList madeWords(const MadeExercise &made, const MakeOptions &options, const QString &in,
                      const QString &out);

// The answer key: each pair with its faults marked and the fewest counted keys that correct it.
QStringList answerKey(const MadeExercise &made, const MakeOptions &options);
