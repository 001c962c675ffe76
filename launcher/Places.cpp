/*
 * Finds the settings files by the XDG rules, draws the class folder and the sound from them, and
 * checks or creates the folder the trainer will run in. Environment holds the variables, so the
 * functions that take it work on any values given, not just those of the process. classSetting()
 * only decides which folder is named; whether it can be used is for checkClassFolder() and
 * missingExercises(), and prepareDataFolder() covers the user's own folder. Failures the user must
 * act on are thrown as Failure with the text to show.
 */
#include "Places.h"

#include "ErrorText.h"
#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher {

namespace {

const QString SettingsName = QStringLiteral("lorvin/lorvin.conf");

// The XDG rules ignore a relative path: it would depend on the folder the menu starts us in.
bool isAbsolute(const QString &path) {
    return path.startsWith(u'/');
}

QString quoted(const QString &path) {
    return QStringLiteral("«%1»").arg(path);
}

// Creates the missing folders of path, each for the user alone.
void makePrivatePath(const QString &path) {
    // Goes down from the root one part at a time, since mkdir() makes just the last folder of a
    // path: for "/home/u/.local" it tries "/home", "/home/u" and "/home/u/.local". The first two
    // normally exist and give EEXIST, which counts as done.
    QString done;
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        done += u'/' + part;
        const QByteArray native = QFile::encodeName(done);
        if (::mkdir(native.constData(), 0700) == 0 || errno == EEXIST)
            continue;
        // Copied at once, as building the message may change errno.
        const int error = errno;
        throw Failure(QStringLiteral("Не вдалося створити теку %1 для ваших вправ і результатів: "
                                     "%2.")
                          .arg(quoted(path), systemErrorText(error)));
    }
}

} // namespace

// An unset variable comes as an empty string, which isAbsolute() refuses, so unset and relative
// values take the same defaults.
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
    // Relative entries are dropped; the default folder is used when none is left, so the list is
    // never empty.
    for (const QString &dir : env.configDirs.split(u':', Qt::SkipEmptyParts))
        if (isAbsolute(dir))
            files.push_back(dir + u'/' + SettingsName);
    if (files.isEmpty())
        files.push_back(QStringLiteral("/etc/xdg/") + SettingsName);
    return files;
}

QStringList settingsFiles(const Environment &env) {
    QStringList files = systemSettingsFiles(env);
    const QString user = userSettingsFile(env);
    if (!user.isEmpty())
        files.prepend(user);
    return files;
}

// Picks the deciding file by its place in settings.files, where the earlier file wins. With
// "folder=" in file 0 and "classes=/srv/c" in file 1, 0 <= 1 holds: folder decides and classes
// stays empty. Within one file the ranks are equal and both keys are kept.
ClassSetting classSetting(const Settings &settings) {
    const std::optional<Setting> folder =
        settings.find(QStringLiteral("class"), QStringLiteral("folder"));
    const std::optional<Setting> classes =
        settings.find(QStringLiteral("class"), QStringLiteral("classes"));
    const auto cleaned = [](const QString &path) {
        return path.isEmpty() ? QString() : QDir::cleanPath(path);
    };
    // Dereferences setting, so it must hold a value; the condition below calls it only when both
    // keys were found. A file not in the list ranks last.
    const auto rank = [&](const std::optional<Setting> &setting) {
        for (qsizetype i = 0; i < settings.files.size(); ++i)
            if (settings.files[i].path == setting->file)
                return i;
        return settings.files.size();
    };
    // The first file that names either key decides both: a user's own "folder=" leaves the
    // room's classes as well.
    if (folder && (!classes || rank(folder) <= rank(classes))) {
        ClassSetting setting{cleaned(folder->value), folder->file, folder->line, QString()};
        if (classes && classes->file == folder->file)
            setting.classes = cleaned(classes->value);
        return setting;
    }
    // Reached with folder set only when its file ranks after that of classes, so that folder is
    // left out.
    if (classes)
        return {QString(), classes->file, classes->line, cleaned(classes->value)};
    return {};
}

ClassSetting classSetting(const Environment &env) {
    return classSetting(readSettings(settingsFiles(env)));
}

// The value must be exactly "quiet"; any other, like a missing key, leaves the sound on.
bool quietSound(const Settings &settings) {
    const std::optional<Setting> mode =
        settings.find(QStringLiteral("sound"), QStringLiteral("mode"));
    return mode && mode->value == u"quiet";
}

// Checks run from the broadest cause to the narrowest, so the message names the first thing to put
// right. A link that leads nowhere counts as a missing folder, since exists() follows links.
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

QStringList missingExercises(const QString &folder, const QString &samples) {
    QStringList missing;
    for (int kind = 1; kind <= 4; ++kind) {
        const QString name = QStringLiteral("correct%1.txt").arg(kind);
        const QByteArray path = QFile::encodeName(folder + u'/' + name);
        // Only asked, not opened: opening a FIFO there would wait.
        struct stat st {};
        // stat() follows links, so a link to a regular file will do, while one that leads nowhere
        // gives ENOENT and is reported as missing.
        const bool seen = ::stat(path.constData(), &st) == 0;
        // Has a meaning only when stat() failed; kept here before the strings below are built.
        const int error = errno;
        QString what;
        if (!seen && error == ENOENT)
            what = QStringLiteral("У теці класу %1 немає вправи %2").arg(quoted(folder), name);
        else if (!seen)
            what = QStringLiteral("Вправу %2 у теці класу %1 не видно (%3)")
                       .arg(quoted(folder), name, systemErrorText(error));
        else if (!S_ISREG(st.st_mode))
            what = QStringLiteral("Вправа %2 у теці класу %1 — не звичайний файл")
                       .arg(quoted(folder), name);
        else if (::access(path.constData(), R_OK) != 0)
            what = QStringLiteral("Вправу %2 у теці класу %1 не можна прочитати (%3)")
                       .arg(quoted(folder), name, systemErrorText(errno));
        // No reason was found against this exercise, so it adds no line.
        if (what.isEmpty())
            continue;
        missing.push_back(what + QStringLiteral(", тож її не можна почати: тренажер закриється "
                                                "після «Старт». Учитель може покласти її туди; "
                                                "зразок є в %1.")
                                     .arg(quoted(samples + u'/' + name)));
    }
    return missing;
}

QString prepareDataFolder(const Environment &env) {
    QString base;
    // An absolute XDG_DATA_HOME goes before the home: "/data" gives "/data/lorvin", while "data"
    // is passed over and "/home/u" gives "/home/u/.local/share/lorvin".
    if (isAbsolute(env.dataHome))
        base = env.dataHome;
    else if (isAbsolute(env.home))
        base = env.home + QStringLiteral("/.local/share");
    else
        throw Failure(QStringLiteral("Не знайдено вашої домашньої теки (змінна HOME не містить "
                                     "повного шляху), тож немає де тримати вправи й результати."));
    const QString folder = QDir::cleanPath(base + QStringLiteral("/lorvin"));
    makePrivatePath(folder);
    // makePrivatePath() takes EEXIST as success, and a plain file of that name gives it too, so
    // the kind is checked here.
    const QFileInfo info(folder);
    if (!info.isDir())
        throw Failure(QStringLiteral("%1 має бути текою для ваших вправ і результатів, але це "
                                     "файл.")
                          .arg(quoted(folder)));
    const QByteArray native = QFile::encodeName(folder);
    // A folder that was already there keeps its owner and mode, so having got this far does not
    // mean the user may write in it.
    if (::access(native.constData(), R_OK | W_OK | X_OK) != 0) {
        const int error = errno;
        throw Failure(QStringLiteral("У теку %1, де зберігаються ваші вправи й результати, не "
                                     "можна записувати: %2.")
                          .arg(quoted(folder), systemErrorText(error)));
    }
    return folder;
}

} // namespace launcher
