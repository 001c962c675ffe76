/*
 * Finds, checks and creates exercise sets, which are subfolders of a task folder; an empty set
 * name stands for the folder itself. namesIn lists the subfolders that pass holdsTasks, while
 * setFolder turns a name into a path and creates the folder on request. fileInSet builds on
 * setFolder to move a file's path into a set. The two path functions report failure by an empty
 * string, with the reason in error.
 */
#include "ExerciseSets.h"

#include "ErrorText.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace ExerciseSets {

QCollator ukrainianOrder() {
    QCollator order{QLocale(QLocale::Ukrainian, QLocale::Ukraine)};
    // Digits compare as numbers, so a name with 9 comes before one with 10.
    order.setNumericMode(true);
    order.setCaseSensitivity(Qt::CaseInsensitive);
    return order;
}

QString ownSetName() {
    return QStringLiteral("Основні вправи");
}

bool holdsTasks(const QString &folder) {
    for (int kind = 1; kind <= 4; ++kind) {
        // One of the four files is enough. exists() follows links and is false for a dangling one,
        // so isSymLink() is asked as well.
        const QFileInfo info(folder + QStringLiteral("/correct%1.txt").arg(kind));
        if (info.exists() || info.isSymLink())
            return true;
    }
    return false;
}

QStringList namesIn(const QString &folder) {
    QStringList names;
    const QDir dir(folder);
    // Links are left out here just as setFolder refuses them, so a listed name can also be opened.
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        if (holdsTasks(dir.filePath(name)))
            names.push_back(name);
    const QCollator order = ukrainianOrder();
    std::sort(names.begin(), names.end(),
              [&](const QString &a, const QString &b) { return order.compare(a, b) < 0; });
    return names;
}

bool isSetName(const QString &name) {
    // No slash keeps the name to one folder, and no leading dot rules out "." and "..". The length
    // is counted in encoded bytes: in UTF-8, 127 Cyrillic letters take 254 and pass, while 128
    // take 256 and do not.
    return !name.isEmpty() && !name.startsWith(u'.') && !name.contains(u'/') &&
           !name.contains(u'\n') && !name.contains(u'\r') && !name.contains(QChar(0)) &&
           QFile::encodeName(name).size() <= 255;
}

QString setFolder(const QString &folder, const QString &name, bool create, QString &error,
                  bool *created) {
    if (created)
        *created = false;
    if (name.isEmpty())
        return folder;
    if (!isSetName(name)) {
        error = QStringLiteral("«%1» не може бути назвою набору вправ: це має бути назва однієї "
                               "теки, без «/» і не з крапки на початку.")
                    .arg(name);
        return QString();
    }
    const QString path = QDir(folder).filePath(name);
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        error = QStringLiteral("«%1» у теці «%2» — не тека, тож не набір вправ; оберіть іншу "
                               "назву.")
                    .arg(name, folder);
        return QString();
    }
    // An existing folder is accepted even when it holds no tasks yet.
    if (info.isDir())
        return path;
    if (!create) {
        error =
            QStringLiteral("Набору вправ «%1» у теці «%2» немає. Наявні набори: %3.")
                .arg(name, folder,
                     namesIn(folder).isEmpty() ? QStringLiteral("жодного")
                                               : QStringLiteral("«%1»").arg(
                                                     namesIn(folder).join(QStringLiteral("», «"))));
        return QString();
    }
    // A set made in a folder whose group may write is the group's, as the results files there
    // are: the folder's group (setgid inherits it), and the group may write whatever the umask.
    struct stat parent {};
    const bool shared =
        ::stat(QFile::encodeName(folder).constData(), &parent) == 0 && (parent.st_mode & S_IWGRP);
    // umask can be read only by setting it, hence the 0. In a shared folder 022 becomes 002, and
    // mkdir's 0777 gives 0775 instead of 0755. The mask belongs to the whole process, so it is put
    // back right after mkdir.
    const mode_t mask = ::umask(0);
    ::umask(shared ? mask & ~mode_t(0070) : mask);
    const QByteArray native = QFile::encodeName(path);
    const bool made = ::mkdir(native.constData(), 0777) == 0;
    // Copied at once, before later calls can change errno.
    const int code = errno;
    ::umask(mask);
    // EEXIST means that the name appeared after the check above; the path is still returned, and
    // created stays false.
    if (!made && code != EEXIST) {
        error = QStringLiteral("Не вдалося створити набір вправ «%1» у теці «%2»: %3.")
                    .arg(name, folder, systemErrorText(code));
        return QString();
    }
    struct stat own {};
    // Only a member of the group may give the folder to it: otherwise it keeps its group.
    if (made && shared && ::stat(native.constData(), &own) == 0 && own.st_gid != parent.st_gid)
        [[maybe_unused]]
        const int given = ::chown(native.constData(), uid_t(-1), parent.st_gid);
    if (created)
        *created = made;
    return path;
}

QString fileInSet(const QString &file, const QString &name, QString &error, bool *created) {
    // Returns before setFolder is reached, so created is not written in this case.
    if (name.isEmpty())
        return file;
    const QFileInfo info(file);
    // The set is created if need be, even though only a path is asked for: "a/correct1.txt" with
    // set "B" makes a/B and gives "a/B/correct1.txt".
    const QString folder = setFolder(info.path(), name, true, error, created);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(info.fileName());
}

} // namespace ExerciseSets
