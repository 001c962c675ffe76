// What the teachers' command prints and the exit status it ends with, shared by its commands.
#pragma once

#include <QString>

#include <cstdio>

// 0 done, 1 done with findings the teacher should read, 2 nothing done.
enum ExitStatus { Good = 0, Findings = 1, Failed = 2 };

// One line of UTF-8 to standard output or to standard error.
inline void out(const QString &text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

inline void err(const QString &text) {
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}
