/*
 * Opens a file without blocking, refuses whatever is not a regular file and reads it in pieces up
 * to a bound. readBounded gets the descriptor and size from openRegularInput, turns away an
 * oversized file at once and leaves the rest to readBoundedStream, which counts the bytes itself.
 * On an error or tooBig the bytes are left empty.
 */
#include "BoundedRead.h"

#include "ErrorText.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString tooBigText(qint64 most) {
    return QStringLiteral("файл більший за %1 МБ, а такої великої вправи не буває; візьміть "
                          "менший файл")
        .arg(most >> 20);
}

// irregular is only ever set to true, so the caller clears it beforehand; size is written only on
// success, and the caller then closes the descriptor.
int openRegularInput(const QString &name, QString *error, qint64 *size, bool *irregular) {
    const int fd =
        ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = systemErrorText(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        *error = systemErrorText(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        if (irregular)
            *irregular = true;
        *error = S_ISDIR(st.st_mode)
                     ? QStringLiteral("це тека, а не файл")
                     : QStringLiteral("це не звичайний файл (канал, пристрій чи сокет)");
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (size)
        *size = st.st_size;
    return fd;
}

BoundedInput readBoundedStream(int handle, qint64 most) {
    BoundedInput input;
    constexpr qint64 Piece = 64 * 1024;
    for (;;) {
        const qint64 had = input.bytes.size();
        // One byte past the bound tells a file that is too big.
        const qint64 want = std::min(Piece, most + 1 - had);
        // With most = 100 the first read asks for 101 bytes: if 100 come, want is 1 and the next
        // read finds the end; if 101 come, want is 0.
        if (want <= 0) {
            input.tooBig = true;
            input.bytes.clear();
            return input;
        }
        input.bytes.resize(had + want);
        const ssize_t n = ::read(handle, input.bytes.data() + had, size_t(want));
        if (n < 0 && errno == EINTR) {
            // Take back the space not filled, or had would count it as data.
            input.bytes.resize(had);
            continue;
        }
        if (n < 0) {
            input.error = systemErrorText(errno);
            input.bytes.clear();
            return input;
        }
        input.bytes.resize(had + n);
        if (n == 0)
            return input;
    }
}

BoundedInput readBounded(const QString &name, qint64 most) {
    BoundedInput input;
    qint64 size = 0;
    const int fd = openRegularInput(name, &input.error, &size);
    if (fd < 0)
        return input;
    if (size > most) {
        ::close(fd);
        input.tooBig = true;
        return input;
    }
    // The file may have grown since fstat, so the bound is kept while reading too.
    input = readBoundedStream(fd, most);
    ::close(fd);
    return input;
}
