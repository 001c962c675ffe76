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
    order.setNumericMode(true);
    order.setCaseSensitivity(Qt::CaseInsensitive);
    return order;
}

bool holdsTasks(const QString &folder) {
    for (int kind = 1; kind <= 4; ++kind) {
        const QFileInfo info(folder + QStringLiteral("/correct%1.txt").arg(kind));
        if (info.exists() || info.isSymLink())
            return true;
    }
    return false;
}

QStringList namesIn(const QString &folder) {
    QStringList names;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        if (holdsTasks(dir.filePath(name)))
            names.push_back(name);
    const QCollator order = ukrainianOrder();
    std::sort(names.begin(), names.end(),
              [&](const QString &a, const QString &b) { return order.compare(a, b) < 0; });
    return names;
}

bool isSetName(const QString &name) {
    return !name.isEmpty() && !name.startsWith(u'.') && !name.contains(u'/') &&
           !name.contains(u'\n') && !name.contains(u'\r') && !name.contains(QChar(0)) &&
           QFile::encodeName(name).size() <= 255;
}

QString setFolder(const QString &folder, const QString &name, bool create, QString &error) {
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
    // The class's group saves its results there, as in the class folder itself.
    const mode_t mask = ::umask(0);
    ::umask(mask & ~mode_t(0070));
    const QByteArray native = QFile::encodeName(path);
    const bool made = ::mkdir(native.constData(), 0777) == 0 || errno == EEXIST;
    const int code = errno;
    ::umask(mask);
    if (!made) {
        error = QStringLiteral("Не вдалося створити набір вправ «%1» у теці «%2»: %3.")
                    .arg(name, folder, systemErrorText(code));
        return QString();
    }
    return path;
}

} // namespace ExerciseSets
