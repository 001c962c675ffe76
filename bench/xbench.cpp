// Measures whole programs under private Xvfb servers: start-up to the first map of a top-level
// window, resident set, and the cost of sitting idle, for the trainer against the floor program.
//
//   xbench exec -- COMMAND [ARG...]
//       runs COMMAND with DISPLAY set to a private Xvfb and returns its exit code
//   xbench startup --trainer PATH --floor PATH --dir FOLDER [--runs N]
//   xbench idle --trainer PATH --floor PATH --dir FOLDER [--reps N] [--seconds S]
//
// The programs run in FOLDER (which holds the task files). Each prints rows of a Markdown table:
// figure, trainer, floor, trainer/floor, goal, met.
//
// Only async-signal-safe calls happen between fork and exec: the idle cases run in threads.
#include "XSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace xsession;

// Hears of every top-level window mapped on the server: with no window manager the programs'
// main windows are children of the root window.
class MapWatcher {
public:
    explicit MapWatcher(const std::string &display) {
        dpy_ = XOpenDisplay(display.c_str());
        if (!dpy_)
            throw std::runtime_error("cannot open display " + display);
        root_ = DefaultRootWindow(dpy_);
        XSelectInput(dpy_, root_, SubstructureNotifyMask);
        XSync(dpy_, False);
    }
    ~MapWatcher() { XCloseDisplay(dpy_); }
    MapWatcher(const MapWatcher &) = delete;
    MapWatcher &operator=(const MapWatcher &) = delete;

    void drain() {
        XSync(dpy_, False);
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
        }
    }

    struct Mapped {
        Window window;
        Clock::time_point when;
    };

    // The first top-level map from now on, within timeoutMs.
    std::optional<Mapped> waitMap(int timeoutMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            while (XPending(dpy_)) {
                XEvent e;
                XNextEvent(dpy_, &e);
                if (e.type == MapNotify && e.xmap.event == root_ && !e.xmap.override_redirect)
                    return Mapped{e.xmap.window, Clock::now()};
            }
            const int left = int(msSince(Clock::now(), deadline));
            if (left <= 0)
                return std::nullopt;
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&p, 1, left);
        }
    }

    // Takes the clipboard and waits until another client takes it from us: proof that a running
    // trainer's score clock ticks.
    bool clipboardTakenWithin(int timeoutMs) {
        const Atom clipboard = XInternAtom(dpy_, "CLIPBOARD", False);
        const Window w = XCreateSimpleWindow(dpy_, root_, 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(dpy_, clipboard, w, CurrentTime);
        XSync(dpy_, False);
        bool taken = false;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!taken && Clock::now() < deadline) {
            while (XPending(dpy_)) {
                XEvent e;
                XNextEvent(dpy_, &e);
                if (e.type == SelectionClear && e.xselectionclear.window == w)
                    taken = true;
                else if (e.type == SelectionRequest) {
                    // Refuse politely: we hold nothing.
                    XSelectionEvent reply{};
                    reply.type = SelectionNotify;
                    reply.requestor = e.xselectionrequest.requestor;
                    reply.selection = e.xselectionrequest.selection;
                    reply.target = e.xselectionrequest.target;
                    reply.property = None;
                    reply.time = e.xselectionrequest.time;
                    XSendEvent(dpy_, reply.requestor, False, 0, reinterpret_cast<XEvent *>(&reply));
                    XFlush(dpy_);
                }
            }
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&p, 1, 50);
        }
        XDestroyWindow(dpy_, w);
        XSync(dpy_, False);
        return taken;
    }

private:
    Display *dpy_ = nullptr;
    Window root_ = 0;
};

struct Options {
    std::string trainer;
    std::string floor;
    std::string dir;
    int runs = 9;
    int reps = 3;
    int seconds = 10;
};

// Start-up: fork, exec, first top-level MapNotify; the programs in turn, one warm-up each.
int startup(const Options &o) {
    Xvfb server;
    MapWatcher watcher(server.display());
    const std::vector<std::string> env = server.environment();
    std::vector<double> times[2];
    const std::string programs[2] = {o.trainer, o.floor};
    for (int run = -1; run < o.runs; ++run) {
        for (int which = 0; which < 2; ++which) {
            watcher.drain();
            const auto t0 = Clock::now();
            const pid_t pid = spawn({programs[which]}, env, o.dir);
            const auto mapped = watcher.waitMap(20000);
            finish(pid);
            if (!mapped) {
                std::fprintf(stderr, "xbench: %s mapped no window\n", programs[which].c_str());
                return 1;
            }
            if (run >= 0)
                times[which].push_back(msSince(t0, mapped->when));
        }
    }
    const double t = median(times[0]);
    const double f = median(times[1]);
    // Each run's trainer against the floor run beside it; the lowest and highest in brackets.
    std::vector<double> ratios;
    for (size_t i = 0; i < times[0].size(); ++i)
        ratios.push_back(times[0][i] / times[1][i]);
    const auto range = [](const std::vector<double> &v, int decimals) {
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        return " (" + fixed(*lo, decimals) + "–" + fixed(*hi, decimals) + ")";
    };
    const double ratio = median(ratios);
    std::printf("| Start-up to main window mapped, median of %d (ms; ratio: median of the runs' "
                "ratios) | %s%s | %s%s | %s%s | ≤ 1.15 × floor | %s |\n",
                o.runs, fixed(t, 1).c_str(), range(times[0], 1).c_str(), fixed(f, 1).c_str(),
                range(times[1], 1).c_str(), fixed(ratio, 2).c_str(), range(ratios, 2).c_str(),
                ratio <= 1.15 ? "yes" : "**no**");
    std::fflush(stdout);
    return 0;
}

// Where the trainer's controls are, in client coordinates (no window manager: no frame).
constexpr int But1stX = 29 + 60, But1stY = 8 + 12;
constexpr int ButStartX = 352 + 32, ButStartY = 115 + 16 + 12;

struct IdleResult {
    bool ok = false;
    std::string error;
    double rss = NAN;
    ProcSample cost;
};

void xdotool(const Xvfb &server, std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    runToEnd(std::move(args), server.environment());
}

void click(const Xvfb &server, Window w, int x, int y) {
    xdotool(server, {"mousemove", "--window", std::to_string(w), std::to_string(x),
                     std::to_string(y), "click", "1"});
}

// One program in one state on its own server: resident set 3 s after its window was mapped
// (menu state), then CPU time and wake-ups over the measuring window.
IdleResult idleCase(const Options &o, bool trainer, bool running) {
    IdleResult r;
    try {
        Xvfb server;
        MapWatcher watcher(server.display());
        std::vector<std::string> argv{trainer ? o.trainer : o.floor};
        if (!trainer && running)
            argv.push_back("--run");
        const pid_t pid = spawn(argv, server.environment(), o.dir);
        const auto mapped = watcher.waitMap(20000);
        if (!mapped) {
            finish(pid);
            r.error = "no window mapped";
            return r;
        }
        sleepMs(500);
        // The window gets the keyboard focus as a window manager would give it.
        xdotool(server, {"windowfocus", std::to_string(mapped->window)});
        // The same two clicks for both: on the trainer they choose exercise 1 and start it, on
        // the floor they land on the bare window.
        if (running) {
            click(server, mapped->window, But1stX, But1stY);
            sleepMs(400);
            click(server, mapped->window, ButStartX, ButStartY);
            sleepMs(400);
            if (trainer && !watcher.clipboardTakenWithin(3000)) {
                finish(pid);
                r.error = "the run did not start";
                return r;
            }
            sleepMs(1000);
        } else {
            std::this_thread::sleep_until(mapped->when + std::chrono::seconds(3));
            r.rss = rssMb(pid);
        }
        const ProcSample a = sample(pid);
        sleepMs(o.seconds * 1000);
        const ProcSample b = sample(pid);
        finish(pid);
        r.cost = {b.cpuMs - a.cpuMs, b.onCpuMs - a.onCpuMs, b.switches - a.switches};
        r.ok = true;
    } catch (const std::exception &e) {
        r.error = e.what();
    }
    return r;
}

// The four cases run side by side, each on its own server, so that none hears of another's
// windows or clipboard; the per-process figures do not depend on what else runs.
int idle(const Options &o) {
    XInitThreads();
    std::vector<IdleResult> results[4]; // trainer menu, floor menu, trainer run, floor run
    for (int rep = 0; rep < o.reps; ++rep) {
        IdleResult now[4];
        std::vector<std::thread> threads;
        for (int c = 0; c < 4; ++c)
            threads.emplace_back([&, c] { now[c] = idleCase(o, c % 2 == 0, c >= 2); });
        for (std::thread &t : threads)
            t.join();
        for (int c = 0; c < 4; ++c) {
            if (!now[c].ok) {
                std::fprintf(stderr, "xbench: idle case %d: %s\n", c, now[c].error.c_str());
                return 1;
            }
            results[c].push_back(now[c]);
        }
    }
    auto med = [&](int c, auto field) {
        std::vector<double> v;
        for (const IdleResult &r : results[c])
            v.push_back(field(r));
        return median(v);
    };
    const auto rss = [](const IdleResult &r) { return r.rss; };
    const auto cpu = [](const IdleResult &r) { return r.cost.cpuMs; };
    const auto onCpu = [](const IdleResult &r) { return r.cost.onCpuMs; };
    const auto wakeups = [](const IdleResult &r) { return double(r.cost.switches); };
    const std::string n = std::to_string(o.reps);
    const std::string s = std::to_string(o.seconds);

    const double tr = med(0, rss), fr = med(1, rss);
    row("Resident set 3 s after start-up, median of " + n + " (MB)", tr, fr, 1, "≤ 1.15 × floor",
        tr <= 1.15 * fr);

    const double tm = med(0, cpu), fm = med(1, cpu);
    row("Menu, idle: CPU utime+stime over " + s + " s (ms)", tm, fm, 0, "0 ms", tm == 0);
    row("Menu, idle: time on CPU over " + s + " s, scheduler (ms)", med(0, onCpu), med(1, onCpu), 2,
        "—", std::nullopt);
    const double tw = med(0, wakeups);
    row("Menu, idle: wake-ups (context switches) over " + s + " s", tw, med(1, wakeups), 0, "0",
        tw == 0);

    const double trun = med(2, cpu), frun = med(3, cpu);
    row("Run, no key: CPU utime+stime over " + s + " s (ms)", trun, frun, 0, "≤ 1 × floor",
        trun <= frun);
    const double tron = med(2, onCpu), fron = med(3, onCpu);
    row("Run, no key: time on CPU over " + s + " s, scheduler (ms)", tron, fron, 2, "≤ 1 × floor",
        tron <= fron);
    row("Run, no key: wake-ups (context switches) over " + s + " s", med(2, wakeups),
        med(3, wakeups), 0, "—", std::nullopt);
    return 0;
}

int execUnderX(char **argv) {
    Xvfb server;
    std::vector<std::string> args;
    for (char **a = argv; *a; ++a)
        args.emplace_back(*a);
    // The command's output is what the caller wants: keep it.
    std::vector<char *> p;
    for (std::string &a : args)
        p.push_back(a.data());
    p.push_back(nullptr);
    std::vector<std::string> envStrings = server.environment();
    std::vector<char *> envp;
    for (std::string &e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        execvpe(p[0], p.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: xbench exec -- COMMAND [ARG...]\n"
                         "       xbench startup --trainer P --floor P --dir D [--runs N]\n"
                         "       xbench idle --trainer P --floor P --dir D [--reps N] [--seconds "
                         "S]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2)
        usage();
    const std::string command = argv[1];
    try {
        if (command == "exec") {
            if (argc < 4 || std::strcmp(argv[2], "--") != 0)
                usage();
            return execUnderX(argv + 3);
        }
        Options o;
        for (int i = 2; i < argc; ++i) {
            const std::string a = argv[i];
            if (i + 1 >= argc)
                usage();
            const std::string v = argv[++i];
            if (a == "--trainer")
                o.trainer = v;
            else if (a == "--floor")
                o.floor = v;
            else if (a == "--dir")
                o.dir = v;
            else if (a == "--runs")
                o.runs = std::max(1, std::atoi(v.c_str()));
            else if (a == "--reps")
                o.reps = std::max(1, std::atoi(v.c_str()));
            else if (a == "--seconds")
                o.seconds = std::max(1, std::atoi(v.c_str()));
            else
                usage();
        }
        if (o.trainer.empty() || o.floor.empty() || o.dir.empty())
            usage();
        if (command == "startup")
            return startup(o);
        if (command == "idle")
            return idle(o);
        usage();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "xbench: %s\n", e.what());
        return 1;
    }
}
