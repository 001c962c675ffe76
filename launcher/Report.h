// lorvin-launcher --report: how the trainer is set up for the account that runs it, in Ukrainian,
// for an administrator: the settings files and what each says, the folder this account gets and
// why, whether it may write there, the folder's group, setgid bit and modes and those of its
// files (each fault with the command that mends it), the exercises as the teachers' check finds
// them, and what the folder's file system means for the results; for a folder of classes, each
// class and its sets.
#pragma once

#include "Choice.h"
#include "Places.h"

#include <QString>
#include <QStringList>

namespace launcher {

struct SetupReport {
    QStringList lines;
    int faults = 0; // things to mend
};

// mountinfo: the text of /proc/self/mountinfo, which names the folder's file system. With a
// folder of classes each class is listed with its sets, and whether this account may write
// there (canWrite; tests give their own).
SetupReport setupReport(const Environment &env, const QString &samples, const QString &mountinfo,
                        const CanWrite &canWrite = userCanWrite);

// The file system type of the mount that holds path, and its options ("nfs4", "rw,...").
struct Mount {
    QString type;
    QString options;
};
Mount mountOf(const QString &path, const QString &mountinfo);

} // namespace launcher
