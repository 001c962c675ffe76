/*
 * Moves the results tables and the journal of a class folder into a dated archive folder, and
 * tells whether an exercise's table holds a result. ArchiveTerm works in a fixed order: lock the
 * names, sort out what is there, make the folders, then rename file by file. A failed step ends it
 * with the error text set, and the lock objects go as the function returns. The small helpers
 * leave their reason in errno for it.
 */
#include "TermArchive.h"

#include "ErrorText.h"
#include "Journal.h"
#include "ReShow.h"
#include "SharedFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QByteArray pathOf(const QString &name) {
    return QFile::encodeName(name);
}

// Makes a folder with exactly `mode`, whatever the umask; false with errno when it cannot.
bool makeFolder(const QString &name, mode_t mode) {
    if (::mkdir(pathOf(name).constData(), mode) != 0)
        return false;
    // The umask cuts the mode given to mkdir: 0770 under umask 022 would come out as 0750. The
    // chmod puts the full mode back.
    return ::chmod(pathOf(name).constData(), mode) == 0;
}

// Renames without replacing anything that is there.
bool moveNew(const QString &from, const QString &to) {
    if (::renameat2(AT_FDCWD, pathOf(from).constData(), AT_FDCWD, pathOf(to).constData(),
                    RENAME_NOREPLACE) == 0)
        return true;
    // These two mean that the call or its flag is not supported here; any other errno, EEXIST
    // included, is the real answer.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without it (some network shares): the folder is new and ours alone.
    struct stat st {};
    // A plain rename would replace the target silently, so it is looked for first; lstat also
    // finds a link that points nowhere.
    if (::lstat(pathOf(to).constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(pathOf(from).constData(), pathOf(to).constData()) == 0;
}

} // namespace

TermArchive ArchiveTerm(const QString &folder, const QDate &day, int exercise) {
    TermArchive result;
    const QDir dir(folder);
    QStringList names;
    for (int k = 1; k <= 4; ++k)
        if (exercise == 0 || exercise == k)
            names << QStringLiteral("res%1.dat").arg(k);
    if (exercise == 0)
        names << QString::fromLatin1(JournalFileName);

    // All the locks first, always in this order, so that two of these never wait for each other.
    std::vector<std::unique_ptr<SharedFileLock>> locks;
    for (const QString &name : names) {
        locks.push_back(std::make_unique<SharedFileLock>(dir.filePath(name)));
        if (const QString why = locks.back()->take(); !why.isEmpty()) {
            result.error = QStringLiteral("%1: %2").arg(name, why);
            return result;
        }
    }

    QStringList present;
    for (const QString &name : names) {
        struct stat st {};
        // lstat does not follow links, so a link to a regular file ends up in `left`.
        if (::lstat(pathOf(dir.filePath(name)).constData(), &st) != 0)
            continue;
        (S_ISREG(st.st_mode) ? present : result.left) << name;
    }
    // With nothing to move, no empty archive folder is made; `left` may still hold names.
    if (present.isEmpty())
        return result;

    struct stat self {};
    const mode_t mode =
        ::stat(pathOf(folder).constData(), &self) == 0 && (self.st_mode & S_ISGID) ? 02770 : 0700;
    const QString archive = dir.filePath(QStringLiteral("archive"));
    if (!makeFolder(archive, mode) && errno != EEXIST) {
        result.error =
            QStringLiteral("не вдалося створити теку %1: %2").arg(archive, systemErrorText(errno));
        return result;
    }
    QString dated;
    // The mkdir itself tests whether a name is free, so two runs cannot take the same folder. The
    // first try is the bare date, the second ends in -2.
    for (int n = 1;; ++n) {
        const QString name =
            day.toString(Qt::ISODate) + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        if (makeFolder(QDir(archive).filePath(name), mode)) {
            dated = QStringLiteral("archive/") + name;
            break;
        }
        if (errno != EEXIST || n >= 1000) {
            result.error = QStringLiteral("не вдалося створити теку в %1: %2")
                               .arg(archive, systemErrorText(errno));
            return result;
        }
    }
    result.archive = dated;
    for (const QString &name : present) {
        // When a later file fails, those moved before it stay in the archive and are listed in
        // `moved`.
        if (!moveNew(dir.filePath(name), dir.filePath(dated + u'/' + name))) {
            result.error =
                QStringLiteral("не вдалося перенести %1: %2").arg(name, systemErrorText(errno));
            return result;
        }
        result.moved << name;
    }
    return result;
}

bool TableHoldsResults(const QString &folder, int exercise) {
    // The current folder belongs to the whole process, so it is put back straight after the load.
    const QString here = QDir::currentPath();
    if (!QDir::setCurrent(folder))
        return false;
    TResults table;
    LoadResults(table, QString::number(exercise));
    QDir::setCurrent(here);
    const TElemRes unused{QStringLiteral("Ніякий"), 99999};
    return std::any_of(table.begin(), table.end(), [&](const TElemRes &e) { return e != unused; });
}
