// A file that other trainers save into as well: a class folder, on one machine or on a share.
//
// Saving takes the file's lock, reads the file as it now is, and replaces it whole. The file is
// never read or written through a symbolic link: in a folder that others can write, a link
// could make one pupil's save overwrite another file of that pupil's.
#pragma once

#include <QLockFile>
#include <QString>

#include <ctime>
#include <functional>

class QIODevice;

// The lock of a file, `name` + ".lock", held while this lives. It keeps out other processes
// and, where the file system creates files exclusively (local disks, NFS, SMB), other machines.
// A lock whose holder died is broken: at once when it ran on this machine, after StaleAfter
// when it ran elsewhere (provided, where the file system passes them on, that no process still
// holds the lock file's own locks).
class SharedFileLock {
public:
    static constexpr int StaleAfterMs = 3000;
    static constexpr int WaitMs = 5000;

    explicit SharedFileLock(const QString &name);
    SharedFileLock(const SharedFileLock &) = delete;
    SharedFileLock &operator=(const SharedFileLock &) = delete;

    // Takes the lock, waiting up to WaitMs for another holder; returns the reason why it could
    // not be had, or an empty text.
    QString take();

    // When the lock was taken, by the clock of the file system that holds it.
    timespec takenAt() const { return takenAt_; }

private:
    QString name_;
    QLockFile lock_;
    timespec takenAt_{};
};

// A file opened for reading by its own name, never through a link.
struct OpenedFile {
    enum Kind { Missing, Regular, Link, Other, Failed };
    Kind kind = Missing;
    int handle = -1;   // for Regular: open for reading, to be closed by the reader
    int error = 0;     // for Failed: errno
    unsigned mode = 0; // for Regular: the permission bits (rwx for owner, group, others)
};
// Does not block on a FIFO or a device: those are Other.
OpenedFile OpenRegularFile(const QString &name);

// Replaces the file `name` by what `write` writes (false: it could not write all): into a
// temporary file beside it, which is renamed over the name once it is whole and on disk, so a
// failed save leaves the old file as it was. The rename replaces the name itself, whatever it is
// then: it never writes through a link. The new file gets `mode` as its permission bits.
// Returns the reason of a failure, or an empty text.
QString ReplaceFile(const QString &name, unsigned mode,
                    const std::function<bool(QIODevice &)> &write);

// The permission bits of a file created now: 0666 less the process's umask.
unsigned NewFileMode();

// Removes the temporary files of saves of `name` that were last written before `before`, which
// a save killed before its rename leaves behind. Nothing else is ever removed.
void RemoveStraySaves(const QString &name, const timespec &before);
