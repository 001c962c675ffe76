#include "TaskMake.h"

#include "Alignment.h"
#include "TaskConvert.h"
#include "TextFile.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>

namespace {

using Fault = MadeFault;
using Outcome = MadeExercise::Outcome;

// -- The keyboards a text is typed on: the rows of letters, each key beside and under its
// neighbours. A Cyrillic text with ы, э, ъ or ё is Russian, any other Ukrainian.

struct Layout {
    std::array<std::u32string_view, 3> rows;
};
constexpr Layout Ukrainian{{U"йцукенгшщзхї", U"фівапролджє", U"ячсмитьбю"}};
constexpr Layout Russian{{U"йцукенгшщзхъ", U"фывапролджэ", U"ячсмитьбю"}};
constexpr Layout English{{U"qwertyuiop", U"asdfghjkl", U"zxcvbnm"}};

bool isLatin(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
bool isLetter(char32_t c) {
    return QChar::isLetter(c);
}
bool isApostrophe(char32_t c) {
    return c == U'\'' || c == U'’' || c == U'ʼ';
}
char32_t lower(char32_t c) {
    return QChar::toLower(c);
}
char32_t upper(char32_t c) {
    return QChar::toUpper(c);
}

// The letters whose keys touch the key of `c` (in its case), and the letters of its layout.
struct Keys {
    const Layout *layout;
    std::u32string neighbours(char32_t c) const {
        const char32_t l = lower(c);
        std::u32string out;
        for (int r = 0; r < 3; ++r) {
            const std::size_t i = layout->rows[std::size_t(r)].find(l);
            if (i == std::u32string_view::npos)
                continue;
            const auto add = [&](int row, long index) {
                if (row < 0 || row > 2 || index < 0)
                    return;
                const std::u32string_view keys = layout->rows[std::size_t(row)];
                if (std::size_t(index) < keys.size())
                    out.push_back(c == l ? keys[std::size_t(index)]
                                         : upper(keys[std::size_t(index)]));
            };
            const long at = long(i);
            add(r, at - 1);
            add(r, at + 1);
            add(r - 1, at);
            add(r - 1, at + 1);
            add(r + 1, at - 1);
            add(r + 1, at);
        }
        return out;
    }
    std::u32string letters() const {
        std::u32string out;
        for (const std::u32string_view row : layout->rows)
            out += row;
        return out;
    }
};

Keys keysOf(char32_t c, const Layout *cyrillic) {
    return Keys{isLatin(c) ? &English : cyrillic};
}

bool onLayout(char32_t c, const Layout *cyrillic) {
    const Keys keys = keysOf(c, cyrillic);
    return keys.letters().find(lower(c)) != std::u32string::npos;
}

// The usual confusions of Ukrainian spelling.
char32_t confused(char32_t c) {
    static constexpr std::pair<char32_t, char32_t> pairs[] = {
        {U'и', U'і'}, {U'е', U'є'}, {U'г', U'ґ'}, {U'И', U'І'}, {U'Е', U'Є'}, {U'Г', U'Ґ'}};
    for (const auto &[a, b] : pairs) {
        if (c == a)
            return b;
        if (c == b)
            return a;
    }
    return 0;
}

// -- Faults

// One fault planned at a character of the correct line: what becomes of it.
struct Plan {
    Fault::Type type;
    std::size_t at;            // the character of the correct line
    std::u32string candidates; // what may be put in (added after it, or in its place)
};

// The faults possible at each character of a line for the kind.
std::vector<Plan> possible(const std::u32string &c, ExerciseKind kind, const Layout *cyrillic) {
    std::vector<Plan> plans;
    const bool adds = kind == ExerciseKind::Superfluous || kind == ExerciseKind::Mixed;
    const bool removes = kind == ExerciseKind::Missing || kind == ExerciseKind::Mixed;
    const bool replaces = kind == ExerciseKind::Wrong || kind == ExerciseKind::Mixed;
    const std::size_t n = c.size();
    const auto letterAt = [&](std::size_t i) { return i < n && isLetter(c[i]); };
    for (std::size_t p = 0; p < n; ++p) {
        const char32_t ch = c[p];
        const bool typedLetter = isLetter(ch) && onLayout(ch, cyrillic);
        if (adds) {
            std::u32string put;
            if (typedLetter) {
                // A letter doubled, a neighbouring key struck with it, a letter too many.
                // In small letters: a capital struck twice is no slip of the fingers.
                put.push_back(lower(ch));
                put += keysOf(ch, cyrillic).neighbours(lower(ch));
                if (letterAt(p + 1))
                    put.push_back(U' ');
            }
            // A comma after a word, before the space to the next.
            if (isLetter(ch) && p + 2 < n && c[p + 1] == U' ' && c[p + 2] != U' ')
                put.push_back(U',');
            if (!put.empty())
                plans.push_back({Fault::Type::Added, p, put});
        }
        if (removes) {
            const bool inWord = (p > 0 && letterAt(p - 1)) || letterAt(p + 1);
            const bool letter = typedLetter && inWord;
            const bool apostrophe = isApostrophe(ch) && p > 0 && letterAt(p - 1) && letterAt(p + 1);
            const bool comma = ch == U',' && p > 0 && p + 1 < n && c[p + 1] == U' ';
            const bool space = ch == U' ' && p > 0 && p + 1 < n && c[p - 1] != U' ' &&
                               c[p + 1] != U' ' && c[p - 1] != U',';
            if ((letter && n > 1) || apostrophe || comma || space)
                plans.push_back({Fault::Type::Missing, p, {}});
        }
        if (replaces && typedLetter) {
            std::u32string put = keysOf(ch, cyrillic).neighbours(ch);
            if (cyrillic == &Ukrainian && confused(ch))
                put.push_back(confused(ch));
            if (upper(ch) != lower(ch))
                put.push_back(ch == lower(ch) ? upper(ch) : lower(ch));
            if (!put.empty())
                plans.push_back({Fault::Type::Replaced, p, put});
        }
    }
    return plans;
}

// Faults drawn for the line: as many as drawn, none beside another (an untouched character
// between any two).
std::optional<MadePair> faulted(const QString &line, const MakeOptions &options,
                                const Layout *cyrillic, Draws &draws) {
    const std::u32string c = codePoints(line);
    std::vector<Plan> plans = possible(c, options.kind, cyrillic);
    if (plans.empty())
        return std::nullopt;
    const int span = options.mostFaults - options.fewestFaults + 1;
    const int wanted = options.fewestFaults + int(draws.below(std::uint64_t(span)));
    std::vector<Plan> chosen;
    while (int(chosen.size()) < wanted && !plans.empty()) {
        const std::size_t pick = std::size_t(draws.below(plans.size()));
        Plan plan = plans[pick];
        if (!plan.candidates.empty())
            plan.candidates = std::u32string(
                1, plan.candidates[std::size_t(draws.below(plan.candidates.size()))]);
        chosen.push_back(plan);
        // Nothing more at this character, nor at the characters beside it.
        std::erase_if(plans,
                      [&](const Plan &p) { return p.at + 1 >= plan.at && p.at <= plan.at + 1; });
    }
    std::sort(chosen.begin(), chosen.end(),
              [](const Plan &a, const Plan &b) { return a.at < b.at; });

    MadePair pair;
    pair.correct = line;
    std::u32string f;
    std::size_t next = 0;
    for (const Plan &plan : chosen) {
        f.append(c, next, plan.at - next);
        switch (plan.type) {
        case Fault::Type::Added:
            f.push_back(c[plan.at]);
            pair.faults.push_back({plan.type, qsizetype(f.size()), 0, plan.candidates[0]});
            f.push_back(plan.candidates[0]);
            break;
        case Fault::Type::Missing:
            pair.faults.push_back({plan.type, qsizetype(f.size()), c[plan.at], 0});
            break;
        case Fault::Type::Replaced:
            pair.faults.push_back({plan.type, qsizetype(f.size()), c[plan.at], plan.candidates[0]});
            f.push_back(plan.candidates[0]);
            break;
        }
        next = plan.at + 1;
    }
    f.append(c, next);
    pair.faulty = QString::fromUcs4(f.data(), qsizetype(f.size()));
    if (pair.faulty == pair.correct)
        return std::nullopt;
    pair.fewestKeys = typedCount(f, c) + 1;
    return pair;
}

// -- The text

// The paragraphs of the text, one a line, with their spaces mended: tabs and spaces that do not
// break are spaces, zero-width ones go, no space at either end, none doubled.
std::vector<QString> paragraphs(const QString &text, std::vector<MendedSpace> &mended) {
    std::vector<QString> out;
    const QStringList lines = QString(text)
                                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                  .replace(u'\r', u'\n')
                                  .split(u'\n');
    qint64 number = 0;
    for (const QString &line : lines) {
        ++number;
        const std::u32string chars = codePoints(line);
        std::u32string kept;
        std::vector<qint64> extra; // spaces after the first of a run
        bool started = false;
        qint64 pendingSpace = 0; // column of a space not yet known to be inside the line
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const qint64 column = qint64(i) + 1;
            char32_t ch = chars[i];
            if (ch == 0x200B || ch == 0x200C || ch == 0x200D || ch == 0x2060 || ch == 0xFEFF) {
                mended.push_back({MendedSpace::What::ZeroWidth, number, column});
                continue;
            }
            if (ch == U'\t' || ch == 0xA0 || ch == 0x202F) {
                mended.push_back({ch == U'\t' ? MendedSpace::What::Tab : MendedSpace::What::NoBreak,
                                  number, column});
                ch = U' ';
            }
            if (ch == U' ') {
                if (!started)
                    mended.push_back({MendedSpace::What::Leading, number, column});
                else if (pendingSpace)
                    extra.push_back(column);
                else
                    pendingSpace = column;
                continue;
            }
            if (pendingSpace)
                kept.push_back(U' ');
            for (const qint64 at : extra)
                mended.push_back({MendedSpace::What::Doubled, number, at});
            extra.clear();
            pendingSpace = 0;
            started = true;
            kept.push_back(ch);
        }
        if (pendingSpace)
            mended.push_back({MendedSpace::What::Trailing, number, pendingSpace});
        for (const qint64 at : extra)
            mended.push_back({MendedSpace::What::Trailing, number, at});
        if (!kept.empty())
            out.push_back(QString::fromUcs4(kept.data(), qsizetype(kept.size())));
        else
            out.push_back(QString());
    }
    return out;
}

} // namespace

std::uint64_t Draws::next() {
    state_ += 0x9E3779B97F4A7C15u;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

MadeExercise makeExercise(const QByteArray &bytes, const MakeOptions &options,
                          const CheckTools &tools) {
    MadeExercise made;
    const DecodedText decoded = decodeText(bytes);
    if (!decoded.valid) {
        made.outcome = Outcome::NotText;
        return made;
    }
    std::vector<QString> texts = paragraphs(decoded.text, made.mended);

    // Into Windows-1251 first, with its stand-ins, so that the faults are made in the text the
    // file will hold.
    if (!options.utf8) {
        QStringList joined;
        for (const QString &t : texts)
            joined << t;
        TaskConversion conversion;
        const QByteArray cp = convertText(joined.join(u'\n').toUtf8(), conversion);
        if (conversion.outcome == TaskConversion::Outcome::Unconvertible) {
            made.outcome = Outcome::Unconvertible;
            made.unconvertibleCount = conversion.unconvertibleCount;
            if (!conversion.unconvertible.empty()) {
                made.line = conversion.unconvertible.front().line;
                const char32_t ch = conversion.unconvertible.front().character;
                made.word = QString::fromUcs4(&ch, 1);
            }
            return made;
        }
        if (conversion.outcome != TaskConversion::Outcome::Written) {
            made.outcome = Outcome::NoText;
            return made;
        }
        texts.clear();
        for (const QByteArray &line : cp.split('\n'))
            texts.push_back(fromCp1251(line.endsWith('\r') ? line.chopped(1) : line));
    }

    // The Cyrillic layout the text is typed on.
    const Layout *cyrillic = &Ukrainian;
    for (const QString &t : texts)
        for (const QChar ch : t)
            if (QStringLiteral("ыэъёЫЭЪЁ").contains(ch))
                cyrillic = &Russian;

    // Lines that fit with room to spare for what the faults add.
    const bool widens = options.kind != ExerciseKind::Missing;
    const int room =
        tools.room -
        (widens && tools.width ? options.mostFaults * tools.width(QStringLiteral("Щ")) : 0);
    const auto fits = [&](const QString &t, int within) {
        return !tools.width || tools.width(t) <= within;
    };
    std::vector<QString> lines;
    qint64 number = 0;
    for (const QString &t : texts) {
        ++number;
        if (t.isEmpty())
            continue;
        QString line;
        for (const QString &word : t.split(u' ')) {
            const QString longer = line.isEmpty() ? word : line + u' ' + word;
            if (fits(longer, room)) {
                line = longer;
                continue;
            }
            if (!fits(word, room)) {
                made.outcome = Outcome::WordTooWide;
                made.word = word;
                made.line = number;
                return made;
            }
            lines.push_back(line);
            line = word;
        }
        lines.push_back(line);
    }
    if (lines.empty()) {
        made.outcome = Outcome::NoText;
        return made;
    }

    Draws draws(options.seed);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::optional<MadePair> pair;
        // A copy that would not fit, or equal its line, is drawn again.
        for (int attempt = 0; attempt < 20 && !pair; ++attempt) {
            pair = faulted(lines[i], options, cyrillic, draws);
            if (pair && !fits(pair->faulty, tools.room))
                pair.reset();
        }
        if (!pair) {
            made.outcome = Outcome::NoRoom;
            made.line = qint64(2 * i + 1);
            made.word = lines[i];
            return made;
        }
        made.fewestKeys += pair->fewestKeys;
        made.pairs.push_back(std::move(*pair));
    }

    QByteArray task;
    for (const MadePair &pair : made.pairs) {
        for (const QString *line : {&pair.correct, &pair.faulty}) {
            if (options.utf8)
                task += line->toUtf8() + '\n';
            else
                task += toCp1251Line(*line) + "\r\n";
        }
    }
    made.check = checkTaskBytes(task, tools);
    if (!made.check.good()) {
        made.outcome = Outcome::Remarks;
        return made;
    }
    made.task = task;
    return made;
}
