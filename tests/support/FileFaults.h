// Ways to make file operations fail for real in a test that runs as root.
#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
