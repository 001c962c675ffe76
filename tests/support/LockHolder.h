// Another trainer that holds the lock of a results file in the current folder: a child process
// that takes the lock, says so on a pipe, and keeps it until it is killed or, with holdMs, for
// that long; then it tells when it let go.
#pragma once

#include "Forked.h"
#include "SharedFile.h"

#include <QString>

#include <cstdint>
#include <ctime>
#include <poll.h>
#include <thread>
#include <unistd.h>

// CLOCK_MONOTONIC in nanoseconds: one clock for every process of the machine.
inline std::int64_t MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

class LockHolder {
public:
    explicit LockHolder(const QString &file, int holdMs = -1)
        : pipe_(makePipe(fds_)), child_([this, file, holdMs] {
              ::close(fds_[0]);
              {
                  SharedFileLock lock(file);
                  if (!lock.take().isEmpty())
                      std::abort();
                  const char held = 'h';
                  if (::write(fds_[1], &held, 1) != 1)
                      std::abort();
                  if (holdMs < 0)
                      ::pause();
                  std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
              }
              const std::int64_t released = MonotonicNs();
              if (::write(fds_[1], &released, sizeof released) != sizeof released)
                  std::abort();
          }) {
        ::close(fds_[1]);
        fds_[1] = -1;
    }
    ~LockHolder() {
        if (fds_[0] >= 0)
            ::close(fds_[0]);
    }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    // Waits, at most 20 s, until the child holds the lock; false when it never did.
    bool holding() {
        char held = 0;
        return pipe_ && readWithin(&held, 1) && held == 'h';
    }
    // When the child let the lock go (MonotonicNs); -1 when it ended without.
    std::int64_t releasedAt() {
        std::int64_t released = -1;
        return readWithin(&released, sizeof released) ? released : -1;
    }
    // The child's exit status, as Forked gives it.
    int wait() { return child_.wait(); }
    int kill() { return child_.kill(); }

private:
    static bool makePipe(int (&fds)[2]) { return ::pipe(fds) == 0; }

    bool readWithin(void *into, size_t size) {
        pollfd ready{fds_[0], POLLIN, 0};
        if (::poll(&ready, 1, 20000) != 1)
            return false;
        return ::read(fds_[0], into, size) == ssize_t(size);
    }

    int fds_[2] = {-1, -1};
    bool pipe_;
    Forked child_;
};
