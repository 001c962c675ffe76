// A child process of a test, forked to run one function: the test's own code in a process of its
// own, as a second trainer would be. It is ended by its id when the test leaves it behind.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class Forked {
public:
    // Runs `body` in the child, which exits with 0 when it returns and 1 when it throws.
    template <typename Body> explicit Forked(Body &&body) {
        pid_ = ::fork();
        if (pid_ == 0) {
            int status = 0;
            try {
                body();
            } catch (...) {
                status = 1;
            }
            // Nothing of the test's own process (its Qt objects, its atexit handlers) runs here.
            ::_exit(status);
        }
    }
    ~Forked() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Forked(const Forked &) = delete;
    Forked &operator=(const Forked &) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Waits for the end; the exit status, or 128 + the signal that ended it.
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    int kill() {
        ::kill(pid_, SIGKILL);
        return wait();
    }

private:
    pid_t pid_ = -1;
};

// A pipe on which children wait until the parent lets them all go at once.
class StartingGate {
public:
    StartingGate() {
        if (::pipe(fds_) != 0)
            std::abort();
    }
    ~StartingGate() {
        closeEnd(0);
        closeEnd(1);
    }
    StartingGate(const StartingGate &) = delete;
    StartingGate &operator=(const StartingGate &) = delete;

    // In a child: blocks until the gate opens.
    void wait() {
        closeEnd(1);
        char c;
        while (::read(fds_[0], &c, 1) < 0) {
        }
    }
    // In the parent: every waiting child goes.
    void open() { closeEnd(1); }

private:
    void closeEnd(int end) {
        if (fds_[end] >= 0)
            ::close(fds_[end]);
        fds_[end] = -1;
    }
    int fds_[2] = {-1, -1};
};

// Runs `body`, which returns a std::string, in a child process and gives what it returned; nothing
// when the child failed or did not end within `withinMs` (a child that hangs is killed).
template <typename Body> std::optional<std::string> OutputOfForked(Body &&body, int withinMs) {
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    Forked child([&] {
        ::close(fds[0]);
        const std::string out = body();
        for (std::size_t done = 0; done < out.size();) {
            const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0)
                std::_Exit(1);
            done += std::size_t(n);
        }
    });
    ::close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(withinMs);
    std::string got;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd ready{fds[0], POLLIN, 0};
        const int polled = left > 0 ? ::poll(&ready, 1, int(left)) : 0;
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled != 1) {
            ::close(fds[0]);
            return std::nullopt;
        }
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got.append(buffer, std::size_t(n));
    }
    ::close(fds[0]);
    if (!child.started() || child.wait() != 0)
        return std::nullopt;
    return got;
}
