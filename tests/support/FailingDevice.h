// A device that fails where a disk may: it takes the bytes before a given position and no more.
#pragma once

#include <QByteArray>
#include <QIODevice>

class FailingDevice : public QIODevice {
public:
    enum class Failure {
        // The write that reaches the position takes the bytes before it and fails with an error.
        Error,
        // The write that reaches the position takes only the bytes before it and reports no
        // error, as a full disk does; later writes take nothing.
        Short,
    };

    FailingDevice(qint64 failAt, Failure failure);

    // The bytes the device took, in order.
    const QByteArray &taken() const { return taken_; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    qint64 failAt_;
    Failure failure_;
    QByteArray taken_;
};
