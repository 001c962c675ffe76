// Key to pixels as a user feels it: a key goes in through XTEST, as from a keyboard, and the time
// runs until the X server has drawn the changed pixels of the edited line (XDamage tells the
// moment the program's drawing reaches the window). The trainer, the floor program with the same
// text in its edited line (a bare QLineEdit) and xterm run side by side on one private Xvfb, each
// in a window of its own, and take their keys in turns of a block each, with the keyboard focus
// moved to the one whose turn it is.
//
//   xkeys --trainer PATH --floor PATH [--keys N] [--enters N] [--rounds R] [--lengths 80,1000]
//         [--snapshot PREFIX]      PREFIX-LENGTH-keys.png and -enter.png: the screen after a round
//         [--versus PATH]...       up to three other builds of the trainer beside the first,
//                                  taking keys in the same turns (to tell which of two commits
//                                  costs a key more)
//
// Keys: a Cyrillic letter typed at the caret (the start of the line) and Backspace in turn, so
// that the line keeps its length; the task line holds one wrong letter in its middle, so the run
// never moves on. Enter: each pair's faulty line lacks the first letter of its correct one; the
// letter is typed, then Enter brings the next pair (the floor program shows its next pair on
// Enter as the trainer does). xterm runs bash, which prints the correct line and gives the faulty
// one to readline to edit (`read -e -i`), the cursor moved to its start: a letter typed there
// makes readline draw the rest of the line again, as a line edit does. For Enter, readline
// takes the line and the loop prints the next pair and edits its faulty line (xterm types no
// letter before Enter).
//
// Each round starts the three programs afresh; the figures are the median and p99 over all keys
// of all rounds, and beside them the lowest and highest figure of a single round. The time on the
// processor per key of each program and of the X server comes from the scheduler's accounting.
#include "XSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace xsession;

// Where the trainer's and the floor's edited lines are, in client coordinates, and the trainer's
// buttons for exercise 1 and Start (no window manager: no frame).
struct Rect {
    int x, y, w, h;
    bool meets(int ax, int ay, int aw, int ah) const {
        return ax < x + w && x < ax + aw && ay < y + h && y < ay + ah;
    }
};
constexpr Rect EditedLine{0, 80, 650, 32};
constexpr Rect Anywhere{0, 0, 1 << 15, 1 << 15};
constexpr int But1stX = 29 + 60, But1stY = 8 + 12;
constexpr int ButStartX = 352 + 32, ButStartY = 115 + 16 + 12;

// Cyrillic words, as UTF-8 and as Windows-1251 bytes of the same text.
struct Text {
    std::string utf8;
    std::string cp1251;
    size_t length = 0;

    void add(char32_t c) {
        if (c < 0x80) {
            utf8 += char(c);
            cp1251 += char(c);
        } else {
            utf8 += char(0xC0 | (c >> 6));
            utf8 += char(0x80 | (c & 0x3F));
            if (c >= 0x410 && c <= 0x44F)
                cp1251 += char(0xC0 + (c - 0x410));
            else
                cp1251 += c == 0x456   ? char(0xB3)
                          : c == 0x457 ? char(0xBF)
                          : c == 0x454 ? char(0xBA)
                                       : char(0xB4);
        }
        ++length;
    }
};

char32_t letterOf(int l) {
    static const char32_t extra[] = {0x456, 0x457, 0x454, 0x491}; // і ї є ґ
    return l < 32 ? char32_t(0x430 + l) : extra[l - 32];
}

// A line of the given length in characters; ж (the letter typed) never occurs in it.
std::vector<char32_t> words(std::mt19937 &random, size_t length) {
    std::uniform_int_distribution<int> wordLength(2, 11);
    std::uniform_int_distribution<int> letter(0, 35);
    std::vector<char32_t> out;
    while (out.size() < length) {
        if (!out.empty())
            out.push_back(U' ');
        const int n = wordLength(random);
        for (int i = 0; i < n && out.size() < length; ++i) {
            char32_t c;
            do
                c = letterOf(letter(random));
            while (c == U'ж');
            out.push_back(i == 0 && out.size() == 0 && c < 0x450 ? c - 0x20 : c);
        }
    }
    if (out.back() == U' ')
        out.back() = U'а';
    return out;
}

Text textOf(const std::vector<char32_t> &chars) {
    Text t;
    for (char32_t c : chars)
        t.add(c);
    return t;
}

void writeFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

// One program under test: its process, its top-level window and the windows drawn in.
struct Target {
    std::string name;
    pid_t pid = -1;
    Window top = 0;
    Window focus = 0;
    int x = 0, y = 0; // where its window was put on the screen
    Rect line = Anywhere;
    std::vector<double> keys[2]; // per round: keys, enters (ms), all rounds pooled
    std::vector<std::vector<double>> roundKeys[2];
    double cpuMs = 0, serverCpuMs = 0; // on a processor, over the keys of the key phase
    long keysTimed = 0;
};

class Session {
public:
    explicit Session(const Xvfb &server) : server_(server) {
        dpy_ = XOpenDisplay(server.display().c_str());
        if (!dpy_)
            throw std::runtime_error("cannot open display " + server.display());
        root_ = DefaultRootWindow(dpy_);
        int event, error, major, minor;
        if (!XTestQueryExtension(dpy_, &event, &error, &major, &minor))
            throw std::runtime_error("the X server has no XTEST");
        if (!XDamageQueryExtension(dpy_, &damageEvent_, &error))
            throw std::runtime_error("the X server has no DAMAGE");
        XDamageQueryVersion(dpy_, &major, &minor);
        XSelectInput(dpy_, root_, SubstructureNotifyMask);
        mapLetter();
        backspace_ = XKeysymToKeycode(dpy_, XK_BackSpace);
        enter_ = XKeysymToKeycode(dpy_, XK_Return);
        control_ = XKeysymToKeycode(dpy_, XK_Control_L);
        a_ = XKeysymToKeycode(dpy_, XK_a);
        XSync(dpy_, False);
    }
    ~Session() {
        XSync(dpy_, False);
        XCloseDisplay(dpy_);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    KeyCode letter() const { return letter_; }
    KeyCode backspace() const { return backspace_; }
    KeyCode enter() const { return enter_; }

    // Control+A, untimed: readline's cursor to the start of the line.
    void lineStart(const Target &t) {
        XTestFakeKeyEvent(dpy_, control_, True, 0);
        XTestFakeKeyEvent(dpy_, a_, True, 0);
        XTestFakeKeyEvent(dpy_, a_, False, 0);
        XTestFakeKeyEvent(dpy_, control_, False, 0);
        XFlush(dpy_);
        quiet(t, 5, 300);
    }

    // Starts a program and waits for its top-level window; puts the window at x, y.
    void start(Target &t, std::vector<std::string> argv, std::vector<std::string> env,
               const std::string &dir) {
        drain();
        t.pid = spawn(std::move(argv), std::move(env), dir, true);
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!t.top) {
            if (!wait(deadline))
                throw std::runtime_error(t.name + " mapped no window");
            XEvent e;
            XNextEvent(dpy_, &e);
            if (e.type == MapNotify && e.xmap.event == root_ && !e.xmap.override_redirect)
                t.top = e.xmap.window;
        }
        XMoveWindow(dpy_, t.top, t.x, t.y);
        XSync(dpy_, False);
        // Every window of the program is watched; its damage is told in top-level coordinates.
        watch(t, t.top, 0, 0);
        t.focus = t.top;
        settle(300);
    }

    void click(const Target &t, int x, int y) {
        XTestFakeMotionEvent(dpy_, -1, t.x + x, t.y + y, 0);
        XTestFakeButtonEvent(dpy_, 1, True, 0);
        XTestFakeButtonEvent(dpy_, 1, False, 0);
        XFlush(dpy_);
    }

    // Moves the keyboard focus to the target's window and lets the repaints that follow end.
    void focus(const Target &t) {
        XTestFakeMotionEvent(dpy_, -1, t.x + 2, t.y + 2, 0);
        XSetInputFocus(dpy_, t.focus, RevertToPointerRoot, CurrentTime);
        XSync(dpy_, False);
        settle(80);
    }

    // The time from a key's press to the first damage of the target's line, in ms; NaN if none
    // came within the timeout. The key is released afterwards and the program left to finish.
    double key(const Target &t, KeyCode code) {
        drain();
        const auto t0 = Clock::now();
        XTestFakeKeyEvent(dpy_, code, True, 0);
        XFlush(dpy_);
        const auto deadline = t0 + std::chrono::seconds(2);
        double ms = NAN;
        while (std::isnan(ms) && wait(deadline)) {
            XEvent e;
            XNextEvent(dpy_, &e);
            if (const auto at = damageOf(t, e); at && t.line.meets(at->x, at->y, at->w, at->h))
                ms = msSince(t0, Clock::now());
        }
        XTestFakeKeyEvent(dpy_, code, False, 0);
        XFlush(dpy_);
        quiet(t, 5, 300);
        return ms;
    }

    // Waits for a damage of the target's line within timeoutMs.
    bool damaged(const Target &t, int timeoutMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (wait(deadline)) {
            XEvent e;
            XNextEvent(dpy_, &e);
            if (const auto at = damageOf(t, e); at && t.line.meets(at->x, at->y, at->w, at->h))
                return true;
        }
        return false;
    }

    // Reads events for ms milliseconds.
    void settle(int ms) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (wait(deadline)) {
            XEvent e;
            XNextEvent(dpy_, &e);
        }
    }

private:
    struct Watched {
        const Target *target;
        int dx, dy;
    };

    void mapLetter() {
        // A spare key code carries ж, as xdotool does for a key the layout lacks.
        int min, max, perCode;
        XDisplayKeycodes(dpy_, &min, &max);
        KeySym *map = XGetKeyboardMapping(dpy_, KeyCode(min), max - min + 1, &perCode);
        int spare = 0;
        for (int code = max; code >= min && !spare; --code) {
            bool empty = true;
            for (int i = 0; i < perCode; ++i)
                empty = empty && map[(code - min) * perCode + i] == NoSymbol;
            if (empty)
                spare = code;
        }
        XFree(map);
        if (!spare)
            throw std::runtime_error("no spare key code for the Cyrillic letter");
        KeySym syms[2] = {XK_Cyrillic_zhe, XK_Cyrillic_ZHE};
        XChangeKeyboardMapping(dpy_, spare, 2, syms, 1);
        XSync(dpy_, False);
        letter_ = KeyCode(spare);
    }

    void watch(const Target &t, Window w, int dx, int dy) {
        XDamageCreate(dpy_, w, XDamageReportRawRectangles);
        watched_[w] = {&t, dx, dy};
        Window rootReturn, parent, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy_, w, &rootReturn, &parent, &children, &n))
            return;
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(dpy_, children[i], &a))
                watch(t, children[i], dx + a.x, dy + a.y);
        }
        if (children)
            XFree(children);
    }

    struct Area {
        int x, y, w, h;
    };

    std::optional<Area> damageOf(const Target &t, const XEvent &e) const {
        if (e.type != damageEvent_ + XDamageNotify)
            return std::nullopt;
        const auto &d = reinterpret_cast<const XDamageNotifyEvent &>(e);
        const auto w = watched_.find(d.drawable);
        if (w == watched_.end() || w->second.target != &t)
            return std::nullopt;
        return Area{d.area.x + w->second.dx, d.area.y + w->second.dy, d.area.width, d.area.height};
    }

    // Reads events until the target has drawn nothing for gapMs, at most maxMs.
    void quiet(const Target &t, int gapMs, int maxMs) {
        const auto end = Clock::now() + std::chrono::milliseconds(maxMs);
        auto gap = Clock::now() + std::chrono::milliseconds(gapMs);
        while (wait(std::min(gap, end))) {
            XEvent e;
            XNextEvent(dpy_, &e);
            if (damageOf(t, e))
                gap = Clock::now() + std::chrono::milliseconds(gapMs);
        }
    }

    void drain() {
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
        }
    }

    // True when an event is queued before the deadline.
    bool wait(Clock::time_point deadline) {
        for (;;) {
            if (XPending(dpy_))
                return true;
            const double left = msSince(Clock::now(), deadline);
            if (left <= 0)
                return false;
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&p, 1, int(std::ceil(left)));
        }
    }

    const Xvfb &server_;
    Display *dpy_ = nullptr;
    Window root_ = 0;
    int damageEvent_ = 0;
    KeyCode letter_ = 0, backspace_ = 0, enter_ = 0, control_ = 0, a_ = 0;
    std::map<Window, Watched> watched_;
};

struct Options {
    std::string trainer;
    std::string floor;
    int keys = 200;  // per program, length and round
    int enters = 60; // the same for Enter
    int rounds = 3;
    std::vector<size_t> lengths{80, 1000};
    std::string snapshot; // a screenshot at the end of each round, for a person to look at
    std::vector<std::string> versus; // other builds of the trainer, measured beside the first
};

constexpr int Block = 20;
enum Phase { Keys = 0, Enters = 1 };

// One round of one phase at one length: the three programs started afresh, keys in turns.
void round(const Options &o, size_t length, Phase phase, std::vector<Target> &targets,
           unsigned seed) {
    Xvfb server("1920x1200x24");
    Session x(server);
    std::vector<std::string> env = server.environment();
    env.push_back("LC_ALL=C.UTF-8");

    const char *tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/xkeys.XXXXXX";
    if (!mkdtemp(dir.data()))
        throw std::runtime_error("mkdtemp failed");

    // The pairs: for keys one, with a wrong letter in the middle; for Enter one per Enter, each
    // faulty line its correct one without the leading ж.
    std::mt19937 random(seed);
    std::string task, floorPairs;
    const auto addPair = [&](const Text &correct, const Text &faulty) {
        task += correct.cp1251 + "\r\n" + faulty.cp1251 + "\r\n";
        if (!floorPairs.empty())
            floorPairs += '\n';
        floorPairs += correct.utf8 + '\n' + faulty.utf8;
    };
    Text xtermCorrect, xtermFaulty;
    if (phase == Keys) {
        std::vector<char32_t> c = words(random, length);
        std::vector<char32_t> f = c;
        size_t p = length / 2;
        while (f[p] == U' ')
            ++p;
        f[p] = f[p] == U'о' ? U'а' : U'о';
        xtermCorrect = textOf(c);
        xtermFaulty = textOf(f);
        addPair(xtermCorrect, xtermFaulty);
    } else {
        for (int i = 0; i < o.enters + 5; ++i) {
            std::vector<char32_t> rest = words(random, length - 1);
            std::vector<char32_t> c{U'ж'};
            c.insert(c.end(), rest.begin(), rest.end());
            const Text correct = textOf(c), faulty = textOf(rest);
            if (i == 0) {
                xtermCorrect = correct;
                xtermFaulty = faulty;
            }
            addPair(correct, faulty);
        }
    }
    writeFile(dir + "/correct1.txt", task);
    writeFile(dir + "/pairs.txt", floorPairs);

    Target &trainer = targets[0], &floor = targets[1], &xterm = targets[2];
    for (Target &t : targets) {
        t.pid = -1;
        t.top = t.focus = 0;
    }
    trainer.x = 0, trainer.y = 0, trainer.line = EditedLine;
    floor.x = 0, floor.y = 400, floor.line = EditedLine;
    xterm.x = 700, xterm.y = 0, xterm.line = Anywhere;

    struct Ender {
        std::vector<Target> &targets;
        ~Ender() {
            for (Target &t : targets)
                if (t.pid > 0)
                    finish(t.pid);
        }
    } ender{targets};

    const auto startTrainer = [&](Target &t, const std::string &path) {
        x.start(t, {path}, env, dir);
        x.focus(t);
        x.click(t, But1stX, But1stY);
        x.settle(300);
        x.click(t, ButStartX, ButStartY);
        if (!x.damaged(t, 3000))
            throw std::runtime_error(t.name + "'s run did not start");
    };
    startTrainer(trainer, o.trainer);
    // Below the others, and beside the floor below xterm's longest window.
    constexpr int VersusAt[][2] = {{0, 800}, {700, 450}, {700, 800}};
    for (size_t i = 3; i < targets.size(); ++i) {
        targets[i].x = VersusAt[i - 3][0], targets[i].y = VersusAt[i - 3][1];
        targets[i].line = EditedLine;
        startTrainer(targets[i], o.versus[i - 3]);
    }
    x.start(floor, {o.floor, "--run", "--pairs", dir + "/pairs.txt"}, env, dir);

    std::vector<std::string> xenv = env;
    xenv.push_back("C=" + xtermCorrect.utf8);
    xenv.push_back("F=" + xtermFaulty.utf8);
    const std::string columns = "100";
    const std::string rows = length > 200 ? "24" : "12";
    const std::string script =
        phase == Keys ? "printf '%s\\n' \"$C\"; while IFS= read -r -e -i \"$F\" x; do :; done"
                      : "printf '%s\\n' \"$C\"; while IFS= read -r -e -i \"$F\" x; do printf "
                        "'%s\\n' \"$C\"; done";
    x.start(xterm,
            {"xterm", "-geometry", columns + "x" + rows, "-fa", "DejaVu Sans Mono", "-fs", "12",
             "-e", "bash", "--norc", "--noprofile", "-c", script},
            xenv, dir);
    if (phase == Keys) {
        x.focus(xterm);
        x.lineStart(xterm);
    }

    const int count = phase == Keys ? o.keys : o.enters;
    const size_t programs = targets.size();
    std::vector<std::vector<double>> got(programs);
    for (int done = 0; done < count; done += Block) {
        const int n = std::min(Block, count - done);
        for (size_t turn = 0; turn < programs; ++turn) {
            // Each program goes first in turn.
            const size_t which = (turn + size_t(done / Block)) % programs;
            Target &t = targets[which];
            x.focus(t);
            const ProcSample a = sample(t.pid), sa = sample(server.pid());
            for (int i = 0; i < n; ++i) {
                double ms;
                if (phase == Keys) {
                    ms = x.key(t, (done + i) % 2 == 0 ? x.letter() : x.backspace());
                } else {
                    if (&t != &xterm && std::isnan(x.key(t, x.letter())))
                        throw std::runtime_error(t.name + " did not show the letter typed");
                    ms = x.key(t, x.enter());
                }
                if (std::isnan(ms))
                    throw std::runtime_error(t.name + " drew nothing for a key");
                got[which].push_back(ms);
            }
            if (phase == Keys) {
                const ProcSample b = sample(t.pid), sb = sample(server.pid());
                t.cpuMs += b.onCpuMs - a.onCpuMs;
                t.serverCpuMs += sb.onCpuMs - sa.onCpuMs;
                t.keysTimed += n;
            }
        }
    }
    if (!o.snapshot.empty())
        runToEnd({"import", "-window", "root",
                  o.snapshot + "-" + std::to_string(length) + (phase == Keys ? "-keys" : "-enter") +
                      ".png"},
                 env);
    for (size_t i = 0; i < programs; ++i) {
        targets[i].keys[phase].insert(targets[i].keys[phase].end(), got[i].begin(), got[i].end());
        targets[i].roundKeys[phase].push_back(got[i]);
    }
    std::remove((dir + "/correct1.txt").c_str());
    std::remove((dir + "/pairs.txt").c_str());
    rmdir(dir.c_str());
}

std::string spread(const std::vector<std::vector<double>> &rounds, double p, int decimals) {
    std::vector<double> each;
    for (const auto &r : rounds)
        each.push_back(percentile(r, p));
    if (each.size() < 2)
        return "";
    const auto [lo, hi] = std::minmax_element(each.begin(), each.end());
    return " (" + fixed(*lo, decimals) + "–" + fixed(*hi, decimals) + ")";
}

// The rounds' ratios of a figure: their median, and their lowest and highest in brackets.
std::pair<double, std::string> ratios(const std::vector<std::vector<double>> &a,
                                      const std::vector<std::vector<double>> &b, double p) {
    std::vector<double> each;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        each.push_back(percentile(a[i], p) / percentile(b[i], p));
    if (each.empty())
        return {NAN, ""};
    const auto [lo, hi] = std::minmax_element(each.begin(), each.end());
    return {median(each), each.size() < 2 ? "" : " (" + fixed(*lo, 2) + "–" + fixed(*hi, 2) + ")"};
}

void printRows(const std::vector<Target> &t, size_t length, Phase phase, int rounds) {
    const Target &trainer = t[0], &floor = t[1], &xterm = t[2];
    const std::string chars = length >= 1000
                                  ? std::to_string(length / 1000) + "," +
                                        std::string(3 - std::to_string(length % 1000).size(), '0') +
                                        std::to_string(length % 1000)
                                  : std::to_string(length);
    const std::string what = phase == Keys ? "Key to pixels" : "Enter to the next pair's pixels";
    const std::string n = std::to_string(trainer.keys[phase].size());
    for (const double p : {0.5, 0.99}) {
        const std::string stat = p == 0.5 ? "median" : "p99";
        const double tr = percentile(trainer.keys[phase], p);
        const double fl = percentile(floor.keys[phase], p);
        const double xt = percentile(xterm.keys[phase], p);
        const std::string label = what + ", " + chars + " chars: " + stat + " of " + n +
                                  " keys in " + std::to_string(rounds) + " rounds (ms)";
        const auto [vsFloor, vsFloorRange] =
            ratios(trainer.roundKeys[phase], floor.roundKeys[phase], p);
        const auto [vsXterm, vsXtermRange] =
            ratios(trainer.roundKeys[phase], xterm.roundKeys[phase], p);
        std::printf("| %s | %s%s | %s%s | %s%s | ≤ 1.05 × bare line edit | %s |\n", label.c_str(),
                    fixed(tr, 2).c_str(), spread(trainer.roundKeys[phase], p, 2).c_str(),
                    fixed(fl, 2).c_str(), spread(floor.roundKeys[phase], p, 2).c_str(),
                    fixed(vsFloor, 2).c_str(), vsFloorRange.c_str(),
                    vsFloor <= 1.05 ? "yes" : "**no**");
        std::printf("| %s, xterm beside it | %s | %s%s | %s%s | — (reported) | — |\n",
                    label.c_str(), fixed(tr, 2).c_str(), fixed(xt, 2).c_str(),
                    spread(xterm.roundKeys[phase], p, 2).c_str(), fixed(vsXterm, 2).c_str(),
                    vsXtermRange.c_str());
    }
    for (size_t v = 3; v < t.size(); ++v) {
        const Target &versus = t[v];
        for (const double p : {0.5, 0.99}) {
            const auto [vs, range] = ratios(trainer.roundKeys[phase], versus.roundKeys[phase], p);
            const auto [vsFloor, floorRange] =
                ratios(versus.roundKeys[phase], floor.roundKeys[phase], p);
            std::printf("| %s, %s chars: %s, the trainer against %s (ms; beside it: %s against "
                        "the floor) | %s%s | %s%s | %s%s | — | %s%s |\n",
                        what.c_str(), chars.c_str(), p == 0.5 ? "median" : "p99",
                        versus.name.c_str(), versus.name.c_str(),
                        fixed(percentile(trainer.keys[phase], p), 2).c_str(),
                        spread(trainer.roundKeys[phase], p, 2).c_str(),
                        fixed(percentile(versus.keys[phase], p), 2).c_str(),
                        spread(versus.roundKeys[phase], p, 2).c_str(), fixed(vs, 2).c_str(),
                        range.c_str(), fixed(vsFloor, 2).c_str(), floorRange.c_str());
        }
    }
    if (phase == Keys) {
        const auto perKey = [](double ms, long keys) { return keys ? ms / double(keys) : NAN; };
        std::printf(
            "| Key to pixels, %s chars: time on CPU per key, program + X server (ms) | "
            "%s + %s | %s + %s | %s | — (reported; xterm: %s + %s) | — |\n",
            chars.c_str(), fixed(perKey(trainer.cpuMs, trainer.keysTimed), 3).c_str(),
            fixed(perKey(trainer.serverCpuMs, trainer.keysTimed), 3).c_str(),
            fixed(perKey(floor.cpuMs, floor.keysTimed), 3).c_str(),
            fixed(perKey(floor.serverCpuMs, floor.keysTimed), 3).c_str(),
            fixed((trainer.cpuMs + trainer.serverCpuMs) / (floor.cpuMs + floor.serverCpuMs), 2)
                .c_str(),
            fixed(perKey(xterm.cpuMs, xterm.keysTimed), 3).c_str(),
            fixed(perKey(xterm.serverCpuMs, xterm.keysTimed), 3).c_str());
        for (size_t v = 3; v < t.size(); ++v) {
            const Target &versus = t[v];
            std::printf(
                "| Key to pixels, %s chars: time on CPU per key, program + X server, the "
                "trainer against %s (ms) | %s + %s | %s + %s | %s | — | — |\n",
                chars.c_str(), versus.name.c_str(),
                fixed(perKey(trainer.cpuMs, trainer.keysTimed), 3).c_str(),
                fixed(perKey(trainer.serverCpuMs, trainer.keysTimed), 3).c_str(),
                fixed(perKey(versus.cpuMs, versus.keysTimed), 3).c_str(),
                fixed(perKey(versus.serverCpuMs, versus.keysTimed), 3).c_str(),
                fixed((trainer.cpuMs + trainer.serverCpuMs) / (versus.cpuMs + versus.serverCpuMs),
                      2)
                    .c_str());
        }
    }
    std::fflush(stdout);
}

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: xkeys --trainer PATH --floor PATH [--keys N] [--enters N] "
                 "[--rounds R] [--lengths 80,1000] [--snapshot PREFIX] [--versus PATH]...\n");
    std::exit(2);
}

} // namespace

int main(int argc, char **argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            usage();
        const std::string v = argv[++i];
        if (a == "--trainer")
            o.trainer = v;
        else if (a == "--floor")
            o.floor = v;
        else if (a == "--keys")
            o.keys = std::max(2, std::atoi(v.c_str()));
        else if (a == "--enters")
            o.enters = std::max(0, std::atoi(v.c_str()));
        else if (a == "--snapshot")
            o.snapshot = v;
        else if (a == "--versus" && o.versus.size() < 3)
            o.versus.push_back(v);
        else if (a == "--rounds")
            o.rounds = std::max(1, std::atoi(v.c_str()));
        else if (a == "--lengths") {
            o.lengths.clear();
            size_t at = 0;
            while (at < v.size()) {
                const size_t comma = v.find(',', at);
                o.lengths.push_back(size_t(std::atol(v.substr(at, comma - at).c_str())));
                at = comma == std::string::npos ? v.size() : comma + 1;
            }
        } else
            usage();
    }
    if (o.trainer.empty() || o.floor.empty() || o.lengths.empty())
        usage();
    // The programs run in a folder of their own.
    std::vector<std::string *> paths{&o.trainer, &o.floor};
    for (std::string &v : o.versus)
        paths.push_back(&v);
    for (std::string *path : paths) {
        char *full = realpath(path->c_str(), nullptr);
        if (!full) {
            std::fprintf(stderr, "xkeys: %s not found\n", path->c_str());
            return 2;
        }
        *path = full;
        std::free(full);
    }
    try {
        for (const size_t length : o.lengths) {
            if (length < 2)
                usage();
            for (const Phase phase : {Keys, Enters}) {
                if (phase == Enters && o.enters == 0)
                    continue;
                std::vector<Target> targets(3 + o.versus.size());
                targets[0].name = "the trainer";
                targets[1].name = "the floor program";
                targets[2].name = "xterm";
                for (size_t v = 0; v < o.versus.size(); ++v)
                    targets[3 + v].name = "--versus " + std::to_string(v + 1);
                for (int r = 0; r < o.rounds; ++r)
                    round(o, length, phase, targets, unsigned(length * 10 + r));
                printRows(targets, length, phase, o.rounds);
            }
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "xkeys: %s\n", e.what());
        return 1;
    }
    return 0;
}
