// What the harnesses that run whole programs share: starting and ending child processes, private
// Xvfb servers, /proc figures of a process, and the table row format of bench/run.sh.
//
// Only async-signal-safe calls happen between fork and exec.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace xsession {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0, Clock::time_point t1);
void sleepMs(int ms);
double median(std::vector<double> v);
// Nearest rank: the smallest value with at least p of the values at or below it.
double percentile(std::vector<double> v, double p);
std::string fixed(double v, int decimals);

// One row of the table. The ratio column is trainer/reference; an absolute goal compares the
// trainer's figure alone.
void row(const std::string &figure, double trainer, double reference, int decimals,
         const std::string &goal, std::optional<bool> met);

// The environment the measured programs get: ours, on the given display, on Qt's X11 platform,
// with no session bus (neither program should depend on one) and silent sound.
std::vector<std::string> childEnvironment(const std::string &display, const std::string &runtime);

// Starts argv[0] (looked up on PATH when it has no slash) in folder dir with the environment env;
// its standard input and output go to /dev/null, its errors too unless keepErrors.
pid_t spawn(std::vector<std::string> argv, std::vector<std::string> env, const std::string &dir,
            bool keepErrors = false, int keepFd = -1);

// Ends a child we started: TERM, then KILL if it lingers; always reaped.
int finish(pid_t pid);

// Runs a command to its end; its exit code, or 128 + the signal that ended it.
int runToEnd(std::vector<std::string> argv, std::vector<std::string> env);

// A private X server on a display it picks itself (-displayfd), ended by its process id.
class Xvfb {
public:
    explicit Xvfb(const std::string &screen = "1280x1024x24");
    ~Xvfb();
    Xvfb(const Xvfb &) = delete;
    Xvfb &operator=(const Xvfb &) = delete;

    const std::string &display() const { return display_; }
    pid_t pid() const { return pid_; }
    std::vector<std::string> environment() const { return childEnvironment(display_, runtime_); }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string runtime_;
};

std::string readFile(const std::string &path);
long long statusField(const std::string &status, const std::string &key);

// What /proc says of a process, all its threads included.
struct ProcSample {
    double cpuMs = 0;       // utime + stime, in clock ticks
    double onCpuMs = 0;     // time on a processor, from the scheduler's own accounting (ns)
    long long switches = 0; // voluntary and involuntary context switches: wake-ups, mostly
};
ProcSample sample(pid_t pid);
double rssMb(pid_t pid);

} // namespace xsession
