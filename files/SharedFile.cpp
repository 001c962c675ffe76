#include "SharedFile.h"

#include "ErrorText.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary file of a save: the name, six random letters, ".tmp". Nothing a person would
// name a file looks like it.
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

QByteArray pathOf(const QString &name) {
    return QFile::encodeName(name);
}

QString describeType(mode_t type) {
    switch (type & S_IFMT) {
    case S_IFIFO:
        return QStringLiteral("іменований канал (FIFO)");
    case S_IFDIR:
        return QStringLiteral("тека");
    case S_IFLNK:
        return QStringLiteral("символічне посилання");
    case S_IFSOCK:
        return QStringLiteral("сокет");
    case S_IFCHR:
    case S_IFBLK:
        return QStringLiteral("файл пристрою");
    case S_IFREG:
        return QString();
    default:
        return QStringLiteral("щось інше");
    }
}

// The command that takes away what stands at a name, for the teacher.
QString removalCommand(const QString &name, mode_t type) {
    return QStringLiteral("«%1 %2»").arg(
        S_ISDIR(type) ? QStringLiteral("rm -r") : QStringLiteral("rm"), FullPath(name));
}

// Makes a file that others of the folder's group are to write too: in a folder whose group may
// write, it gets the folder's group and the group's read and write bits, whatever the umask.
void shareWithFolder(int fd, const QString &name, unsigned &mode) {
    struct stat folder {};
    const QByteArray dir = pathOf(QFileInfo(name).path());
    if (::stat(dir.constData(), &folder) != 0 || !(folder.st_mode & S_IWGRP))
        return;
    struct stat own {};
    // Only a member of the group may give a file to it: otherwise the file keeps its group.
    if (::fstat(fd, &own) == 0 && own.st_gid != folder.st_gid) [[maybe_unused]]
        const int given = ::fchown(fd, uid_t(-1), folder.st_gid);
    mode |= S_IRGRP | S_IWGRP;
}

// Creates the file `path`, which must not exist yet, open for writing, with `mode` as its
// permission bits (and the folder's group, see shareWithFolder). -1 with errno on failure.
int createExclusive(const QByteArray &path, const QString &name, unsigned mode) {
    // O_EXCL with O_CREAT never follows a link or opens what stands there already.
    const int fd =
        ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    shareWithFolder(fd, name, mode);
    if (::fchmod(fd, mode_t(mode)) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.constData());
        errno = error;
        return -1;
    }
    return fd;
}

// Creates a new temporary file beside `name`, as createExclusive does.
int createTemporary(const QString &name, unsigned mode, QString &temporaryName) {
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString letters;
        for (int i = 0; i < RandomLetters; ++i)
            letters += QLatin1Char(Letters[QRandomGenerator::global()->bounded(52)]);
        temporaryName = name + u'.' + letters + TemporarySuffix;
        const int fd = createExclusive(pathOf(temporaryName), name, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// A device that writes to a file handle with the system's error numbers.
class HandleDevice : public QFile {
public:
    explicit HandleDevice(int fd) { open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle); }
};

SharedFileLock::Pause &pauseOfAll() {
    static SharedFileLock::Pause pause;
    return pause;
}

bool pauseFor(int ms) {
    if (const SharedFileLock::Pause &pause = pauseOfAll())
        return pause(ms);
    QThread::msleep(ulong(ms));
    return true;
}

// Locks the whole file for writing without waiting: 0, or the errno of the failure (EAGAIN when
// another holds it).
int lockWhole(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // A lock of the open file, not of the process: it goes when this handle is closed, and two
    // handles of one process exclude each other as two processes do.
    if (::fcntl(fd, F_OFD_SETLK, &whole) == 0)
        return 0;
    if (errno == EINVAL) {
        whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (::fcntl(fd, F_SETLK, &whole) == 0)
            return 0;
    }
    return errno == EACCES ? EAGAIN : errno;
}

bool sameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

const QString NotReplaced = QStringLiteral("файл змінився під час збереження");

void SharedFileLock::setPause(Pause pause) {
    pauseOfAll() = std::move(pause);
}

SharedFileLock::SharedFileLock(const QString &name) : name_(name + QStringLiteral(".lock")) {}

SharedFileLock::~SharedFileLock() {
    // Closing the handle releases the lock; the file stays.
    if (fd_ >= 0)
        ::close(fd_);
}

QString SharedFileLock::take() {
    if (fd_ >= 0)
        return QString();
    const QByteArray path = pathOf(name_);
    const QString fullPath = FullPath(name_);
    const QString mend =
        QStringLiteral("Нехай учитель вилучить його командою %1 (тренажер створить новий)");
    const auto notAFile = [&](mode_t type) {
        return QStringLiteral("файл блокування %1 — %2, а не звичайний файл. ")
                   .arg(name_, describeType(type)) +
               mend.arg(removalCommand(name_, type));
    };
    QDeadlineTimer patience(WaitMs);
    int busyError = 0;
    for (;;) {
        // A FIFO or a device there must not hold the open; a link is not followed.
        const int fd =
            ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            struct stat st {};
            const bool there = ::lstat(path.constData(), &st) == 0;
            if (error == ENOENT) {
                // Made by another trainer since the open looked: open it again.
                if (there) {
                    if (patience.hasExpired())
                        break;
                    continue;
                }
                // The lock file appears at its name whole, with its group and mode: made under a
                // temporary name and linked there, so that no one finds it half made.
                QString temporaryName;
                const int made = createTemporary(name_, NewFileMode(), temporaryName);
                if (made < 0)
                    return systemErrorText(errno);
                ::close(made);
                const QByteArray from = pathOf(temporaryName);
                const int linked = ::link(from.constData(), path.constData());
                const int linkError = errno;
                ::unlink(from.constData());
                if (linked != 0 && linkError != EEXIST) {
                    // A file system without hard links: the name itself, made exclusively.
                    const int direct = createExclusive(path, name_, NewFileMode());
                    if (direct < 0 && errno != EEXIST)
                        return systemErrorText(errno);
                    if (direct >= 0)
                        ::close(direct);
                }
                if (patience.hasExpired())
                    break;
                continue;
            }
            if (there && !S_ISREG(st.st_mode))
                return notAFile(st.st_mode);
            if (error == EACCES || error == EPERM)
                return QStringLiteral("у файл блокування %1 не можна записувати. Нехай учитель "
                                      "дозволить це групі командою «chmod g+w %2» або вилучить "
                                      "його командою «rm %2»")
                    .arg(name_, fullPath);
            if (error == EWOULDBLOCK) {
                // Another program holds a lease on it: it is busy like a held lock.
                busyError = error;
            } else {
                return systemErrorText(error);
            }
        } else {
            struct stat st {};
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(fd);
                return notAFile(st.st_mode);
            }
            busyError = lockWhole(fd);
            if (busyError == 0 || busyError == ENOLCK || busyError == EOPNOTSUPP ||
                busyError == ENOSYS) {
                // Taken, or the file system has no locks to give: a save then goes on as the only
                // one of this machine, and is as safe as a rename makes it (see README).
                localOnly_ = busyError != 0;
                struct stat now {};
                // Removed or replaced since it was opened: the lock of the file at the name is
                // the one that counts.
                if (::lstat(path.constData(), &now) == 0 && sameFile(st, now)) {
                    fd_ = fd;
                    return QString();
                }
                ::close(fd);
                if (patience.hasExpired())
                    break;
                continue;
            }
            ::close(fd);
            if (busyError != EAGAIN)
                return systemErrorText(busyError);
        }
        if (patience.hasExpired())
            break;
        // Trainers that finish together retry at random moments, not in step, and soon: a save
        // holds the lock for about a millisecond, so 32 classmates get through in some 60 ms.
        // A lock held longer is asked less often, which spares a file server.
        const bool soon = WaitMs - patience.remainingTime() < 250;
        const int slice = int(std::min<qint64>(soon ? 1 + QRandomGenerator::global()->bounded(5)
                                                    : 5 + QRandomGenerator::global()->bounded(20),
                                               patience.remainingTime()));
        if (!pauseFor(std::max(slice, 1))) {
            cancelled_ = true;
            return QStringLiteral("збереження перервано, бо тренажер закривається");
        }
    }
    return QStringLiteral(
               "його блокування %1 довше ніж %2 с тримає інший тренажер, що саме зберігає "
               "результат, або інша програма. Якщо так буде й далі, нехай учитель "
               "закриє на комп'ютерах класу програми, що "
               "відкрили цей файл")
        .arg(name_)
        .arg(WaitMs / 1000);
}

OpenedFile OpenRegularFile(const QString &name) {
    OpenedFile file;
    const QByteArray path = pathOf(name);
    const int fd =
        ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        file.error = errno;
        struct stat st {};
        const bool there = ::lstat(path.constData(), &st) == 0;
        if (file.error == ENOENT && !there) {
            file.kind = OpenedFile::Missing;
        } else if (file.error == ELOOP || (there && S_ISLNK(st.st_mode))) {
            // A link that cannot be followed is a link all the same.
            file.kind = OpenedFile::Link;
        } else if (there && !S_ISREG(st.st_mode)) {
            file.kind = OpenedFile::Other;
            file.type = st.st_mode & S_IFMT;
        } else {
            file.kind = OpenedFile::Failed;
        }
        return file;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        file.kind = OpenedFile::Other;
        file.type = st.st_mode & S_IFMT;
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

QString FileTypeText(unsigned type) {
    return describeType(mode_t(type));
}

QString FullPath(const QString &name) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(name));
}

unsigned NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~unsigned(mask);
}

QString ReplaceFile(const QString &name, unsigned mode,
                    const std::function<bool(QIODevice &)> &write,
                    const std::function<bool()> &stillSame) {
    QString temporaryName;
    errno = 0;
    const int fd = createTemporary(name, mode, temporaryName);
    if (fd < 0)
        return systemErrorText(errno);
    const QByteArray from = pathOf(temporaryName);
    HandleDevice temporary(fd);
    // What a failing call leaves in errno says why; a short write leaves nothing there.
    const auto failed = [&](int error) {
        const QString why = temporary.error() == QFileDevice::NoError && error == 0
                                ? QStringLiteral("файл записано не повністю")
                                : fileErrorText(temporary.error(), error);
        temporary.close();
        ::close(fd);
        ::unlink(from.constData());
        return why;
    };
    // A full disk may take part of the bytes and report nothing until the flush.
    errno = 0;
    if (!write(temporary) || !temporary.flush())
        return failed(errno);
    if (::fsync(fd) != 0)
        return failed(errno);
    temporary.close();
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(from.constData());
        return systemErrorText(error);
    }
    if (stillSame && !stillSame()) {
        ::unlink(from.constData());
        return NotReplaced;
    }
    const QByteArray to = pathOf(name);
    if (std::rename(from.constData(), to.constData()) != 0) {
        const int error = errno;
        ::unlink(from.constData());
        return systemErrorText(error);
    }
    return QString();
}

void RemoveStraySaves(const QString &name, const timespec &before) {
    const QStringList entries = QDir::current().entryList(
        {name + QStringLiteral(".*") + TemporarySuffix}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (!isTemporaryOf(entry, name))
            continue;
        const QByteArray path = pathOf(entry);
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            (st.st_mtim.tv_sec < before.tv_sec ||
             (st.st_mtim.tv_sec == before.tv_sec && st.st_mtim.tv_nsec < before.tv_nsec)))
            ::unlink(path.constData());
    }
}
