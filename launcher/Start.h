// The folder a start of the trainer runs in, found as the menu entry finds it: the settings' class
// folder or folder of classes, else the user's own folder (made where missing, with the samples
// brought up to date), then the choice of class and set where it is not clear (Choice.h).
// `lorvin-launcher --open-folder` opens the same folder in the file manager.
#pragma once

#include "Choice.h"
#include "Places.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace launcher {

struct StartFolder {
    QString folder;      // where the trainer runs; empty when the user gave the choice up
    QString classFolder; // the class chosen, or the user's own folder
    bool inClass = false;
    QStringList notes; // what the user should know before the start (from the samples)
};

// Asks among the step's places (a window); false when the user gave it up.
using AskPlace =
    std::function<bool(const Choice &, const Step &, QString &folder, QString &classFolder)>;

// Throws Failure when no folder can be had (a class folder missing or not writable, no home).
StartFolder startFolder(const ClassSetting &setting, const Environment &env, const QString &samples,
                        const LastChoice &last, const AskPlace &ask,
                        const CanWrite &canWrite = userCanWrite);

} // namespace launcher
