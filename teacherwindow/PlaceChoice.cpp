/*
 * Fills the two lists with their signals blocked, so a refill does not reach the slots connected
 * to them: the caller must itself refresh what hangs on the choice.
 */
#include "PlaceChoice.h"

#include "ExerciseSets.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>

void showClasses(QComboBox *box, const Workplace &place, const QString &keep) {
    const QSignalBlocker quiet(box);
    box->clear();
    for (const launcher::Place &c : std::as_const(place.classes))
        box->addItem(c.name, c.path);
    const int kept = keep.isEmpty() ? -1 : box->findData(keep);
    // findData gives -1 for a folder that is not listed, and max turns that into the first row.
    box->setCurrentIndex(kept >= 0 ? kept : std::max(0, box->findData(place.folder)));
    box->setEnabled(box->count() > 1);
}

void showSets(QComboBox *box, const QString &folder, const QString &keep) {
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(ExerciseSets::ownSetName(), QString());
    if (!folder.isEmpty())
        for (const QString &name : ExerciseSets::namesIn(folder))
            box->addItem(name, name);
    box->setCurrentIndex(std::max(0, box->findText(keep)));
}
