/*
 * Turns failures into short Ukrainian phrases that callers put into their own messages.
 * systemErrorText maps errno values, and fileErrorText prefers it whenever an error number is at
 * hand, falling back on Qt's coarser kinds of failure. Both always return some text, so an
 * unlisted failure still gives the user something to read.
 */
#include "ErrorText.h"

#include <cerrno>

// The number is passed in rather than read from errno here, so a caller can save it before
// clean-up calls overwrite it.
QString systemErrorText(int error) {
    switch (error) {
    case EPERM:
        return QStringLiteral("операцію не дозволено");
    case ENOENT:
        return QStringLiteral("немає такого файлу або каталогу");
    // A signal broke off the call. readBoundedStream repeats such a read itself and so never
    // passes this number on.
    case EINTR:
        return QStringLiteral("дію перервано");
    case EIO:
        return QStringLiteral("помилка введення-виведення");
    case ENXIO:
        return QStringLiteral("немає такого пристрою або адреси");
    case EBADF:
        return QStringLiteral("неправильний дескриптор файлу");
    // On Linux EWOULDBLOCK has the same value and gets this phrase too; a case of its own would be
    // a duplicate label.
    case EAGAIN:
        return QStringLiteral("ресурс тимчасово недоступний");
    case ENOMEM:
        return QStringLiteral("не вистачає пам'яті");
    case EACCES:
        return QStringLiteral("доступ заборонено");
    case EBUSY:
        return QStringLiteral("пристрій або ресурс зайнятий");
    case EEXIST:
        return QStringLiteral("файл уже існує");
    // Given when a rename or hard link would cross from one file system to another.
    case EXDEV:
        return QStringLiteral("файл на іншому пристрої");
    case ENODEV:
        return QStringLiteral("немає такого пристрою");
    case ENOTDIR:
        return QStringLiteral("частина шляху не є каталогом");
    case EISDIR:
        return QStringLiteral("це каталог, а не файл");
    case EINVAL:
        return QStringLiteral("неправильний аргумент");
    case ENFILE:
        return QStringLiteral("у системі відкрито забагато файлів");
    case EMFILE:
        return QStringLiteral("програма відкрила забагато файлів");
    case ETXTBSY:
        return QStringLiteral("файл зайнятий");
    case EFBIG:
        return QStringLiteral("файл завеликий");
    case ENOSPC:
        return QStringLiteral("на диску не залишилося місця");
    // Pipes, FIFOs and sockets have no position to move to.
    case ESPIPE:
        return QStringLiteral("у файлі не можна перейти на інше місце");
    case EROFS:
        return QStringLiteral("файлова система доступна лише для читання");
    case EMLINK:
        return QStringLiteral("забагато посилань");
    case EDEADLK:
        return QStringLiteral("взаємне блокування ресурсів");
    case ENAMETOOLONG:
        return QStringLiteral("задовга назва файлу");
    case ENOLCK:
        return QStringLiteral("немає вільних блокувань");
    case ENOTEMPTY:
        return QStringLiteral("каталог не порожній");
    case ELOOP:
        return QStringLiteral("забагато рівнів символічних посилань");
    // A size or offset does not fit the type that the call uses, which is different from EFBIG,
    // where a file would pass a size limit.
    case EOVERFLOW:
        return QStringLiteral("файл завеликий для цієї дії");
    // Network failures can come out of ordinary file calls when the folder is mounted from another
    // machine, so they share one phrase about the network drive.
    case ENOTCONN:
    case ECONNRESET:
    case ECONNABORTED:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
        return QStringLiteral("немає зв'язку з мережевим диском");
    case ETIMEDOUT:
        return QStringLiteral("минув час очікування");
    // The server no longer knows the file behind an open handle, for instance because it was
    // deleted there.
    case ESTALE:
        return QStringLiteral("файл на мережевому диску став недоступним");
    case EDQUOT:
        return QStringLiteral("перевищено дискову квоту");
    default:
        // The number is kept in the text, so that an unlisted error can still be looked up.
        return QStringLiteral("системна помилка %1").arg(error);
    }
}

QString fileErrorText(QFileDevice::FileError kind, int error) {
    // The number tells more than Qt's kind: an OpenError with EACCES reads as access denied, not
    // just as a file that did not open. The caller passes 0 when errno is not from the failing
    // call, as an old value would name the wrong cause.
    if (error != 0)
        return systemErrorText(error);
    switch (kind) {
    case QFileDevice::ReadError:
        return QStringLiteral("помилка читання");
    case QFileDevice::WriteError:
        return QStringLiteral("помилка запису");
    case QFileDevice::ResourceError:
        return QStringLiteral("бракує місця на диску або інших ресурсів системи");
    case QFileDevice::OpenError:
        return QStringLiteral("файл не вдалося відкрити");
    case QFileDevice::AbortError:
        return QStringLiteral("дію перервано");
    case QFileDevice::TimeOutError:
        return QStringLiteral("минув час очікування");
    case QFileDevice::RemoveError:
        return QStringLiteral("файл не вдалося вилучити");
    case QFileDevice::RenameError:
        return QStringLiteral("файл не вдалося замінити");
    case QFileDevice::PositionError:
        return QStringLiteral("у файлі не вдалося перейти на потрібне місце");
    case QFileDevice::ResizeError:
        return QStringLiteral("не вдалося змінити розмір файлу");
    case QFileDevice::PermissionsError:
        return QStringLiteral("не вдалося змінити права доступу до файлу");
    case QFileDevice::CopyError:
        return QStringLiteral("файл не вдалося скопіювати");
    // These kinds name no particular cause, so they leave the switch for the general phrase. With
    // no default label, a compiler can warn about an enumerator that is not handled.
    case QFileDevice::FatalError:
    case QFileDevice::UnspecifiedError:
    case QFileDevice::NoError:
        break;
    }
    return QStringLiteral("помилка файлової системи");
}
