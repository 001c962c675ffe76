// Preloaded into the program by a test (LD_PRELOAD): reads of the file whose name (the last part
// of its path) is LORVIN_FLAKY_READ fail with EIO from byte LORVIN_FLAKY_READ_FROM on, as on a
// network share that has gone away while the file was open.
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool fails(int fd) {
    static const char *const name = std::getenv("LORVIN_FLAKY_READ");
    static const char *const from = std::getenv("LORVIN_FLAKY_READ_FROM");
    struct stat st;
    if (!name || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    const char *const base = std::strrchr(path, '/');
    if (std::strcmp(base ? base + 1 : path, name) != 0)
        return false;
    return lseek(fd, 0, SEEK_CUR) >= (from ? std::atoll(from) : 0);
}

} // namespace

extern "C" ssize_t read(int fd, void *buffer, size_t count) {
    using Read = ssize_t (*)(int, void *, size_t);
    static const auto real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    if (fails(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd, buffer, count);
}
