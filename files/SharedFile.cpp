#include "SharedFile.h"

#include "ErrorText.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary file of a save: the name, six random letters, ".tmp". QTemporaryFile fills in
// the letters; nothing a person would name a file looks like it.
const QString TemporarySuffix = QStringLiteral(".tmp");
constexpr int RandomLetters = 6;

bool isTemporaryOf(const QString &entry, const QString &name) {
    const qsizetype prefix = name.size() + 1;
    if (entry.size() != prefix + RandomLetters + TemporarySuffix.size() ||
        !entry.startsWith(name + u'.') || !entry.endsWith(TemporarySuffix))
        return false;
    for (qsizetype i = prefix; i < prefix + RandomLetters; ++i) {
        const char16_t c = entry[i].unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

bool earlier(const timespec &a, const timespec &b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

} // namespace

SharedFileLock::SharedFileLock(const QString &name)
    : name_(name + QStringLiteral(".lock")), lock_(name_) {
    lock_.setStaleLockTime(StaleAfterMs);
}

QString SharedFileLock::take() {
    // QLockFile's own wait doubles its pauses from 0.1 s: trainers that finish together would
    // retry together, one of them at each retry, and the last would not get through in time.
    // A save holds the lock for milliseconds, so the wait retries soon, at random moments.
    QDeadlineTimer patience(WaitMs);
    errno = 0;
    while (!lock_.tryLock(0) && lock_.error() == QLockFile::LockFailedError &&
           !patience.hasExpired())
        QThread::msleep(5 + QRandomGenerator::global()->bounded(20u));
    if (!lock_.isLocked()) {
        if (lock_.error() == QLockFile::LockFailedError)
            return QStringLiteral("його довше ніж %1 с тримає інший тренажер (замок %2)")
                .arg(WaitMs / 1000)
                .arg(name_);
        // The lock file could not be made: the call that failed says why.
        const int error = errno != 0 ? errno : EACCES;
        return systemErrorText(error);
    }
    struct stat st {};
    const QByteArray path = QFile::encodeName(name_);
    if (::stat(path.constData(), &st) == 0)
        takenAt_ = st.st_mtim;
    return QString();
}

OpenedFile OpenRegularFile(const QString &name) {
    OpenedFile file;
    const QByteArray path = QFile::encodeName(name);
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        file.error = errno;
        if (file.error == ENOENT) {
            file.kind = OpenedFile::Missing;
        } else if (file.error == ELOOP) {
            file.kind = OpenedFile::Link;
        } else {
            // A link that cannot be followed may still be a link.
            struct stat st {};
            file.kind = ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode)
                            ? OpenedFile::Link
                            : OpenedFile::Failed;
        }
        return file;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        file.kind = OpenedFile::Other;
        file.error = S_ISDIR(st.st_mode) ? EISDIR : 0;
        return file;
    }
    // Reading then waits for the data as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.kind = OpenedFile::Regular;
    file.handle = fd;
    file.mode = st.st_mode & 0777;
    return file;
}

unsigned NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~unsigned(mask);
}

QString ReplaceFile(const QString &name, unsigned mode,
                    const std::function<bool(QIODevice &)> &write) {
    // Where the file system allows, the file has no name until it is whole (O_TMPFILE).
    QTemporaryFile temporary(name + QStringLiteral(".XXXXXX") + TemporarySuffix);
    // What a failing call leaves in errno says why; a short write leaves nothing there.
    const auto failed = [&temporary](int error) {
        const QString why = temporary.error() == QFileDevice::NoError && error == 0
                                ? QStringLiteral("файл записано не повністю")
                                : fileErrorText(temporary.error(), error);
        temporary.remove();
        return why;
    };
    errno = 0;
    if (!temporary.open())
        return failed(errno);
    if (::fchmod(temporary.handle(), mode_t(mode)) != 0)
        return failed(errno);
    // A full disk may take part of the bytes and report nothing until the flush.
    errno = 0;
    if (!write(temporary) || !temporary.flush())
        return failed(errno);
    if (::fsync(temporary.handle()) != 0)
        return failed(errno);
    // Gives the file its temporary name, if it has none yet.
    const QByteArray from = QFile::encodeName(temporary.fileName());
    const QByteArray to = QFile::encodeName(name);
    if (std::rename(from.constData(), to.constData()) != 0) {
        const int error = errno;
        temporary.remove();
        return systemErrorText(error);
    }
    temporary.setAutoRemove(false);
    return QString();
}

void RemoveStraySaves(const QString &name, const timespec &before) {
    const QStringList entries = QDir::current().entryList(
        {name + QStringLiteral(".*") + TemporarySuffix}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (!isTemporaryOf(entry, name))
            continue;
        const QByteArray path = QFile::encodeName(entry);
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            earlier(st.st_mtim, before))
            ::unlink(path.constData());
    }
}
