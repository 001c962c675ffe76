// Ways to make file operations fail for real in a test that runs as root.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// Acts as an ordinary user while it lives: permissions do not stop root. The real ids change
// too, as some checks ask for them; root stays the saved id to come back.
class Unprivileged {
public:
    Unprivileged() : root_(geteuid() == 0) {
        if (root_ && (setresgid(65534, 65534, 0) != 0 || setresuid(65534, 65534, 0) != 0))
            qFatal("cannot act as nobody: %s", strerror(errno));
    }
    ~Unprivileged() {
        if (root_ && (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0))
            qFatal("cannot become root again: %s", strerror(errno));
    }
    Unprivileged(const Unprivileged &) = delete;
    Unprivileged &operator=(const Unprivileged &) = delete;

private:
    bool root_;
};

// Two pupils' accounts of one class group, for tests that run as root; no such account or group
// exists on the machine, so they are named by their numbers.
constexpr gid_t ClassGroup = 4242;
constexpr uid_t PupilA = 4243;
constexpr uid_t PupilB = 4244;

// In a child process of a test that runs as root: becomes the pupil `uid`, whose one group is the
// class group, with `mask` as the umask, for the rest of the process.
inline void BecomePupil(uid_t uid, mode_t mask) {
    if (setgroups(1, &ClassGroup) != 0 || setresgid(ClassGroup, ClassGroup, ClassGroup) != 0 ||
        setresuid(uid, uid, uid) != 0)
        _exit(99);
    umask(mask);
}

// Makes `folder` a class folder as the README sets it up: the class group's, setgid, 2770.
inline bool MakeClassFolder(const QString &folder) {
    const QByteArray path = QFile::encodeName(folder);
    return chown(path.constData(), 0, ClassGroup) == 0 && chmod(path.constData(), 02770) == 0;
}

// Fills the file system of `folder` to the last byte; returns whether it is full.
inline bool FillUp(const QString &folder) {
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    for (char c = 'f'; ::write(fd, &c, 1) == 1;) {
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

// A file system of 64 KiB over `folder`, seen by this process alone (a private mount namespace,
// which needs root): a disk that FillUp can fill. While it lives the folder, as it now shows, is
// the current directory. A test skips where there is no private namespace.
class SmallDisk {
public:
    explicit SmallDisk(const QString &folder) : folder_(QFile::encodeName(folder)) {
        if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        alone_ = true;
        mounted_ = mount("lorvin-full", folder_.constData(), "tmpfs", 0, "size=64k") == 0;
        if (mounted_)
            QDir::setCurrent(folder);
    }
    ~SmallDisk() {
        if (mounted_) {
            QDir::setCurrent(QDir::rootPath());
            umount2(folder_.constData(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool inPrivateNamespace() const { return alone_; }
    bool mounted() const { return mounted_; }

private:
    QByteArray folder_;
    bool alone_ = false;
    bool mounted_ = false;
};
