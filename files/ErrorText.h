// What went wrong with a file, in the user's words: Ukrainian, whatever the system's language.
#pragma once

#include <QFileDevice>
#include <QString>

// The system's error number (errno) as a short Ukrainian phrase.
QString systemErrorText(int error);

// A failed file operation: the system's error number when the failing call left one (not 0),
// otherwise the kind of failure that Qt tells.
QString fileErrorText(QFileDevice::FileError kind, int error);
