#include "Samples.h"

#include "ErrorText.h"
#include "Failure.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

#include <cerrno>

namespace launcher {

namespace {

using Manifest = QMap<QString, QByteArray>; // file name -> SHA-256 in hexadecimal

// The file's SHA-256, or nothing when it cannot be read.
QByteArray digestOf(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        return QByteArray();
    return hash.result().toHex();
}

Manifest readManifest(const QString &path) {
    Manifest manifest;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return manifest;
    // Lines of sha256sum: the digest, two blanks (or a blank and "*"), the name.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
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

void write(const QString &path, const QByteArray &bytes, const QString &what) {
    QSaveFile file(path);
    errno = 0;
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return;
    const int error = errno;
    throw Failure(QStringLiteral("Не вдалося записати %1 у «%2»: %3.")
                      .arg(what, path, fileErrorText(file.error(), error)));
}

} // namespace

void updateSamples(const QString &samples, const QString &folder) {
    const QString manifestPath = folder + u'/' + ManifestName;
    const Manifest recorded = readManifest(manifestPath);
    Manifest manifest = recorded;

    for (int kind = 1; kind <= 4; ++kind) {
        const QString name = QStringLiteral("correct%1.txt").arg(kind);
        const QString sample = samples + u'/' + name;
        if (!QFileInfo(sample).isFile())
            continue;
        const QString target = folder + u'/' + name;
        const QFileInfo copy(target);

        bool replace = false;
        if (!copy.exists() && !copy.isSymLink()) {
            replace = true;
        } else if (copy.isFile() && !copy.isSymLink()) {
            const QByteArray now = digestOf(target);
            const QByteArray offered = digestOf(sample);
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
        // Links and other kinds of file are the user's: never followed, never replaced.
        if (!replace)
            continue;

        QFile from(sample);
        errno = 0;
        if (!from.open(QIODevice::ReadOnly)) {
            const int error = errno;
            throw Failure(QStringLiteral("Не вдалося прочитати зразок вправи «%1»: %2.")
                              .arg(sample, fileErrorText(from.error(), error)));
        }
        const QByteArray bytes = from.readAll();
        // What is written is what is recorded, even if the sample changes meanwhile.
        write(target, bytes, QStringLiteral("вправу %1").arg(name));
        manifest.insert(name, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    if (manifest == recorded)
        return;
    QByteArray text;
    for (auto i = manifest.cbegin(); i != manifest.cend(); ++i)
        text += i.value() + "  " + QFile::encodeName(i.key()) + '\n';
    write(manifestPath, text, QStringLiteral("список скопійованих вправ"));
}

} // namespace launcher
