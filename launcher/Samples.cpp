#include "Samples.h"

#include "BoundedRead.h"
#include "ErrorText.h"
#include "Failure.h"
#include "SharedFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMap>

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher {

namespace {

using Manifest = QMap<QString, QByteArray>; // file name -> SHA-256 in hexadecimal

// Four lines of sha256sum take some 300 bytes: a larger manifest is no manifest of ours.
constexpr qint64 ManifestLimit = 64 * 1024;

// The bytes of the regular file `path`, never through a link and without waiting on a FIFO, when
// it holds at most `most`; what stands there otherwise.
struct OwnFile {
    OpenedFile::Kind kind = OpenedFile::Missing;
    unsigned type = 0; // for Other: S_IFMT of what stands there
    QString why;       // why a regular file was not read; empty when it was
    QByteArray bytes;
};
OwnFile readOwnFile(const QString &path, qint64 most) {
    const OpenedFile opened = OpenRegularFile(path);
    OwnFile file{opened.kind, opened.type, QString(), QByteArray()};
    if (opened.kind == OpenedFile::Failed)
        file.why = systemErrorText(opened.error);
    if (opened.kind != OpenedFile::Regular)
        return file;
    const BoundedInput input = readBoundedStream(opened.handle, most);
    ::close(opened.handle);
    file.why = input.tooBig ? QStringLiteral("файл завеликий") : input.error;
    file.bytes = input.bytes;
    return file;
}

// The file's SHA-256, or nothing when it is no regular file of a task's size, or unreadable.
QByteArray digestOf(const OwnFile &file) {
    if (file.kind != OpenedFile::Regular || !file.why.isEmpty())
        return QByteArray();
    return QCryptographicHash::hash(file.bytes, QCryptographicHash::Sha256).toHex();
}

// The manifest, or the reason it cannot be used, worded for the user.
std::optional<Manifest> readManifest(const QString &path, QString &why) {
    const OwnFile file = readOwnFile(path, ManifestLimit);
    const QString remove = QStringLiteral("Вилучіть його командою «%1 %2»: наступний запуск "
                                          "створить новий.");
    const QString unused = QStringLiteral("Список скопійованих зразків вправ «%1» — %2, тож його "
                                          "не прочитано й не змінено, а змінені зразки не "
                                          "оновлено. ");
    switch (file.kind) {
    case OpenedFile::Missing:
        return Manifest();
    case OpenedFile::Link:
        why = unused.arg(path, QStringLiteral("символічне посилання")) +
              remove.arg(QStringLiteral("rm"), path);
        return std::nullopt;
    case OpenedFile::Other:
        why = unused.arg(path, FileTypeText(file.type) + QStringLiteral(", а не звичайний файл")) +
              remove.arg(S_ISDIR(file.type) ? QStringLiteral("rm -r") : QStringLiteral("rm"), path);
        return std::nullopt;
    case OpenedFile::Failed:
    case OpenedFile::Regular:
        break;
    }
    if (!file.why.isEmpty()) {
        why = unused.arg(path, QStringLiteral("не прочитано (%1)").arg(file.why)) +
              remove.arg(QStringLiteral("rm"), path);
        return std::nullopt;
    }
    Manifest manifest;
    // Lines of sha256sum: the digest, two blanks (or a blank and "*"), the name.
    for (const QByteArray &raw : file.bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype blank = line.indexOf(' ');
        if (blank != 64)
            continue;
        QByteArray name = line.mid(blank + 1);
        if (name.startsWith(' ') || name.startsWith('*'))
            name.remove(0, 1);
        manifest.insert(QFile::decodeName(name), line.left(blank).toLower());
    }
    return manifest;
}

// Writes a new file at `path` through a temporary file beside it, renamed over the name: a link
// standing there is refused, never written through.
void write(const QString &path, const QByteArray &bytes, const QString &what) {
    struct stat st {};
    QString why;
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode))
        why = QStringLiteral("там символічне посилання, а запуск не пише через посилання");
    else
        why = ReplaceFile(path, NewFileMode(),
                          [&bytes](QIODevice &file) { return file.write(bytes) == bytes.size(); });
    if (!why.isEmpty())
        throw Failure(QStringLiteral("Не вдалося записати %1 у «%2»: %3.").arg(what, path, why));
}

} // namespace

QStringList updateSamples(const QString &samples, const QString &folder) {
    const QString manifestPath = folder + u'/' + ManifestName;
    QString unusable;
    const std::optional<Manifest> recorded = readManifest(manifestPath, unusable);
    Manifest manifest = recorded.value_or(Manifest());

    for (int kind = 1; kind <= 4; ++kind) {
        const QString name = QStringLiteral("correct%1.txt").arg(kind);
        const QString sample = samples + u'/' + name;
        if (!QFileInfo(sample).isFile())
            continue;
        const QString target = folder + u'/' + name;
        const OwnFile copy = readOwnFile(target, MostTaskBytes);

        // Links and other kinds of file are the user's: never followed, never replaced. Without a
        // manifest only a missing sample is copied: nothing says which copies are unchanged.
        bool replace = copy.kind == OpenedFile::Missing;
        if (copy.kind == OpenedFile::Regular && recorded) {
            const QByteArray now = digestOf(copy);
            const QByteArray offered = digestOf(readOwnFile(sample, MostTaskBytes));
            if (now.isEmpty() || offered.isEmpty())
                continue;
            if (!manifest.contains(name)) {
                // Copied before copies were recorded: it is known only when it is the sample.
                if (now == offered)
                    manifest.insert(name, now);
            } else if (now == manifest.value(name) && now != offered) {
                replace = true;
            }
        }
        if (!replace)
            continue;

        const BoundedInput from = readBounded(sample, MostTaskBytes);
        if (from.tooBig || !from.error.isEmpty())
            throw Failure(QStringLiteral("Не вдалося прочитати зразок вправи «%1»: %2.")
                              .arg(sample, from.tooBig ? tooBigText(MostTaskBytes) : from.error));
        // What is written is what is recorded, even if the sample changes meanwhile.
        write(target, from.bytes, QStringLiteral("вправу %1").arg(name));
        manifest.insert(name,
                        QCryptographicHash::hash(from.bytes, QCryptographicHash::Sha256).toHex());
    }

    if (!recorded)
        return {unusable};
    if (manifest == *recorded)
        return {};
    QByteArray text;
    for (auto i = manifest.cbegin(); i != manifest.cend(); ++i)
        text += i.value() + "  " + QFile::encodeName(i.key()) + '\n';
    write(manifestPath, text, QStringLiteral("список скопійованих вправ"));
    return {};
}

} // namespace launcher
