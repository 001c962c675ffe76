// Task and results files as a teacher would type them, written and read here without the
// trainer's own line rules and code page, so that a fault in those cannot hide in a fixture.
#pragma once

#include "ReShow.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The Windows-1251 bytes of a text; stops the test on a character the code page lacks.
QByteArray Cp1251(const QString &text);

// Lines in Windows-1251, each ended by CR LF.
QByteArray FileOfLines(const QStringList &lines);

// A results file of "name|score" rows: each row's name line, then its score line.
QByteArray ResultsFile(const QStringList &rows);

// A file the trainer wrote, as "name|score" rows of its lines taken two by two, the score line's
// text as it stands. A last line that lacks its CR LF, or a name without its score, shows.
QStringList RowsOfFile(const QByteArray &bytes);

// A table as "name|score" rows, in its order.
QStringList RowsOf(const TResults &table);

// A full table of ten as rows, best first: "<name>1|<step>" … "<name>10|<10 × step>".
QStringList TenPlayers(const QString &name, int step);

// The default entry, n times, as rows.
QStringList Defaults(int n);

// The lines of a file that the trainer wrote, each ended by CR LF.
QStringList Lines(const QByteArray &bytes);
