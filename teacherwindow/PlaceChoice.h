// Where the window works, in drop-down lists: the classes this account may write into and the
// sets of exercises of the class chosen, the same for the exercises and the results.
#pragma once

#include "Workplace.h"

class QComboBox;

// The workplace's classes (their folders as data), `keep` chosen where it is among them, else
// the class in use; one class (or one's own folder) is no choice, and the list is disabled.
void showClasses(QComboBox *box, const Workplace &place, const QString &keep = QString());

// «Основні вправи» (the folder itself, empty data) and the sets of `folder` (their names as
// data), the one named `keep` chosen where it is there, else the first.
void showSets(QComboBox *box, const QString &folder, const QString &keep);
