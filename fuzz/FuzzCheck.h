// What the fuzz targets share: a check that holds in every build type, and a private folder.
#pragma once

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string_view>

// Fails the input with a message; assert() is compiled out of the release builds that fuzz.
#define FUZZ_CHECK(condition, what)                                                                \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzFailed(#condition, what, __FILE__, __LINE__);                                      \
    } while (false)

[[noreturn]] inline void fuzzFailed(const char *condition, const char *what, const char *file,
                                    int line) {
    std::fprintf(stderr, "%s:%d: %s (%s)\n", file, line, what, condition);
    std::abort();
}

// A temporary folder for the life of the process, removed at its normal end.
inline const QTemporaryDir &privateFolder() {
    static const QTemporaryDir dir;
    FUZZ_CHECK(dir.isValid(), "no temporary folder");
    return dir;
}

inline std::string_view bytesOf(const unsigned char *data, std::size_t size) {
    return {reinterpret_cast<const char *>(data), size};
}
