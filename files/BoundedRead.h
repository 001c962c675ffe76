// Reading a file that someone else may have put there, for a tool that reads it whole: opened
// without waiting (a FIFO or a device never blocks the open), only when it is a regular file
// (links are followed), and no more of it than a bound.
#pragma once

#include <QByteArray>
#include <QString>

// The most a teachers' tool reads of a file: far above any exercise or text for one.
constexpr qint64 MostTaskBytes = qint64(64) << 20;

// "файл більший за 64 МБ…": why a file above the bound is not read.
QString tooBigText(qint64 most);

struct BoundedInput {
    QByteArray bytes;
    QString error; // why it could not be read, in Ukrainian; empty when read
    bool tooBig = false;
};

// A regular file opened for reading, its size; -1 and the reason in Ukrainian otherwise, and
// whether it is there but no regular file.
int openRegularInput(const QString &name, QString *error, qint64 *size = nullptr,
                     bool *irregular = nullptr);

// The whole file, when it holds at most `most` bytes.
BoundedInput readBounded(const QString &name, qint64 most);

// What a stream gives until its end, when that is at most `most` bytes; more is never read.
BoundedInput readBoundedStream(int handle, qint64 most);
