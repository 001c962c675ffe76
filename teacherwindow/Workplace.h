// Where the window reads and writes: the folder the trainer runs in for this user, as the menu
// entry's launcher finds it, and the trainer beside this program.
#pragma once

#include "Choice.h"

#include <QList>
#include <QString>

struct Workplace {
    QString folder;           // empty when there is none; `error` then says why
    bool classFolder = false; // a class folder that the settings name
    QString error;            // in Ukrainian
    // The class folders that this account may write into, as the launcher offers them (the
    // settings' class folder and the classes of their folder of classes); `folder` is among them.
    // The user's own folder alone where the settings name no class.
    QList<launcher::Place> classes;
};

// The class folder that the settings name, else the user's own data folder (made where missing).
// With a folder of classes, `folder` is the class this account chose last at a start, or the
// first it may write into.
Workplace findWorkplace();

// The trainer, `lorvin`, from this program's own folder, so that any prefix works.
QString trainerProgram();

// The permission bits of an exercise file written into the workplace: in a class folder the
// class's group may read and write it, as the files the trainer makes there.
unsigned exerciseFileMode(const Workplace &place);
