// A file that other trainers save into as well: a class folder, on one machine or on a share.
//
// Saving takes the file's lock, reads the file as it now is, and replaces it whole. Everything a
// save opens in the folder is opened without waiting (a FIFO or a device there cannot freeze it),
// only regular files are taken, and no file is read or written through a symbolic link: in a
// folder that others can write, a link could make one pupil's save overwrite another file of
// that pupil's.
#pragma once

#include "TextFile.h"

#include <QString>

#include <ctime>
#include <functional>

class QIODevice;

// The lock of a file, held while this lives: a kernel lock on the whole of a lock file beside it,
// `name` + ".lock". The kernel releases it when its holder ends, however it ends, and NFS and SMB
// pass it on to the server, so it keeps out every process of every account on every machine that
// locks the same file, for as long as the holder lives: there is no age after which a lock is
// taken from its holder. The lock file stays in the folder for good (removing it while another
// process waits on it would let two holders in); it holds nothing.
//
// One process holds one lock of a file at a time: a second SharedFileLock of the same file in the
// same process waits for the first like any other process.
class SharedFileLock {
public:
    // The longest a save waits for another holder, in all.
    static constexpr int WaitMs = 5000;

    // How a wait passes: pauses for up to `ms` milliseconds and returns false when the waiting
    // should end at once (the program is asked to end). The plain pause sleeps.
    using Pause = std::function<bool(int ms)>;
    // From now on every lock of the process waits so (none: the plain pause again).
    static void setPause(Pause pause);

    explicit SharedFileLock(const QString &name);
    ~SharedFileLock();
    SharedFileLock(const SharedFileLock &) = delete;
    SharedFileLock &operator=(const SharedFileLock &) = delete;

    // Takes the lock, waiting up to WaitMs for another holder; returns what stood in the way, as
    // a phrase that names the lock file, says what is wrong with it and what to do about it, or
    // an empty text.
    QString take();
    // The wait was given up because the program is ending.
    bool cancelled() const { return cancelled_; }
    // Taken where the file system keeps locks to itself (an NFS mount with nolock or
    // local_lock=all, SMB with nobrl, SSHFS) or has none: it keeps out only the processes of
    // this machine.
    bool localOnly() const { return localOnly_; }

private:
    QString name_;
    int fd_ = -1;
    bool cancelled_ = false;
    bool localOnly_ = false;
};

// The save was given up during its wait because the program is ending: nothing was written.
class SaveCancelled : public IoError {
public:
    using IoError::IoError;
};

// A file opened for reading by its own name, never through a link.
struct OpenedFile {
    enum Kind { Missing, Regular, Link, Other, Failed };
    Kind kind = Missing;
    int handle = -1;   // for Regular: open for reading, to be closed by the reader
    int error = 0;     // for Failed: errno
    unsigned mode = 0; // for Regular: the permission bits (rwx for owner, group, others)
    unsigned type = 0; // for Other: the file type bits (S_IFMT) of what stands there
};
// Does not block on a FIFO or a device: those are Other.
OpenedFile OpenRegularFile(const QString &name);

// A kind of file other than a regular one (the S_IFMT bits), in words: "тека", "сокет" ...
QString FileTypeText(unsigned type);

// The path of `name` from the root, for a command the teacher can type.
QString FullPath(const QString &name);

// Replaces the file `name` by what `write` writes (false: it could not write all): into a
// temporary file beside it, which is renamed over the name once it is whole and on disk, so a
// failed save leaves the old file as it was. The rename replaces the name itself, whatever it is
// then: it never writes through a link. The new file gets `mode` as its permission bits, and in
// a folder whose group may write, the folder's group and the group's read and write as well.
// `stillSame`, if given, is asked just before the rename: false leaves the name as it is and
// returns NotReplaced. Returns the reason of a failure, or an empty text.
QString ReplaceFile(const QString &name, unsigned mode,
                    const std::function<bool(QIODevice &)> &write,
                    const std::function<bool()> &stillSame = {});
// What ReplaceFile returns when `stillSame` said no.
extern const QString NotReplaced;

// The permission bits of a file created now: 0666 less the process's umask.
unsigned NewFileMode();

// Removes the temporary files of saves of `name` last written before `before` (by the file
// system's clock), which a save killed before its rename leaves behind: a save writes its
// temporary file under the lock, so one older than the save that holds the lock now has no
// writer left. Nothing else is ever removed.
void RemoveStraySaves(const QString &name, const timespec &before);
