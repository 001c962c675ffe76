/*
 * Starts whole programs on a private X server, reads their costs from /proc and prints the
 * comparison. A server object owns one Xvfb process and a runtime folder, and its environment goes
 * to the programs that are spawned on that display. A pid returned by spawn belongs to the caller,
 * who must reap it exactly once, through finish or a wait of its own. The /proc readers take text
 * apart and yield zeros when a process or thread has gone.
 */
#include "XSession.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char **environ;

namespace xsession {

double msSince(Clock::time_point t0, Clock::time_point t1) {
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

double median(std::vector<double> v) {
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // An even count averages the two middle values: 1, 2, 3, 10 gives 2.5.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const size_t rank = size_t(std::ceil(p * double(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

std::string fixed(double v, int decimals) {
    if (std::isnan(v))
        return "n/a";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

void row(const std::string &figure, double trainer, double reference, int decimals,
         const std::string &goal, std::optional<bool> met) {
    const bool hasReference = !std::isnan(reference);
    // A NAN reference fails the first test and gets a dash, as does 0 against 0; 5 against 0 gives
    // the infinity sign. A NAN trainer figure over a positive reference comes out as n/a.
    const std::string ratioText = reference > 0 ? fixed(trainer / reference, 2)
                                  : !hasReference || (trainer == 0 && reference == 0) ? "—"
                                                                                      : "∞";
    std::printf(
        "| %s | %s | %s | %s | %s | %s |\n", figure.c_str(), fixed(trainer, decimals).c_str(),
        hasReference ? fixed(reference, decimals).c_str() : "—", ratioText.c_str(), goal.c_str(),
        !met   ? "—"
        : *met ? "yes"
               : "**no**");
    std::fflush(stdout);
}

std::vector<std::string> childEnvironment(const std::string &display, const std::string &runtime) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string kv = *e;
        const std::string key = kv.substr(0, kv.find('='));
        // Dropped before the new values are added, so that no name appears twice. The Wayland
        // display, session bus and X authority are not put back.
        if (key == "DISPLAY" || key == "WAYLAND_DISPLAY" || key == "QT_QPA_PLATFORM" ||
            key == "DBUS_SESSION_BUS_ADDRESS" || key == "XDG_RUNTIME_DIR" ||
            key == "SDL_AUDIODRIVER" || key == "XAUTHORITY")
            continue;
        env.push_back(kv);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("XDG_RUNTIME_DIR=" + runtime);
    return env;
}

namespace {
// The pointers lead into the given strings, which must stay alive and unchanged until exec. The
// closing null marks the end of the list for execvpe.
std::vector<char *> pointers(std::vector<std::string> &strings) {
    std::vector<char *> p;
    for (std::string &s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}
} // namespace

pid_t spawn(std::vector<std::string> argv, std::vector<std::string> env, const std::string &dir,
            bool keepErrors, int keepFd) {
    // Both lists are built before fork, because allocating memory in the child is not
    // async-signal-safe.
    std::vector<char *> args = pointers(argv);
    std::vector<char *> envp = pointers(env);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    // The death signal set here follows the thread that called fork, so spawn belongs on a thread
    // that lives as long as the child should.
    if (pid == 0) {
        // Nothing we started outlives us, however we end.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (!dir.empty() && chdir(dir.c_str()) != 0)
            _exit(126);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        if (!keepErrors)
            dup2(null, 2);
        // Close all else, so that no child holds another's pipe or X connection.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keepFd)
                close(fd);
        // Returns only on failure. The parent learns of that from exit code 127, or 126 for a
        // folder it could not enter, since spawn itself has already returned the pid.
        execvpe(args[0], args.data(), envp.data());
        // _exit skips exit handlers and the flushing of output buffers copied from the parent,
        // which would otherwise print rows twice.
        _exit(127);
    }
    return pid;
}

int finish(pid_t pid) {
    int status = 0;
    // A child that has already ended is reaped here and keeps its own status. Calling finish again
    // for a reaped pid could signal a stranger that has been given the same number.
    if (waitpid(pid, &status, WNOHANG) == pid)
        return status;
    kill(pid, SIGTERM);
    // 40 waits of 50 ms allow about two seconds for an orderly end before KILL.
    for (int i = 0; i < 40; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        sleepMs(50);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return status;
}

int runToEnd(std::vector<std::string> argv, std::vector<std::string> env) {
    const pid_t pid = spawn(std::move(argv), std::move(env), "");
    int status = 0;
    waitpid(pid, &status, 0);
    // A command that could not be started gives 127; one ended by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Xvfb::Xvfb(const std::string &screen) {
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        env.emplace_back(*e);
    // The write end keeps its number across fork and exec, so the number passed as text is valid
    // in the server, provided spawn is told to leave it open.
    pid_ = spawn(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"},
        env, "", false, fds[1]);
    // With our copy closed, the read below sees end of file as soon as the server dies, instead of
    // waiting out the deadline.
    close(fds[1]);
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // Short polls let the loop check its deadline even when nothing arrives.
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c;
        if (read(fds[0], &c, 1) != 1)
            break;
        if (c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    // A constructor that throws gets no destructor call, so the child must be ended here, and
    // likewise below.
    if (number.empty()) {
        finish(pid_);
        throw std::runtime_error("Xvfb did not start (is it installed?)");
    }
    display_ = ":" + number;
    const char *tmp = std::getenv("TMPDIR");
    std::string runtime = std::string(tmp && *tmp ? tmp : "/tmp") + "/xbench-runtime.XXXXXX";
    if (!mkdtemp(runtime.data())) {
        finish(pid_);
        throw std::runtime_error("mkdtemp failed");
    }
    runtime_ = runtime;
}

Xvfb::~Xvfb() {
    finish(pid_);
    rmdir(runtime_.c_str());
}

std::string readFile(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Takes the first match. "voluntary_ctxt_switches:" is also the tail of the nonvoluntary name, and
// is found rightly because the kernel lists the voluntary line first. A missing key gives 0.
long long statusField(const std::string &status, const std::string &key) {
    const size_t at = status.find(key + ":");
    if (at == std::string::npos)
        return 0;
    return std::atoll(status.c_str() + at + key.size() + 1);
}

// The figures are running totals, so a cost is the difference between two samples. cpuMs covers
// the whole process; the other two are summed over the threads present at that moment.
ProcSample sample(pid_t pid) {
    ProcSample s;
    const std::string base = "/proc/" + std::to_string(pid);
    const std::string stat = readFile(base + "/stat");
    // The program's name stands in parentheses and may itself hold blanks or parentheses, so
    // fields are counted from the last one.
    const size_t paren = stat.rfind(')');
    if (paren != std::string::npos) {
        std::istringstream fields(stat.substr(paren + 2));
        std::string f;
        // Fields after the name start at 3 (state); utime and stime are 14 and 15.
        long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> f; ++i) {
            if (i == 14)
                utime = std::atoll(f.c_str());
            if (i == 15)
                stime = std::atoll(f.c_str());
        }
        // At 100 ticks a second, 25 ticks make 250 ms.
        s.cpuMs = double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }
    if (DIR *tasks = opendir((base + "/task").c_str())) {
        while (dirent *d = readdir(tasks)) {
            if (d->d_name[0] == '.')
                continue;
            const std::string task = base + "/task/" + d->d_name;
            // atoll stops at the first blank and so takes the first figure, nanoseconds on a
            // processor. A thread that has just ended reads as empty text and adds 0.
            s.onCpuMs += double(std::atoll(readFile(task + "/schedstat").c_str())) / 1e6;
            const std::string status = readFile(task + "/status");
            s.switches += statusField(status, "voluntary_ctxt_switches") +
                          statusField(status, "nonvoluntary_ctxt_switches");
        }
        closedir(tasks);
    }
    return s;
}

double rssMb(pid_t pid) {
    return double(statusField(readFile("/proc/" + std::to_string(pid) + "/status"), "VmRSS")) /
           1024.0;
}

} // namespace xsession
