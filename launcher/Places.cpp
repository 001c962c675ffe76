#include "Places.h"

#include "ErrorText.h"
#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher {

namespace {

const QString SettingsName = QStringLiteral("lorvin/lorvin.conf");
const QString FolderKey = QStringLiteral("class/folder");

// The XDG rules ignore a relative path: it would depend on the folder the menu starts us in.
bool isAbsolute(const QString &path) {
    return path.startsWith(u'/');
}

QString quoted(const QString &path) {
    return QStringLiteral("«%1»").arg(path);
}

// "folder" read from one settings file; false when the file does not have the key.
bool readFolder(const QString &file, QString &folder) {
    if (!QFileInfo::exists(file))
        return false;
    QSettings settings(file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        throw Failure(QStringLiteral("Не вдалося прочитати файл налаштувань %1: %2.")
                          .arg(quoted(file), systemErrorText(EACCES)));
    if (!settings.contains(FolderKey))
        return false;
    const QVariant value = settings.value(FolderKey);
    // An unquoted comma makes a list of the value.
    if (value.typeId() != QMetaType::QString)
        throw Failure(QStringLiteral("У файлі налаштувань %1 шлях до теки класу треба взяти в "
                                     "подвійні лапки: у ньому є кома.")
                          .arg(quoted(file)));
    folder = value.toString();
    if (!folder.isEmpty() && !isAbsolute(folder))
        throw Failure(QStringLiteral("У файлі налаштувань %1 тека класу %2 має бути повним "
                                     "шляхом, що починається з «/».")
                          .arg(quoted(file), quoted(folder)));
    return true;
}

// Creates the missing folders of path, each for the user alone.
void makePrivatePath(const QString &path) {
    QString done;
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        done += u'/' + part;
        const QByteArray native = QFile::encodeName(done);
        if (::mkdir(native.constData(), 0700) == 0 || errno == EEXIST)
            continue;
        const int error = errno;
        throw Failure(QStringLiteral("Не вдалося створити теку %1 для ваших вправ і результатів: "
                                     "%2.")
                          .arg(quoted(path), systemErrorText(error)));
    }
}

} // namespace

Environment Environment::current() {
    return {qEnvironmentVariable("HOME"), qEnvironmentVariable("XDG_DATA_HOME"),
            qEnvironmentVariable("XDG_CONFIG_HOME"), qEnvironmentVariable("XDG_CONFIG_DIRS")};
}

QString userSettingsFile(const Environment &env) {
    if (isAbsolute(env.configHome))
        return env.configHome + u'/' + SettingsName;
    if (isAbsolute(env.home))
        return env.home + QStringLiteral("/.config/") + SettingsName;
    return QString();
}

QStringList systemSettingsFiles(const Environment &env) {
    QStringList files;
    for (const QString &dir : env.configDirs.split(u':', Qt::SkipEmptyParts))
        if (isAbsolute(dir))
            files.push_back(dir + u'/' + SettingsName);
    if (files.isEmpty())
        files.push_back(QStringLiteral("/etc/xdg/") + SettingsName);
    return files;
}

ClassSetting classSetting(const Environment &env) {
    QStringList files = systemSettingsFiles(env);
    const QString user = userSettingsFile(env);
    if (!user.isEmpty())
        files.prepend(user);
    for (const QString &file : files) {
        QString folder;
        if (readFolder(file, folder))
            return {QDir::cleanPath(folder), file};
    }
    return {};
}

void checkClassFolder(const ClassSetting &setting) {
    const QString &folder = setting.folder;
    const QFileInfo info(folder);
    if (!info.exists())
        throw Failure(QStringLiteral("Теки класу %1 немає. Її названо у файлі налаштувань %2; "
                                     "попросіть учителя або адміністратора її створити.")
                          .arg(quoted(folder), quoted(setting.file)));
    if (!info.isDir())
        throw Failure(QStringLiteral("%1, названа текою класу у файлі налаштувань %2, не є текою.")
                          .arg(quoted(folder), quoted(setting.file)));
    const QByteArray native = QFile::encodeName(folder);
    if (::access(native.constData(), R_OK | W_OK | X_OK) != 0) {
        const int error = errno;
        throw Failure(QStringLiteral("У теку класу %1 не можна записувати (%2), тож ваші "
                                     "результати не збережуться. Попросіть учителя або "
                                     "адміністратора додати вас до групи класу.")
                          .arg(quoted(folder), systemErrorText(error)));
    }
}

QString prepareDataFolder(const Environment &env) {
    QString base;
    if (isAbsolute(env.dataHome))
        base = env.dataHome;
    else if (isAbsolute(env.home))
        base = env.home + QStringLiteral("/.local/share");
    else
        throw Failure(QStringLiteral("Не знайдено вашої домашньої теки (змінна HOME не містить "
                                     "повного шляху), тож немає де тримати вправи й результати."));
    const QString folder = QDir::cleanPath(base + QStringLiteral("/lorvin"));
    makePrivatePath(folder);
    const QFileInfo info(folder);
    if (!info.isDir())
        throw Failure(QStringLiteral("%1 має бути текою для ваших вправ і результатів, але це "
                                     "файл.")
                          .arg(quoted(folder)));
    const QByteArray native = QFile::encodeName(folder);
    if (::access(native.constData(), R_OK | W_OK | X_OK) != 0) {
        const int error = errno;
        throw Failure(QStringLiteral("У теку %1, де зберігаються ваші вправи й результати, не "
                                     "можна записувати: %2.")
                          .arg(quoted(folder), systemErrorText(error)));
    }
    return folder;
}

} // namespace launcher
