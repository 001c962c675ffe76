/*
 * Writes a report of the setup for whoever looks after the computers: the settings files, the
 * sound, the folders, their rights, the exercises and the file system, with a command to run for
 * many of the faults. setupReport() reads the settings once and passes one Writer down through the
 * report functions, which add lines in the order shown and count the faults. That count picks the
 * closing line, so it must come last. The checks only look; the commands are left for the reader
 * to run.
 */
#include "Report.h"

#include "ErrorText.h"
#include "ExerciseSets.h"
#include "TaskCheck.h"
#include "TaskWords.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher {

namespace {

QString quoted(const QString &text) {
    return QStringLiteral("«%1»").arg(text);
}

// A path as the shell takes it, for a command to copy.
QString shellWord(const QString &path) {
    // Within single quotes the shell takes every character as it stands except the quote itself,
    // so each quote is closed, escaped and opened again: a'b becomes 'a'\''b'.
    QString word = path;
    word.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + word + u'\'';
}

// The mask drops the file type and keeps the setuid, setgid and sticky bits with the rights:
// 042770 shows as "2770" and 0100644 as "0644".
QString octal(mode_t mode) {
    return QStringLiteral("%1").arg(mode & 07777, 4, 8, QChar(u'0'));
}

// A group without an entry on this computer is shown by its number, which can happen with folders
// from a server.
QString groupName(gid_t gid) {
    const struct group *g = ::getgrgid(gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(gid);
}

// Looks at the groups of this process, which date from the login: a user just added to the group
// still counts as outside until the next one. The effective group is tested apart, since
// getgroups() need not list it. If getgroups() fails, n is -1 and the loop does not run.
bool inGroup(gid_t gid) {
    if (::getegid() == gid)
        return true;
    gid_t groups[1024];
    const int n = ::getgroups(1024, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] == gid)
            return true;
    return false;
}

// The kernel writes a space, tab, line end or backslash in a mount point as a backslash and three
// octal digits: "/mnt/my\040class" becomes "/mnt/my class". A backslash without such digits after
// it stays as it is.
QString unescapeMount(const QString &field) {
    QString out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == u'\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += QChar(code);
                // With the loop's own step this passes all four characters of the escape.
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// Gathers the lines and the count of faults together. A fault must go through fault() to be
// counted; a note is shown but does not keep the report from ending well.
class Writer {
public:
    SetupReport report;
    void say(const QString &line) { report.lines.push_back(line); }
    void fault(const QString &line) {
        report.lines.push_back(QStringLiteral("  ПОМИЛКА: ") + line);
        ++report.faults;
    }
    void note(const QString &line) { report.lines.push_back(QStringLiteral("  Увага: ") + line); }
};

void reportSettings(Writer &w, const Settings &settings) {
    w.say(QStringLiteral("Файли налаштувань (перший, що задає ключ, вирішує):"));
    for (const SettingsFile &file : settings.files) {
        if (file.state == SettingsFile::Missing) {
            w.say(QStringLiteral("  %1: немає").arg(file.path));
            continue;
        }
        if (file.state == SettingsFile::Unreadable) {
            w.say(QStringLiteral("  %1: не прочитано").arg(file.path));
            continue;
        }
        QStringList said;
        for (const SettingsEntry &e : file.entries)
            said.push_back(
                QStringLiteral("[%1] %2=%3 (рядок %4)").arg(e.section, e.key, e.value).arg(e.line));
        w.say(QStringLiteral("  %1: %2")
                  .arg(file.path, said.isEmpty() ? QStringLiteral("нічого не задає")
                                                 : said.join(QStringLiteral("; "))));
    }
    // Every note from reading the settings counts as a fault.
    for (const SettingsNote &note : settings.notes)
        w.fault(note.message());
}

void reportFileSystem(Writer &w, const QString &folder, const QString &mountinfo) {
    // Links are resolved first, because mountOf() compares the text of paths: a class folder that
    // is a link is judged by where it leads.
    const Mount mount = mountOf(QFileInfo(folder).canonicalFilePath(), mountinfo);
    // No mount line covered the folder, or its line names no type, so there is nothing to tell.
    if (mount.type.isEmpty())
        return;
    w.say(QStringLiteral("Файлова система теки: %1").arg(mount.type));
    const QStringList options = mount.options.split(u',');
    // Memory file systems and SSHFS are faults, since results are bound to be lost or may be. An
    // overlay is just a note: whether its upper layer is in memory cannot be told from the type.
    if (mount.type == u"tmpfs" || mount.type == u"ramfs")
        w.fault(QStringLiteral("тека лежить у пам'яті: усі результати зникнуть після "
                               "перезавантаження. Візьміть теку на диску або на сервері (NFS)."));
    else if (mount.type == u"overlay")
        w.note(QStringLiteral("тека лежить у накладеній файловій системі (overlay); на "
                              "комп'ютері, що завантажує спільний образ (LTSP), її верхній шар "
                              "у пам'яті, і результати зникнуть після перезавантаження. Теку "
                              "класу підключіть з сервера через NFS."));
    else if (mount.type == u"fuse.sshfs")
        w.fault(QStringLiteral("тека на SSHFS: воно не передає блокувань між комп'ютерами, тож "
                               "двоє учнів, що зберігають одночасно на різних комп'ютерах, можуть "
                               "втратити запис; і не йде за посиланнями. Підключіть теку через "
                               "NFS."));
    else if (mount.type.startsWith(u"nfs")) {
        // mountOf() joins the options from both places in the line, so either word is found
        // wherever the kernel puts it.
        if (options.contains(u"nolock") || options.contains(u"local_lock=all"))
            w.note(QStringLiteral("NFS без блокувань на сервері (nolock або local_lock=all): "
                                  "блокування з інших комп'ютерів розпізнаються лише за віком. "
                                  "Приберіть цей параметр підключення."));
        w.say(QStringLiteral("  NFS: група класу має мати той самий номер на всіх комп'ютерах, "
                             "а годинники — іти разом (NTP)."));
    } else if (mount.type == u"cifs" || mount.type == u"smb3") {
        w.say(QStringLiteral("  SMB/CIFS: права дає підключення (gid=, file_mode=0664, "
                             "dir_mode=0775), не файли; з nobrl блокування з інших комп'ютерів "
                             "розпізнаються лише за віком."));
    }
}

// The first two checks end the report on this folder, as everything after them needs a folder that
// exists. The others do not stop at a fault, so one run names all that can be seen.
void reportClassFolder(Writer &w, const QString &folder, const QString &samples,
                       const QString &mountinfo, const CanWrite &canWrite) {
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0) {
        w.fault(QStringLiteral("теки %1 немає (%2). Створіть її: sudo mkdir -p %3")
                    .arg(quoted(folder), systemErrorText(errno), shellWord(folder)));
        return;
    }
    if (!S_ISDIR(st.st_mode)) {
        w.fault(QStringLiteral("%1 не є текою.").arg(quoted(folder)));
        return;
    }
    const QString group = groupName(st.st_gid);
    w.say(QStringLiteral("  група %1, права %2").arg(group, octal(st.st_mode)));
    // The usermod command is added only for a user outside the folder's group. For a member it
    // would change nothing, and the checks of the mode below may show the cause.
    if (::access(QFile::encodeName(folder).constData(), R_OK | W_OK | X_OK) == 0)
        w.say(QStringLiteral("  Цей користувач може записувати в теку."));
    else
        w.fault(QStringLiteral("цей користувач не може записувати в теку (%1)%2.")
                    .arg(systemErrorText(errno),
                         inGroup(st.st_gid)
                             ? QString()
                             : QStringLiteral(": його немає в групі %1; додайте: sudo usermod -a "
                                              "-G %1 ІМ'Я (діє з наступного входу)")
                                   .arg(group)));
    // With setgid on a folder, new files take its group rather than that of the pupil who made
    // them. A mode of 0770 is thus reported although the group can write, while 2770 passes.
    if (!(st.st_mode & S_ISGID))
        w.fault(QStringLiteral("у теки немає біта setgid, тож нові файли не отримають групу "
                               "класу: sudo chmod g+s %1")
                    .arg(shellWord(folder)));
    // Both bits are needed, so the masked value is compared with the full pair: 0750 leaves 0010,
    // not 0030, and is reported.
    if ((st.st_mode & (S_IWGRP | S_IXGRP)) != (S_IWGRP | S_IXGRP))
        w.fault(QStringLiteral("група не може записувати в теку: sudo chmod g+rwx %1")
                    .arg(shellWord(folder)));
    // In a sticky folder a file can be renamed over or removed only by its owner, the folder's
    // owner or root, even when the group may write in the folder.
    if (st.st_mode & S_ISVTX)
        w.fault(QStringLiteral("у теки є біт sticky, тож учень не замінить файл результатів, "
                               "який востаннє зберіг однокласник: sudo chmod -t %1")
                    .arg(shellWord(folder)));

    // Results and their locks: a classmate must be able to replace and open them.
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("res?.dat"), QStringLiteral("res?.dat.lock")},
                               QDir::Files | QDir::System, QDir::Name);
    for (const QString &name : names) {
        const QString path = folder + u'/' + name;
        struct stat fs {};
        // lstat() looks at the name itself, so a link is passed over instead of being judged by
        // its target. A lock that went away after the listing is passed over as well.
        if (::lstat(QFile::encodeName(path).constData(), &fs) != 0 || !S_ISREG(fs.st_mode))
            continue;
        // Files made before the folder got its group or its setgid bit keep their old group; both
        // this and the mode are checked, so one file may give two faults.
        if (fs.st_gid != st.st_gid)
            w.fault(QStringLiteral("%1 належить групі %2, а не %3: sudo chgrp %3 %4")
                        .arg(quoted(name), groupName(fs.st_gid), group, shellWord(path)));
        if (!(fs.st_mode & S_IWGRP))
            w.fault(QStringLiteral("%1 (права %2) однокласник не зможе записати: sudo chmod g+w "
                                   "%3")
                        .arg(quoted(name), octal(fs.st_mode), shellWord(path)));
    }

    // Sets the user may not write into are still listed, with the reason they are not offered:
    // Choice::inClass() leaves out the same ones.
    const QStringList sets = ExerciseSets::namesIn(folder);
    for (const QString &set : sets) {
        const QString path = folder + u'/' + set;
        QStringList kinds;
        for (int kind = 1; kind <= 4; ++kind)
            if (QFileInfo::exists(path + QStringLiteral("/correct%1.txt").arg(kind)))
                kinds.push_back(QString::number(kind));
        w.say(QStringLiteral("  Набір %1: вправи %2; %3")
                  .arg(quoted(set), kinds.join(QStringLiteral(", ")),
                       canWrite(path)
                           ? QStringLiteral("цей користувач може записувати в нього.")
                           : QStringLiteral("цей користувач не може записувати в нього, тож "
                                            "набору йому не видно.")));
    }
    // A class whose exercises are all in sets has none of its own to miss.
    if (!sets.isEmpty() && !ExerciseSets::holdsTasks(folder)) {
        // Needed here too, since the return skips the call at the end.
        reportFileSystem(w, folder, mountinfo);
        return;
    }
    w.say(QStringLiteral("Вправи:"));
    for (int kind = 1; kind <= 4; ++kind) {
        const QString name = QStringLiteral("correct%1.txt").arg(kind);
        const QString path = folder + u'/' + name;
        // A link that leads nowhere counts as missing, so it gets the command to copy the sample
        // and does not reach checkTask().
        if (!QFileInfo::exists(path)) {
            w.fault(QStringLiteral("%1 немає; зразок: cp %2 %3")
                        .arg(name, shellWord(samples + u'/' + name), shellWord(folder)));
            continue;
        }
        const TaskCheck check = checkTask(path);
        if (check.good()) {
            w.say(QStringLiteral("  %1: гаразд").arg(name));
            continue;
        }
        w.fault(
            QStringLiteral("%1: %2").arg(name, checkWords(check, false).join(QStringLiteral(" "))));
    }
    reportFileSystem(w, folder, mountinfo);
}

// Each class of a folder of classes: those this account may write in full, as a class folder, and
// the others in a line, as the launcher offers them no more than that.
void reportClasses(Writer &w, const ClassSetting &setting, const QString &samples,
                   const QString &mountinfo, const CanWrite &canWrite) {
    // Expects setting.classes to be filled in, which setupReport() tests before the call.
    const QString &top = setting.classes;
    w.say(QStringLiteral("Тека класів: %1 (з %2, рядок %3).")
              .arg(quoted(top), setting.file)
              .arg(setting.line));
    const QFileInfo info(top);
    // Without this, a folder that cannot be read would give an empty list and be reported as
    // having no classes.
    if (!info.isDir() || !info.isReadable()) {
        w.fault(QStringLiteral("теки класів %1 немає або її не можна прочитати. Створіть її: "
                               "sudo install -d -m 755 %2")
                    .arg(quoted(top), shellWord(top)));
        return;
    }
    // Links to folders are listed as well, as Choice does, so the report covers the classes the
    // launcher would look at.
    QStringList names = QDir(top).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const QCollator order = ExerciseSets::ukrainianOrder();
    // The same order as in the launcher's list.
    std::sort(names.begin(), names.end(),
              [&](const QString &a, const QString &b) { return order.compare(a, b) < 0; });
    // Counts the classes the user may write into; at 0 the launcher has nothing to offer from this
    // folder.
    int open = 0;
    for (const QString &name : std::as_const(names)) {
        const QString path = top + u'/' + name;
        w.say(QStringLiteral("Клас %1: %2").arg(quoted(name), path));
        if (canWrite(path)) {
            ++open;
            reportClassFolder(w, path, samples, mountinfo, canWrite);
            continue;
        }
        // When even stat() fails, the group and mode are left out of the line. This is no fault: a
        // pupil is expected to be shut out of other classes.
        struct stat st {};
        const bool seen = ::stat(QFile::encodeName(path).constData(), &st) == 0;
        w.say(QStringLiteral("  %1цей користувач не може записувати в теку, тож цього класу йому "
                             "не запропонують.")
                  .arg(seen ? QStringLiteral("група %1, права %2; ")
                                  .arg(groupName(st.st_gid), octal(st.st_mode))
                            : QString()));
    }
    // No writable class is a fault only when the settings name no class folder as well, since that
    // one could still be offered.
    if (names.isEmpty())
        w.fault(QStringLiteral("у теці класів %1 немає жодного класу. Створіть клас: sudo "
                               "install -d -g ГРУПА -m 2770 %2")
                    .arg(quoted(top), shellWord(top + QStringLiteral("/5-А"))));
    else if (open == 0 && setting.folder.isEmpty())
        w.fault(QStringLiteral("цей користувач не може записувати в жоден клас, тож тренажер не "
                               "запуститься. Додайте його до групи його класу: sudo usermod -a "
                               "-G ГРУПА ІМ'Я (діє з наступного входу)"));
}

} // namespace

// Finds the mount that holds path, in the text of /proc/self/mountinfo: the longest mount point
// that path lies under. For "/srv/c/5" both "/" and "/srv" fit, and "/srv" wins with 4 characters
// to 1. path should be absolute and free of links. The result is empty when nothing fits.
Mount mountOf(const QString &path, const QString &mountinfo) {
    Mount best;
    qsizetype bestLength = -1;
    for (const QString &line : mountinfo.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u' ');
        // A lone "-" ends the optional fields, whose number varies, so the type and the options
        // after it are counted from the dash.
        const qsizetype dash = fields.indexOf(QStringLiteral("-"));
        // The mount point is field 4 and its options are field 5, so the dash cannot come before
        // index 6; a line without one gives -1 and is passed over too.
        if (fields.size() < 6 || dash < 6)
            continue;
        const QString point = unescapeMount(fields[4]);
        // The slash keeps "/srv/c" from holding "/srv/c2". The root is tested apart, because
        // adding a slash to it would give "//", which no clean path starts with.
        const bool holds = point == u"/" || path == point || path.startsWith(point + u'/');
        // The last of equal mount points is the one on top.
        if (!holds || point.size() < bestLength)
            continue;
        bestLength = point.size();
        // In "36 35 0:30 / /srv rw,noatime shared:1 - nfs4 srv:/x rw,nolock" the dash is field 7,
        // so the type is field 8, "nfs4", and the options are fields 10 and 5 joined:
        // "rw,nolock,rw,noatime".
        best.type = dash + 1 < fields.size() ? fields[dash + 1] : QString();
        best.options =
            (dash + 3 < fields.size() ? fields[dash + 3] : QString()) + u',' + fields.value(5);
    }
    return best;
}

// mountinfo and canWrite come from the caller, so the parts that use them can be tried with
// made-up mounts and rights.
SetupReport setupReport(const Environment &env, const QString &samples, const QString &mountinfo,
                        const CanWrite &canWrite) {
    Writer w;
    // Read once, so that the notes, the sound and the class folder all come from the same state of
    // the files.
    const Settings settings = readSettings(settingsFiles(env));
    reportSettings(w, settings);
    const std::optional<Setting> sound =
        settings.find(QStringLiteral("sound"), QStringLiteral("mode"));
    w.say(sound ? QStringLiteral("Звук: %1 (з %2, рядок %3).")
                      .arg(quietSound(settings) ? QStringLiteral("тиша") : QStringLiteral("є"),
                           sound->file)
                      .arg(sound->line)
                : QStringLiteral("Звук: є (типово)."));
    const ClassSetting setting = classSetting(settings);
    if (setting.folder.isEmpty() && setting.classes.isEmpty()) {
        // An empty file means that no settings file has either key; otherwise an empty "folder="
        // chose the user's own folder, and its line is named.
        w.say(setting.file.isEmpty()
                  ? QStringLiteral("Тека: власна тека користувача (налаштування не називають теки "
                                   "класу).")
                  : QStringLiteral("Тека: власна тека користувача («folder=» порожнє у %1, рядок "
                                   "%2).")
                        .arg(setting.file)
                        .arg(setting.line));
        // Asked, not made: the report changes nothing.
        const QString base = env.dataHome.startsWith(u'/') ? env.dataHome
                             : env.home.startsWith(u'/')
                                 ? env.home + QStringLiteral("/.local/share")
                                 : QString();
        // With no base this is just "/lorvin", which is not looked at, as the tests below begin
        // with the empty base.
        const QString folder = QDir::cleanPath(base + QStringLiteral("/lorvin"));
        if (base.isEmpty())
            w.fault(QStringLiteral("змінна HOME не містить повного шляху, тож власної теки "
                                   "немає."));
        else if (!QFileInfo(folder).isDir())
            w.say(QStringLiteral("  %1: її буде створено під час першого запуску, зі зразками "
                                 "вправ.")
                      .arg(folder));
        else if (::access(QFile::encodeName(folder).constData(), R_OK | W_OK | X_OK) != 0)
            w.fault(QStringLiteral("у теку %1 цей користувач не може записувати (%2).")
                        .arg(quoted(folder), systemErrorText(errno)));
        else
            w.say(QStringLiteral("  %1; цей користувач може записувати в неї.").arg(folder));
        // Before the first start the folder is not there yet, so the base it will be made under is
        // looked at instead.
        if (!base.isEmpty())
            reportFileSystem(w, QFileInfo(folder).isDir() ? folder : base, mountinfo);
    } else {
        // Both keys may be set in one file, and then the single class folder and the folder of
        // classes are each reported.
        if (!setting.folder.isEmpty()) {
            w.say(QStringLiteral("Тека: тека класу %1 (з %2, рядок %3).")
                      .arg(quoted(setting.folder), setting.file)
                      .arg(setting.line));
            reportClassFolder(w, setting.folder, samples, mountinfo, canWrite);
        }
        if (!setting.classes.isEmpty())
            reportClasses(w, setting, samples, mountinfo, canWrite);
    }
    w.say(w.report.faults == 0 ? QStringLiteral("Усе гаразд.")
                               : QStringLiteral("Є що виправити: %1.").arg(w.report.faults));
    return w.report;
}

} // namespace launcher
