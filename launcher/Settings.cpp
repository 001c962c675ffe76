/*
 * Reads settings files made of "[section]" headers and "key=value" lines, and gathers a note in
 * Ukrainian for each thing that is not taken. readSettings goes through the paths in order and
 * gives the bytes of each readable file to a new Reader, which keeps the current section from line
 * to line and checks entries against the Rules table. A refused entry costs only its own line,
 * while a bad section header also drops the entries under it. Settings::find then searches the
 * files in that same order, so an earlier path outranks a later one.
 */
#include "Settings.h"

#include "BoundedRead.h"
#include "ErrorText.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace launcher {

namespace {

QString quoted(const QString &text) {
    // A long line is shown by its start: enough to find it in the file.
    constexpr qsizetype Shown = 80;
    return QStringLiteral("«%1»").arg(text.size() > Shown ? text.left(Shown) + u'…' : text);
}

// A folder: a full path, or nothing (the user's own folder).
QString refuseFolder(const QString &value) {
    // Only the form is checked, not whether the folder exists. An empty value is accepted and
    // stored, so "folder=" in an earlier file hides a folder named in a later one.
    if (value.isEmpty() || value.startsWith(u'/'))
        return QString();
    return QStringLiteral("тека %1 має бути повним шляхом, що починається з «/» (наприклад "
                          "«folder=/srv/lorvin/5-A» або «classes=/srv/lorvin»), тож цей рядок "
                          "пропущено.")
        .arg(quoted(value));
}

QString refuseSoundMode(const QString &value) {
    // The comparison is exact: "On" and an empty value are both refused.
    if (value == u"on" || value == u"quiet")
        return QString();
    return QStringLiteral("невідоме значення %1 ключа «mode» розділу «[sound]», тож цей рядок "
                          "пропущено. Напишіть «mode=on» (звуки й сигнал є) або «mode=quiet» "
                          "(тиша: ні звуків, ні сигналу).")
        .arg(quoted(value));
}

// The keys the launcher knows, and why a value is not taken (empty when it is).
struct KeyRule {
    QStringView section;
    QStringView key;
    // Gets the value after unquoting; the text it returns goes into the note as it stands.
    QString (*refuse)(const QString &value);
};
// The lookups and the lists of known names in the notes both come from this table, so a row added
// here is enough for a new key to be accepted and listed.
const KeyRule Rules[] = {
    {u"class", u"folder", refuseFolder},
    {u"class", u"classes", refuseFolder},
    {u"sound", u"mode", refuseSoundMode},
};

// Section and key must match in the same row: "mode" under [class] gives nullptr although [sound]
// has it. The pointer leads into the static table, so it stays valid.
const KeyRule *ruleOf(QStringView section, QStringView key) {
    for (const KeyRule &rule : Rules)
        if (rule.section == section && rule.key == key)
            return &rule;
    return nullptr;
}

bool knownSection(QStringView section) {
    for (const KeyRule &rule : Rules)
        if (rule.section == section)
            return true;
    return false;
}

QString listed(const QStringList &names) {
    return names.join(QStringLiteral(", "));
}

// A section with several keys is named once: the three rows give «[class]», «[sound]».
QString knownSections() {
    QStringList names;
    for (const KeyRule &rule : Rules)
        if (!names.contains(QStringLiteral("«[%1]»").arg(rule.section)))
            names.push_back(QStringLiteral("«[%1]»").arg(rule.section));
    return listed(names);
}

QString knownKeys(QStringView section) {
    QStringList names;
    for (const KeyRule &rule : Rules)
        if (rule.section == section)
            names.push_back(QStringLiteral("«%1»").arg(rule.key));
    return listed(names);
}

// The section a known key belongs in, or empty.
QString sectionOfKey(QStringView key) {
    // The first row with the key wins, so a key name used in two sections would be traced only to
    // the first.
    for (const KeyRule &rule : Rules)
        if (rule.key == key)
            return rule.section.toString();
    return QString();
}

bool isKeyName(QStringView key) {
    if (key.isEmpty())
        return false;
    // Letters of any script pass, so a key typed in Cyrillic is reported as an unknown key and not
    // as an unintelligible line. A blank inside fails: "my key=1" is no entry.
    for (const QChar c : key)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'))
            return false;
    return true;
}

// A line "key=value" split at its first "="; false when it is not one.
bool splitEntry(const QString &line, QString &key, QString &value) {
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return false;
    // Later "=" signs stay in the value: "folder=/srv/a=b" gives "folder" and "/srv/a=b". Both
    // outputs are set even when the key is then refused, so they count only when the result is
    // true.
    key = line.left(equals).trimmed();
    value = line.mid(equals + 1).trimmed();
    return isKeyName(key);
}

// The value without its quotes; empty with a reason when they are not right.
QString unquote(const QString &raw, QString &value) {
    // Quotes have a meaning only at the start; in any other value they are ordinary characters.
    if (!raw.startsWith(u'"')) {
        value = raw;
        return QString();
    }
    QString inner;
    qsizetype i = 1;
    for (; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == u'"')
            break;
        // A backslash escapes only a quote or another backslash: "a\"b" in quotes gives a"b, while
        // \n stays two characters. The bound check keeps a backslash at the very end from looking
        // past the text.
        if (c == u'\\' && i + 1 < raw.size() && (raw[i + 1] == u'"' || raw[i + 1] == u'\\'))
            ++i;
        inner += raw[i];
    }
    // The loop stops early only at a closing quote, so reaching the end means there was none; a
    // value that is a single quote ends here too. Otherwise i is the position of the closing
    // quote.
    if (i >= raw.size())
        return QStringLiteral("у значенні %1 лапки відкрито, але не закрито, тож цей рядок "
                              "пропущено. Допишіть «\"» у кінці значення.")
            .arg(quoted(raw));
    // A remark after the closing quote is refused as well: "#" starts a comment only at the
    // beginning of a line.
    const QString after = raw.mid(i + 1).trimmed();
    if (!after.isEmpty())
        return QStringLiteral("після закривних лапок значення стоїть ще %1, тож цей рядок "
                              "пропущено. Вилучіть це або візьміть у лапки все значення.")
            .arg(quoted(after));
    value = inner;
    return QString();
}

// Serves one file: the section starts empty, so a header at the end of one file does not reach
// into the next. It holds references, so the file and the notes must outlive it.
class Reader {
public:
    Reader(SettingsFile &file, QList<SettingsNote> &notes) : file_(file), notes_(notes) {}

    void read(const QByteArray &bytes) {
        QByteArrayView rest(bytes);
        if (rest.startsWith("\xEF\xBB\xBF"))
            rest = rest.sliced(3);
        for (int number = 1;; ++number) {
            const qsizetype end = rest.indexOf('\n');
            QByteArrayView raw = end < 0 ? rest : rest.first(end);
            if (raw.endsWith('\r'))
                raw.chop(1);
            take(number, raw);
            if (end < 0)
                break;
            rest = rest.sliced(end + 1);
        }
    }

private:
    void note(int line, const QString &text) { notes_.push_back({file_.path, line, text}); }

    void take(int number, QByteArrayView raw) {
        // A new decoder for each line keeps bad bytes from spoiling the lines after them.
        // Stateless makes a sequence cut off at the line's end an error instead of a wait for more
        // bytes.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = QString(utf8.decode(raw)).trimmed();
        // Has a meaning only after the conversion to QString above, which does the decoding.
        if (utf8.hasError()) {
            note(number, QStringLiteral("рядок не в кодуванні UTF-8, тож його пропущено. "
                                        "Збережіть файл у кодуванні UTF-8."));
            return;
        }
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            return;
        if (line.startsWith(u'['))
            return takeSection(number, line);
        QString key, value;
        if (!splitEntry(line, key, value)) {
            note(number, QStringLiteral("рядок %1 незрозумілий, тож його пропущено. Рядок "
                                        "налаштувань — це назва розділу в квадратних дужках "
                                        "(«[class]»), запис «ключ=значення» або примітка, що "
                                        "починається з «#».")
                             .arg(quoted(line)));
            return;
        }
        takeEntry(number, key, value, line);
    }

    void takeSection(int number, const QString &line) {
        const qsizetype close = line.indexOf(u']');
        if (close < 0) {
            // The previous section must not go on: entries meant for the broken header would
            // otherwise be stored under it.
            section_.clear();
            inUnknown_ = true;
            note(number, QStringLiteral("у назві розділу %1 немає закривної дужки «]», тож "
                                        "записи під нею пропущено. Напишіть, наприклад, "
                                        "«[class]».")
                             .arg(quoted(line)));
            return;
        }
        const QString name = line.mid(1, close - 1).trimmed();
        const QString after = line.mid(close + 1).trimmed();
        // "[ class ]" is read as "class", and "[]" is unknown. An unknown section leaves section_
        // empty too, so inUnknown_ is what tells it from the start of the file.
        inUnknown_ = !knownSection(name);
        section_ = inUnknown_ ? QString() : name;
        if (inUnknown_)
            note(number, QStringLiteral("невідомий розділ %1, тож записи під ним пропущено. "
                                        "Відомі розділи: %2.")
                             .arg(quoted(QStringLiteral("[%1]").arg(name)), knownSections()));
        if (after.isEmpty())
            return;
        QString key, value;
        // The header has already taken effect, and this only picks the wording: after "[class]
        // folder=/x" the folder is dropped, but the lines below still belong to [class].
        if (splitEntry(after, key, value))
            note(number, QStringLiteral("після назви розділу %1 у тому самому рядку стоїть %2, "
                                        "тож цей запис пропущено. Перенесіть %2 на окремий рядок "
                                        "під %1.")
                             .arg(quoted(line.left(close + 1)), quoted(after)));
        else
            note(number, QStringLiteral("після назви розділу %1 у тому самому рядку стоїть ще %2, "
                                        "тож це пропущено. Назва розділу має стояти в рядку "
                                        "сама; примітку почніть окремим рядком з «#».")
                             .arg(quoted(line.left(close + 1)), quoted(after)));
    }

    void takeEntry(int number, const QString &key, const QString &rawValue, const QString &line) {
        if (inUnknown_)
            return; // noted once, at the section's name
        if (section_.isEmpty()) {
            // A known key lets the note name the missing header: "mode=on" before any section is
            // answered with "[sound]".
            const QString home = sectionOfKey(key);
            if (!home.isEmpty())
                note(number, QStringLiteral("запис %1 стоїть поза розділом, тож його пропущено. "
                                            "Напишіть над ним окремий рядок «[%2]» (без «#» на "
                                            "початку).")
                                 .arg(quoted(line), home));
            else
                note(number, QStringLiteral("запис %1 стоїть поза розділом, тож його пропущено. "
                                            "Напишіть над ним назву розділу, наприклад «[class]», "
                                            "або вилучіть рядок.")
                                 .arg(quoted(line)));
            return;
        }
        const KeyRule *rule = ruleOf(section_, key);
        if (!rule) {
            note(number, QStringLiteral("невідомий ключ %1 у розділі «[%2]», тож цей рядок "
                                        "пропущено. Відомі ключі цього розділу: %3. Виправте назву "
                                        "ключа або вилучіть рядок.")
                             .arg(quoted(key), section_, knownKeys(section_)));
            return;
        }
        // Only entries already taken from this file count. A refused line was not stored, so
        // "mode=loud" followed by "mode=on" gives "on"; repeats between files are settled by
        // Settings::find.
        for (const SettingsEntry &earlier : std::as_const(file_.entries))
            if (earlier.section == section_ && earlier.key == key) {
                note(number, QStringLiteral("ключ «%1» розділу «[%2]» уже задано в рядку %3; діє "
                                            "той рядок, а цей пропущено. Залиште один із двох.")
                                 .arg(key, section_)
                                 .arg(earlier.line));
                return;
            }
        QString value;
        QString refusal = unquote(rawValue, value);
        // The rule is asked only after unquoting succeeded: a failure leaves value empty, which
        // refuseFolder would accept.
        if (refusal.isEmpty())
            refusal = rule->refuse(value);
        if (!refusal.isEmpty()) {
            note(number, refusal);
            return;
        }
        file_.entries.push_back({section_, key, value, number});
    }

    SettingsFile &file_;
    QList<SettingsNote> &notes_;
    QString section_;        // empty: before any section
    bool inUnknown_ = false; // under a section that is not known
};

} // namespace

QString SettingsNote::message() const {
    if (line == 0)
        return QStringLiteral("Файл налаштувань «%1»: %2").arg(file, text);
    return QStringLiteral("Файл налаштувань «%1», рядок %2: %3").arg(file).arg(line).arg(text);
}

// The first match wins, and its file and line come with the value. No result means that no file
// sets the key, which differs from a key set to an empty value.
std::optional<Setting> Settings::find(const QString &section, const QString &key) const {
    for (const SettingsFile &file : files)
        for (const SettingsEntry &entry : file.entries)
            if (entry.section == section && entry.key == key)
                return Setting{entry.value, file.path, entry.line};
    return std::nullopt;
}

// The result has one SettingsFile for each path, in the same order, even for files that are
// missing or could not be read.
Settings readSettings(const QStringList &paths) {
    Settings settings;
    for (const QString &path : paths) {
        SettingsFile file;
        file.path = path;
        // Changes file itself, so it must be called before file is copied into settings.files.
        const auto note = [&](const QString &text) {
            file.state = SettingsFile::Unreadable;
            settings.notes.push_back({path, 0, text});
        };
        struct stat st {};
        // stat follows links, so a link to nothing also counts as no file. Other errors, such as a
        // folder that may not be searched, go on to the open below, which reports them.
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 &&
            (errno == ENOENT || errno == ENOTDIR)) {
            settings.files.push_back(file); // no such file: nothing to say
            continue;
        }
        QString error;
        bool irregular = false;
        const int fd = openRegularInput(path, &error, nullptr, &irregular);
        // Must come before the plain failure: fd is negative in both cases, and only the flag
        // tells them apart.
        if (fd < 0 && irregular) {
            note(QStringLiteral("це не звичайний файл, тож його не прочитано. Покладіть на його "
                                "місце текстовий файл налаштувань."));
        } else if (fd < 0) {
            note(QStringLiteral("не вдалося прочитати (%1), тож жодного налаштування з нього не "
                                "взято. Дайте всім право його читати: chmod a+r «%2».")
                     .arg(error, path));
        } else {
            const BoundedInput input = readBoundedStream(fd, SettingsFileLimit);
            ::close(fd);
            // A file over the limit gives no entries at all, not those of its first part.
            if (input.tooBig)
                note(QStringLiteral("файл більший за %1 КіБ, тож його не прочитано. Файл "
                                    "налаштувань має лише кілька рядків: перевірте, чи це той "
                                    "файл.")
                         .arg(SettingsFileLimit / 1024));
            else if (!input.error.isEmpty())
                note(QStringLiteral("не вдалося прочитати (%1), тож жодного налаштування з нього "
                                    "не взято.")
                         .arg(input.error));
            else {
                // Read means that the bytes were obtained; single lines may still be refused. The
                // Reader fills file.entries by reference, so it has to finish before the copy
                // below.
                file.state = SettingsFile::Read;
                Reader(file, settings.notes).read(input.bytes);
            }
        }
        settings.files.push_back(file);
    }
    return settings;
}

} // namespace launcher
