// The answer key's fewest counted keys, held to the trainer: a generated exercise corrected in
// the real window with that many counted keys (free keys — arrows, Delete — for the rest), each
// pair accepted at its Enter with no penalty, and the score shows the sum (and the 1 the score
// clock always adds).
#include "Alignment.h"
#include "TaskMake.h"
#include "WindowFixture.h"

Q_DECLARE_METATYPE(ExerciseKind)

namespace {

// Turns the edited line into the correct one: kept characters are passed with the arrow, the
// others deleted, the missing ones typed.
void Correct(WindowFixture &w, const QString &correct, const QString &faulty) {
    const std::u32string c = codePoints(correct);
    const std::u32string f = codePoints(faulty);
    const std::vector<bool> kept = keptFrom(f, c);
    w.key(Qt::Key_Home);
    std::size_t i = 0;
    for (std::size_t j = 0; j < c.size(); ++j) {
        if (!kept[j]) {
            w.type(QString::fromUcs4(&c[j], 1));
            continue;
        }
        while (f[i] != c[j]) {
            w.key(Qt::Key_Delete);
            ++i;
        }
        w.key(Qt::Key_Right);
        ++i;
    }
    w.key(Qt::Key_End);
    for (; i < f.size(); ++i)
        w.key(Qt::Key_Delete);
}

} // namespace

class TestAnswerKey : public QObject {
    Q_OBJECT
private slots:
    void fewestKeys_data();
    void fewestKeys();
};

void TestAnswerKey::fewestKeys_data() {
    QTest::addColumn<ExerciseKind>("kind");
    QTest::addColumn<quint64>("seed");
    QTest::newRow("superfluous") << ExerciseKind::Superfluous << quint64(3);
    QTest::newRow("missing") << ExerciseKind::Missing << quint64(4);
    QTest::newRow("wrong") << ExerciseKind::Wrong << quint64(5);
    QTest::newRow("mixed") << ExerciseKind::Mixed << quint64(6);
}

void TestAnswerKey::fewestKeys() {
    QFETCH(ExerciseKind, kind);
    QFETCH(quint64, seed);
    const QByteArray text = "Восени ліс у золотому вбранні, а під ногами шелестить листя.\n"
                            "Пʼять учнів пишуть диктант без помилок.\n";
    const MadeExercise made = makeExercise(text, {kind, 2, 3, seed, false}, CheckTools{});
    QCOMPARE(made.outcome, MadeExercise::Outcome::Made);
    WindowFixture w;
    w.dir.write(QStringLiteral("correct%1.txt").arg(int(kind)), made.task);
    w.start(int(kind));
    w.state().CurRes.Score = 100000; // no name is asked at the end
    qint64 keys = 0;
    for (const MadePair &pair : made.pairs) {
        QCOMPARE(w.edit2()->text(), pair.faulty);
        Correct(w, pair.correct, pair.faulty);
        QCOMPARE(w.edit2()->text(), pair.correct);
        w.key(Qt::Key_Return);
        keys += pair.fewestKeys;
        QCOMPARE(qint64(w.state().KeyCount), keys);
    }
    QVERIFY(!w.state().Running);
    QCOMPARE(keys, made.fewestKeys);
    // No second passed on the fake clock: the score is the keys and the one the clock adds.
    w.form->Timer2Timer();
    QCOMPARE(w.shown("StaticText2"), QString::number(made.fewestKeys + 1));
}

QTEST_MAIN(TestAnswerKey)
#include "test_answerkey.moc"
