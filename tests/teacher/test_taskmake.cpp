// The exercise generator in process, as properties over texts × kinds × seeds: the same bytes for
// the same seed; every copy differs from its line by exactly the faults of its kind, as many as
// asked and none beside another; nothing a pupil cannot see or type; every line fits; the file
// passes the check. One output written out, so that a change of the draws shows.
#include "TaskMake.h"

#include <QtTest>

// The kind travels as a column of the data table, addColumn and then QFETCH, which works through
// Qt's metatypes; the declaration stands at global scope, ahead of both uses.
Q_DECLARE_METATYPE(ExerciseKind)

namespace {

// In pixels. At 7 a character 42 characters fit (294) and 43 do not (301), so the texts below must
// wrap into several lines.
constexpr int Room = 300;

// 7 pixels a character, 12 for the widest letter.
CheckTools Tools() {
    CheckTools tools;
    tools.room = Room;
    // Counts code points, not UTF-16 units, so a character outside the basic plane is measured
    // once.
    tools.width = [](const QString &text) {
        int w = 0;
        for (const char32_t c : text.toUcs4())
            w += c == U'Щ' ? 12 : 7;
        return w;
    };
    QSet<char32_t> typable;
    // Printable ASCII, space to tilde. The tab, other control characters and the no-break space
    // stay out, so a line that keeps one fails the check in properties().
    for (char32_t c = 0x20; c < 0x7F; ++c)
        typable.insert(c);
    // Both apostrophes and the dash are needed: the Ukrainian text holds ʼ and —, and properties()
    // looks up every character of both lines here.
    for (const char32_t c : QStringLiteral("абвгґдеєжзиіїйклмнопрстуфхцчшщьюяАБВГҐДЕЄЖЗИІЇЙКЛМНОП"
                                           "РСТУФХЦЧШЩЬЮЯыэъёЫЭЪЁ’ʼ«»—")
                                .toUcs4())
        typable.insert(c);
    tools.typable = typable;
    return tools;
}

// Two paragraphs with an empty line between them; golden() shows that the empty line does not
// reach the exercise.
const QByteArray Ukrainian =
    "Восени ліс у золотому вбранні, а під ногами шелестить листя. Пʼять учнів пишуть "
    "диктант, і кожен старається писати без помилок.\n\nКиїв — столиця України, місто на "
    "Дніпрі з давньою історією.\n";
const QByteArray English = "The quick brown fox jumps over the lazy dog, and then it runs far "
                           "away into the green forest beyond the hill.\n";
// Spaces to mend, in Windows-1251: leading, doubled, a tab, trailing.
const QByteArray Mended = "  \xC7\xEE\xF0\xFF  \xF1\xE2\xB3\xF2\xE8\xF2\xFC\t\xED\xE0\xE4 "
                          "\xEB\xB3\xF1\xEE\xEC \xEF\xEE\xED\xE0\xE4 \xF0\xB3\xEA\xEE\xFE "
                          "\xF9\xEE\xED\xEE\xF7\xB3  \n";

// Whether `from` becomes `to` by deleting `n` characters.
bool DeletesTo(const QList<uint> &from, const QList<uint> &to, qsizetype n) {
    // With the lengths settled, it is enough that `to` is a subsequence of `from`.
    if (from.size() != to.size() + n)
        return false;
    qsizetype j = 0;
    // Greedy: each character of `to` takes its earliest match. From «ліс» to «лс» with n = 1, л
    // matches, і is passed over, с matches, and j ends at 2.
    for (qsizetype i = 0; i < from.size() && j < to.size(); ++i)
        if (from[i] == to[j])
            ++j;
    return j == to.size();
}

// The fewest single-character edits between two lines.
qsizetype Distance(const QList<uint> &a, const QList<uint> &b) {
    // One row of the edit-distance table is enough: after pass i, row[j] is the distance from the
    // first i characters of a to the first j of b.
    std::vector<qsizetype> row(std::size_t(b.size()) + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[std::size_t(j)] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // The value up and to the left, kept because the next line overwrites it.
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype up = row[std::size_t(j)];
            // The cheapest of dropping a[i - 1], adding b[j - 1], or pairing the two, which is
            // free when they are equal. «кіт» to «кит» gives 1.
            row[std::size_t(j)] = std::min(
                {up + 1, row[std::size_t(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[std::size_t(b.size())];
}

// The block holds ґ, є, і and ї too. The apostrophes ʼ and ’ lie outside it, so the neighbour
// check in properties() skips them.
bool Cyrillic(uint c) {
    return c >= 0x400 && c <= 0x4FF;
}
bool Latin(uint c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

class TestTaskMake : public QObject {
    Q_OBJECT
private slots:
    void properties_data();
    void properties();
    void golden();
    void mendedSpaces();
    void failures();
};

void TestTaskMake::properties_data() {
    // The order of the columns is the order in which each row is streamed below.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<ExerciseKind>("kind");
    QTest::addColumn<int>("fewest");
    QTest::addColumn<int>("most");
    QTest::addColumn<bool>("utf8");
    // Three texts, four kinds, two ranges of faults and two encodings make 48 rows. The kinds are
    // cast from 1 to 4, so the numbering of the enum matters here.
    const std::pair<const char *, QByteArray> texts[] = {
        {"Ukrainian", Ukrainian}, {"English", English}, {"mended", Mended}};
    for (const auto &[name, text] : texts)
        for (int kind = 1; kind <= 4; ++kind)
            for (const auto &[fewest, most] : {std::pair{1, 1}, std::pair{2, 3}})
                for (const bool utf8 : {false, true})
                    QTest::addRow("%s, kind %d, %d-%d faults%s", name, kind, fewest, most,
                                  utf8 ? ", UTF-8" : "")
                        << text << ExerciseKind(kind) << fewest << most << utf8;
}

void TestTaskMake::properties() {
    QFETCH(QByteArray, text);
    QFETCH(ExerciseKind, kind);
    QFETCH(int, fewest);
    QFETCH(int, most);
    QFETCH(bool, utf8);
    const CheckTools tools = Tools();
    // Both ends of the 64-bit range are among the seeds.
    for (const std::uint64_t seed : {0ull, 1ull, 977ull, 18446744073709551615ull}) {
        const MakeOptions options{kind, fewest, most, seed, utf8};
        const MadeExercise made = makeExercise(text, options, tools);
        QCOMPARE(made.outcome, MadeExercise::Outcome::Made);
        // Made a second time from the same arguments, so a draw that depended on anything but the
        // seed would show.
        QCOMPARE(makeExercise(text, options, tools).task, made.task);
        QVERIFY(checkTaskBytes(made.task, tools).good());
        // Without a pair the loop below would check nothing and still pass.
        QVERIFY(!made.pairs.empty());
        QVERIFY(made.task.endsWith(utf8 ? "\n" : "\r\n"));
        for (const MadePair &pair : made.pairs) {
            const QString what = QStringLiteral("«%1» → «%2»").arg(pair.correct, pair.faulty);
            // As code points, so that sizes and indexes count characters.
            const QList<uint> c = pair.correct.toUcs4();
            const QList<uint> f = pair.faulty.toUcs4();
            const qsizetype n = qsizetype(pair.faults.size());
            QVERIFY2(n >= fewest && n <= most, qPrintable(what));
            QVERIFY2(pair.faulty != pair.correct, qPrintable(what));
            for (const QString *line : {&pair.correct, &pair.faulty}) {
                // The faulty line can be the wider one: an added letter costs 7 pixels, and Щ in
                // place of another letter costs 5 more.
                QVERIFY2(tools.width(*line) <= Room, qPrintable(what));
                QVERIFY2(!line->startsWith(u' ') && !line->endsWith(u' ') &&
                             !line->contains(QStringLiteral("  ")) && !line->contains(u'\t') &&
                             !line->contains(QChar(0xA0)),
                         qPrintable(what));
                for (const char32_t ch : line->toUcs4())
                    QVERIFY2(tools.typable->contains(ch), qPrintable(what));
            }
            // A Cyrillic word stays Cyrillic, and a Latin one Latin.
            for (qsizetype i = 1; i < f.size(); ++i)
                if ((Cyrillic(f[i]) || Latin(f[i])) && (Cyrillic(f[i - 1]) || Latin(f[i - 1])))
                    QVERIFY2(Cyrillic(f[i]) == Cyrillic(f[i - 1]), qPrintable(what));
            switch (kind) {
            case ExerciseKind::Superfluous:
                // An added character is undone by deleting, so the faulty line comes first here
                // and second in the next case.
                QVERIFY2(DeletesTo(f, c, n), qPrintable(what));
                break;
            case ExerciseKind::Missing:
                QVERIFY2(DeletesTo(c, f, n), qPrintable(what));
                break;
            case ExerciseKind::Wrong: {
                // Equal lengths first, since the loop below indexes both lines by the same i.
                QCOMPARE(f.size(), c.size());
                qsizetype differ = 0;
                for (qsizetype i = 0; i < c.size(); ++i)
                    differ += c[i] != f[i];
                QVERIFY2(differ == n, qPrintable(what));
                break;
            }
            case ExerciseKind::Mixed:
                // Only an upper bound, as faults can partly cancel out: one н of «нн» left out and
                // another added after the one kept would give the same line again. The lower bound
                // rules that out.
                QVERIFY2(Distance(c, f) >= 1 && Distance(c, f) <= n, qPrintable(what));
                break;
            }
            // Never two faults side by side: an untouched character of the faulty line between
            // any two (a missing character takes none of its own).
            for (qsizetype i = 1; i < n; ++i) {
                // Expects the faults from left to right, with `at` counted in the faulty line.
                // After a replaced character at 3 the next fault may stand at 5 or later, after a
                // missing one at 4.
                const MadeFault &before = pair.faults[std::size_t(i - 1)];
                const qsizetype taken = before.type == MadeFault::Type::Missing ? 0 : 1;
                QVERIFY2(pair.faults[std::size_t(i)].at >= before.at + taken + 1, qPrintable(what));
            }
        }
    }
}

// Pins the wrapping too. «з» would fit after «Дніпрі» (41 characters, 287 pixels), but two added
// letters would make 301, and the expected text has it on the next line.
void TestTaskMake::golden() {
    const MadeExercise made =
        makeExercise(Ukrainian, {ExerciseKind::Mixed, 2, 2, 2026, true}, Tools());
    QCOMPARE(made.outcome, MadeExercise::Outcome::Made);
    // Correct and faulty lines alternate. In the first pair «Восени» has its first letter replaced
    // and «золотому» gains a д: two faults, as asked.
    QCOMPARE(QString::fromUtf8(made.task),
             QStringLiteral("Восени ліс у золотому вбранні, а під\n"
                            "Чосени ліс у здолотому вбранні, а під\n"
                            "ногами шелестить листя. Пʼять учнів\n"
                            "ногнамп шелестить листя. Пʼять учнів\n"
                            "пишуть диктант, і кожен старається\n"
                            "пишуть диктант, і кожен стааїться\n"
                            "писати без помилок.\n"
                            "псати без помилк.\n"
                            "Київ — столиця України, місто на Дніпрі\n"
                            "Київ — столирця України, місто на Днеіпрі\n"
                            "з давньою історією.\n"
                            "з давнтоюб історією.\n"));
}

void TestTaskMake::mendedSpaces() {
    const MadeExercise made =
        makeExercise(Mended, {ExerciseKind::Missing, 1, 1, 5, false}, Tools());
    QCOMPARE(made.outcome, MadeExercise::Outcome::Made);
    using W = MendedSpace::What;
    // Each entry is what was mended, the line and the character, both from 1 and counted in the
    // text as given. Of the two spaces at 7 and 8 the first stays, so only 8 is listed.
    QCOMPARE(made.mended, (std::vector<MendedSpace>{{W::Leading, 1, 1},
                                                    {W::Leading, 1, 2},
                                                    {W::Doubled, 1, 8},
                                                    {W::Tab, 1, 16},
                                                    {W::Trailing, 1, 45},
                                                    {W::Trailing, 1, 46}}));
}

void TestTaskMake::failures() {
    const CheckTools tools = Tools();
    using O = MadeExercise::Outcome;
    QCOMPARE(makeExercise("\n \n", {}, tools).outcome, O::NoText);
    // Thirty Щ take 360 pixels. At 7 each they would take 210 and fit, so the word must be
    // measured with the width function.
    const MadeExercise wide =
        makeExercise("Слово " + QByteArray("Щ").repeated(30) + " далі\n", {}, tools);
    QCOMPARE(wide.outcome, O::WordTooWide);
    QCOMPARE(wide.line, 1);
    QCOMPARE(wide.word, QString(30, QChar(u'Щ')));
    // Leaving out the only letter would leave an empty line.
    QCOMPARE(makeExercise("і\n", {ExerciseKind::Missing, 1, 1, 0, false}, tools).outcome,
             O::NoRoom);
    // Windows-1251 has no place for the emoji.
    QCOMPARE(makeExercise("Ok 😀 so\n", {}, tools).outcome, O::Unconvertible);
}

// No GUI application is needed, since widths come from the function in Tools() and not from a
// font.
QTEST_GUILESS_MAIN(TestTaskMake)
#include "test_taskmake.moc"
