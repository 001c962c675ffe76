// Makes an exercise out of a correct text: its paragraphs split into lines that fit the trainer's
// edit line, and under each line a copy with faults of the exercise's kind, drawn from a seed, so
// that the same text, options and seed give the same file on any machine. With the answer key:
// each pair's faults, and the fewest counted keys that correct it.
#pragma once

#include "TaskCheck.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// The trainer's four exercises, as its buttons name them.
enum class ExerciseKind {
    Superfluous = 1, // «Вилучити зайвий»: a character added
    Missing = 2,     // «Вставити пропущений»: a character left out
    Wrong = 3,       // «Замінити неправильний»: a character replaced
    Mixed = 4,       // «Виправити помилки»: any of the three
};

struct MakeOptions {
    ExerciseKind kind = ExerciseKind::Superfluous;
    int fewestFaults = 1; // faults in each line, drawn between these two
    int mostFaults = 2;
    std::uint64_t seed = 0;
    bool utf8 = false; // UTF-8 with LF; otherwise Windows-1251 with CR LF
};

// The numbers the generator draws, the same on any machine: SplitMix64, and a number below n as
// the remainder of a draw.
class Draws {
public:
    explicit Draws(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    std::uint64_t below(std::uint64_t n) { return n ? next() % n : 0; }

private:
    std::uint64_t state_;
};

struct MadeFault {
    enum class Type { Added, Missing, Replaced };
    Type type;
    qsizetype at;       // in the faulty line, in characters from 0: the character added or put
                        // in place, or the one before which the missing one goes
    char32_t right = 0; // the character missing or replaced
    char32_t wrong = 0; // the character added or put in place
    bool operator==(const MadeFault &) const = default;
};

struct MadePair {
    QString correct;
    QString faulty;
    std::vector<MadeFault> faults; // in the order of the line
    qint64 fewestKeys = 0;         // the typed characters that correct it, and the Enter
};

// A space mended in the text: at its line and column (from 1), and what it was.
struct MendedSpace {
    enum class What { Leading, Trailing, Doubled, Tab, NoBreak, ZeroWidth };
    What what;
    qint64 line;
    qint64 column;
    bool operator==(const MendedSpace &) const = default;
};

struct MadeExercise {
    enum class Outcome {
        Made,
        NotText,       // the input is no text in an encoding the tools know
        NoText,        // no line with text
        WordTooWide,   // `word`, at `line` of the text, does not fit the edit line alone
        NoRoom,        // the line at `line` of the exercise has no place for a fault of the kind
        Unconvertible, // characters Windows-1251 lacks (see `conversion`)
        Remarks,       // the check of the file made has remarks (see `check`)
    };
    Outcome outcome = Outcome::Made;
    QString word;
    qint64 line = 0;
    std::vector<MadePair> pairs;
    std::vector<MendedSpace> mended;
    QByteArray task; // the task file's bytes; empty unless made
    TaskCheck check; // of those bytes
    qint64 fewestKeys = 0;
    qint64 unconvertibleCount = 0;
};

// `tools` measure the lines and check the result; without a width, lines are not split.
MadeExercise makeExercise(const QByteArray &text, const MakeOptions &options,
                          const CheckTools &tools);
