/*
 * A write-only device that keeps what it is given up to failAt_ and then fails or falls short.
 */
#include "FailingDevice.h"

#include <algorithm>

FailingDevice::FailingDevice(qint64 failAt, Failure failure) : failAt_(failAt), failure_(failure) {
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 FailingDevice::writeData(const char *data, qint64 size) {
    // With failAt_ 10 and 8 bytes taken, a write of 5 takes 2.
    const qint64 room = std::max<qint64>(0, failAt_ - taken_.size());
    const qint64 took = std::min(room, size);
    taken_.append(data, took);
    if (took == size)
        return size;
    if (failure_ == Failure::Error) {
        setErrorString(QStringLiteral("failed at byte %1").arg(failAt_));
        return -1;
    }
    return took;
}
