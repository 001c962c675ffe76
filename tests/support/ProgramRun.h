// A program of the project run to its end as a user runs it, with what it printed.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

struct ProgramRun {
    int status = -1; // the exit status; -1 when it crashed or ran past the deadline
    QString out;     // standard output, and standard error too where merged
    QString err;
};

enum class Channels { Apart, Merged };

inline ProgramRun RunProgram(const QString &program, const QStringList &args,
                             Channels channels = Channels::Apart) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    if (channels == Channels::Merged)
        process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
