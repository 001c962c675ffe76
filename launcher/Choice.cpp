/*
 * Narrows the folders the trainer may start in, first to one class and then to one of its sets,
 * and keeps earlier picks in a small text file. The constructor gathers the class folders and
 * drops those the user may not write into; first() passes a sole class straight on to inClass(),
 * which gives either a start or a sorted question. Both only read last_: to remember a start, the
 * caller runs started() on a LastChoice and hands it to writeLastChoice().
 */
#include "Choice.h"

#include "BoundedRead.h"
#include "ErrorText.h"
#include "ExerciseSets.h"
#include "Failure.h"
#include "Places.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher {

namespace {

const QString ChoicesName = QStringLiteral("lorvin/choices");
// The sets remembered; older ones drop out, and then count by their files' time alone.
constexpr qsizetype SetsKept = 200;
// Handed to readBounded() as the limit in bytes: 65536, or about 327 for each of 200 sets.
constexpr qint64 ChoicesLimit = 64 * 1024;

QString quoted(const QString &path) {
    return QStringLiteral("«%1»").arg(path);
}

using ExerciseSets::holdsTasks;
using ExerciseSets::ukrainianOrder;

QString taskFile(const QString &folder, int kind) {
    return folder + QStringLiteral("/correct%1.txt").arg(kind);
}

// Gives an invalid time when the folder has none of the four files; Qt orders that before every
// valid time, so inClass() can still compare it.
QDateTime newestTask(const QString &folder) {
    QDateTime newest;
    for (int kind = 1; kind <= 4; ++kind) {
        const QFileInfo info(taskFile(folder, kind));
        if (info.exists() && (!newest.isValid() || info.lastModified() > newest))
            newest = info.lastModified();
    }
    return newest;
}

} // namespace

// Needs all three rights at once: without X the files inside could not be opened, even where the
// folder may be listed.
bool userCanWrite(const QString &folder) {
    const QByteArray native = QFile::encodeName(folder);
    return ::access(native.constData(), R_OK | W_OK | X_OK) == 0;
}

void LastChoice::started(const QString &inClass, const QString &set, const QDateTime &when) {
    classFolder = inClass;
    setsUsed.insert(set, when);
    // A QMap iterator yields the value, so min_element() compares times, not paths: with 201 sets
    // the one started longest ago goes.
    while (setsUsed.size() > SetsKept) {
        auto oldest = std::min_element(setsUsed.begin(), setsUsed.end());
        setsUsed.erase(oldest);
    }
}

// A relative XDG_STATE_HOME counts as unset, and the home is tried next: "/home/u" gives
// "/home/u/.local/state/lorvin/choices". The empty result makes readLastChoice() return no choices
// and writeLastChoice() fail with ENOENT.
QString lastChoiceFile(const Environment &env) {
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.startsWith(u'/'))
        return state + u'/' + ChoicesName;
    if (env.home.startsWith(u'/'))
        return env.home + QStringLiteral("/.local/state/") + ChoicesName;
    return QString();
}

// Lines "class<TAB>folder" and "set<TAB>seconds since 1970<TAB>folder", in UTF-8.
LastChoice readLastChoice(const QString &file) {
    LastChoice last;
    if (file.isEmpty())
        return last;
    for (const QByteArray &line : readBounded(file, ChoicesLimit).bytes.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 2 && fields[0] == "class") {
            last.classFolder = QString::fromUtf8(fields[1]);
        } else if (fields.size() >= 3 && fields[0] == "set") {
            bool number = false;
            const qint64 seconds = fields[1].toLongLong(&number);
            // The folder is cut from the whole line, since its name may hold tabs: in
            // "set<TAB>1700<TAB>/a" the first 3 + 4 + 2 = 9 bytes are skipped.
            if (number)
                last.setsUsed.insert(
                    QString::fromUtf8(line.mid(fields[0].size() + fields[1].size() + 2)),
                    QDateTime::fromSecsSinceEpoch(seconds));
        }
    }
    return last;
}

bool writeLastChoice(const QString &file, const LastChoice &last) {
    if (file.isEmpty()) {
        errno = ENOENT;
        return false;
    }
    // The state folder is the user's alone, as the XDG rules ask.
    QString done;
    const QString folder = QFileInfo(file).path();
    // Rebuilds the path from the root, so file must be absolute, as lastChoiceFile() gives it.
    // Folders already there keep their mode.
    for (const QString &part : folder.split(u'/', Qt::SkipEmptyParts)) {
        done += u'/' + part;
        const QByteArray native = QFile::encodeName(done);
        // A plain file in the way gives EEXIST too; the next mkdir() or the open below then fails.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    QByteArray text;
    // A name with a line end in it cannot be kept in a line; it is simply not remembered.
    if (!last.classFolder.isEmpty() && !last.classFolder.contains(u'\n'))
        text += "class\t" + last.classFolder.toUtf8() + '\n';
    for (auto i = last.setsUsed.cbegin(); i != last.setsUsed.cend(); ++i)
        if (!i.key().contains(u'\n'))
            text += "set\t" + QByteArray::number(i.value().toSecsSinceEpoch()) + '\t' +
                    i.key().toUtf8() + '\n';
    QSaveFile save(file);
    // Clears the EEXIST that mkdir() leaves for folders already there, which would otherwise pass
    // for the reason of a failed save. QSaveFile replaces the old file at commit(), so a failure
    // before that keeps the old choices.
    errno = 0;
    return save.open(QIODevice::WriteOnly) && save.write(text) == text.size() && save.commit();
}

Choice::Choice(const QString &classFolder, const QString &folderOfClasses, LastChoice last,
               CanWrite canWrite, const QString &settingsFile)
    : last_(std::move(last)), canWrite_(std::move(canWrite)) {
    QStringList candidates;
    if (!classFolder.isEmpty())
        candidates.push_back(QDir::cleanPath(classFolder));
    if (!folderOfClasses.isEmpty()) {
        const QString top = QDir::cleanPath(folderOfClasses);
        const QFileInfo info(top);
        if (!info.isDir() || !info.isReadable())
            throw Failure(QStringLiteral("Теки класів %1 немає або її не можна прочитати. Її "
                                         "названо у файлі налаштувань %2; попросіть "
                                         "адміністратора це виправити.")
                              .arg(quoted(top), quoted(settingsFile)));
        // The folder of classes is the administrator's: a class there may be a link.
        for (const QString &name :
             QDir(top).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            candidates.push_back(top + u'/' + name);
    }
    for (const QString &path : std::as_const(candidates)) {
        // Both settings may lead to the same folder; with cleaned paths, "/srv/c/5/" and
        // "/srv/c/5" make equal places and the class is listed once.
        const Place place{QFileInfo(path).fileName(), path};
        if (!classes_.contains(place) && canWrite_(path))
            classes_.push_back(place);
    }
    if (classes_.isEmpty())
        throw Failure(QStringLiteral("У жодну з тек класів у %1 вам не можна записувати, тож ваші "
                                     "результати не збережуться. Попросіть учителя або "
                                     "адміністратора додати вас до групи вашого класу.")
                          .arg(quoted(folderOfClasses)));
    const QCollator order = ukrainianOrder();
    std::stable_sort(classes_.begin(), classes_.end(), [&](const Place &a, const Place &b) {
        return order.compare(a.name, b.name) < 0;
    });
}

Step Choice::first() const {
    if (classes_.size() == 1)
        return inClass(classes_.front().path);
    Step step{Step::AskClass, QString(), classes_, 0};
    // A remembered class that is no longer offered matches nothing, and the first row stays
    // preselected.
    for (qsizetype i = 0; i < classes_.size(); ++i)
        if (classes_[i].path == last_.classFolder)
            step.preselected = int(i);
    return step;
}

Step Choice::inClass(const QString &classFolder) const {
    const QString top = QDir::cleanPath(classFolder);
    QList<Place> sets;
    if (holdsTasks(top))
        sets.push_back({ExerciseSets::ownSetName(), top});
    for (const QString &name : ExerciseSets::namesIn(top)) {
        const QString path = top + u'/' + name;
        if (canWrite_(path))
            sets.push_back({name, path});
    }
    // A single set is started in its own folder, which need not be the class folder; with no set
    // the trainer gets the class folder itself.
    if (sets.size() <= 1)
        return {Step::Start, sets.isEmpty() ? top : sets.front().path, {}, 0};

    // The set used or changed last comes first: today's new lesson, or the one left unfinished.
    QMap<QString, QDateTime> latest;
    // A set counts by the later of its two times: changed on Monday and used on Wednesday, it goes
    // above one changed on Tuesday. A set never started has an invalid used time, so its files
    // decide.
    for (const Place &set : std::as_const(sets)) {
        const QDateTime changed = newestTask(set.path);
        const QDateTime used = last_.setsUsed.value(set.path);
        latest.insert(set.path, std::max(changed, used));
    }
    const QCollator order = ukrainianOrder();
    std::stable_sort(sets.begin(), sets.end(), [&](const Place &a, const Place &b) {
        const QDateTime &ta = latest[a.path], &tb = latest[b.path];
        if (ta != tb)
            return ta > tb;
        return order.compare(a.name, b.name) < 0;
    });
    return {Step::AskSet, top, sets, 0};
}

} // namespace launcher
