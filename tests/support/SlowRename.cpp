// Preloaded into the program by a test (LD_PRELOAD): a rename onto a file whose name is
// LORVIN_SLOW_RENAME takes LORVIN_SLOW_RENAME_MS milliseconds (1000 unless set) longer, and a mark
// beside the file, its name with ".saving" added, is there while it is under way. A save that
// replaces the file then lasts long enough for the test to act while it runs.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

extern "C" int rename(const char *from, const char *to) {
    using Rename = int (*)(const char *, const char *);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    const char *const slow = std::getenv("LORVIN_SLOW_RENAME");
    const char *const base = to ? std::strrchr(to, '/') : nullptr;
    if (!slow || !to || std::strcmp(base ? base + 1 : to, slow) != 0)
        return real(from, to);
    const std::string mark = std::string(to) + ".saving";
    if (const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644); fd >= 0)
        ::close(fd);
    const char *const ms = std::getenv("LORVIN_SLOW_RENAME_MS");
    const long delay = ms ? std::atol(ms) : 1000;
    timespec left{delay / 1000, (delay % 1000) * 1000000};
    // A signal that the program catches must not cut the wait short.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    const int result = real(from, to);
    const int error = errno;
    ::unlink(mark.c_str());
    errno = error;
    return result;
}
