// Saving into a folder that other trainers save into: a class folder. The saves wait for each
// other under the file's lock, so no entry that ranks is lost and the file is always one whole
// table, and every run's row reaches the class journal whole; a lock left by a dead trainer is
// broken, and a killed save's temporary file goes.
#include "Fakes.h"
#include "FileFaults.h"
#include "Files.h"
#include "Forked.h"
#include "Journal.h"
#include "LockHolder.h"
#include "ReShow.h"
#include "SharedFile.h"
#include "TextFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <utime.h>

namespace {

// A save or a journal row that gave up waiting for its classmates' lock, as it may on a loaded
// machine: told to the pupil, nothing written, the next save as good as ever.
bool WaitedTooLong(const QString &why) {
    return why.contains(QStringLiteral("тримає інший тренажер"));
}

// Scores that differ from each other and from the old entries (multiples of 100).
std::vector<int> DistinctScores(QRandomGenerator &random, int count) {
    std::vector<int> scores;
    while (scores.size() < size_t(count)) {
        const int score = 1 + int(random.bounded(1200u));
        if (score % 100 != 0 && std::find(scores.begin(), scores.end(), score) == scores.end())
            scores.push_back(score);
    }
    return scores;
}

// What the children wrote on a pipe, once they all closed it; the pipe is closed after.
QByteArray ReadToEnd(int fd) {
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

// A table of ten entries "<prefix><i>" with the given scores.
TResults tableOf(const QString &prefix, const std::array<int, 10> &scores) {
    TResults table;
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = {prefix + QString::number(i + 1), scores[i]};
    return table;
}

QByteArray fileOf(const TResults &table) {
    return ResultsFile(RowsOf(table));
}

// One whole table as the trainer writes it: 20 lines, names and scores in ascending order.
bool isWholeTable(const QByteArray &bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() != 21 || !lines.back().isEmpty())
        return false;
    qint64 last = std::numeric_limits<qint64>::min();
    for (int i = 0; i < 20; ++i) {
        if (!lines[i].endsWith('\r'))
            return false;
        if (i % 2 == 1) {
            bool ok = false;
            const qint64 score = lines[i].chopped(1).toLongLong(&ok);
            if (!ok || score < last)
                return false;
            last = score;
        }
    }
    return true;
}

void setModified(const QString &name, std::time_t when) {
    const utimbuf times{when, when};
    QVERIFY(::utime(QFile::encodeName(name).constData(), &times) == 0);
}

// Counts the pauses of the process's lock waits while it lives. A lock is asked again after a
// pause only while another holds it: a save that never pauses has waited for no one, however
// slow the machine.
class CountedPauses {
public:
    CountedPauses() {
        SharedFileLock::setPause([this](int ms) {
            ++count_;
            QThread::msleep(ulong(ms));
            return true;
        });
    }
    ~CountedPauses() { SharedFileLock::setPause({}); }
    CountedPauses(const CountedPauses &) = delete;
    CountedPauses &operator=(const CountedPauses &) = delete;
    int count() const { return count_; }

private:
    int count_ = 0;
};

} // namespace

class TestSharedSave : public QObject {
    Q_OBJECT
private slots:
    void eightTrainersAtOnce();
    void pushedOutWritesNothing();
    void lockFileMadeByManyAtOnce();
    void lockOfAKilledTrainerIsBroken();
    void lockFileOfAnEarlierTrainer_data();
    void lockFileOfAnEarlierTrainer();
    void liveLockMakesTheSaveWait();
    void lockHeldTooLongIsAnError();
    void strayTemporaryFilesGo();
    void neverThroughALink_data();
    void neverThroughALink();
    void plantedFiles_data();
    void plantedFiles();
    void twoPupilsKilledAtRandom();
};

void TestSharedSave::eightTrainersAtOnce() {
    TempWorkDir dir;
    constexpr int Rounds = 60;
    constexpr int Trainers = 8;
    const TResults start =
        tableOf(QStringLiteral("old "), {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000});
    QRandomGenerator random(14);
    int expected = 0;
    int found = 0;
    int reads = 0;
    int rows = 0;
    int waitedTooLong = 0;
    for (int round = 0; round < Rounds; ++round) {
        dir.write(QStringLiteral("res1.dat"), fileOf(start));
        // Eight scores that differ from each other and from the old entries.
        const std::vector<int> scores = DistinctScores(random, Trainers);

        // Each trainer says on the pipe how it ended: "t s j", s and j 1 where the save or the
        // journal's row waited past its patience (a loaded machine), and nothing where it failed
        // otherwise.
        int outcomes[2];
        QVERIFY(::pipe(outcomes) == 0);
        StartingGate gate;
        std::vector<std::unique_ptr<Forked>> trainers;
        for (int t = 0; t < Trainers; ++t) {
            const TElemRes entry{QStringLiteral("r%1 t%2").arg(round).arg(t), scores[size_t(t)]};
            trainers.push_back(std::make_unique<Forked>([&gate, &outcomes, entry, t] {
                ::close(outcomes[0]);
                // As a trainer does: the table is loaded when the exercise is chosen, and the
                // run ends when it ends.
                TResults table;
                LoadResults(table, QStringLiteral("1"));
                gate.wait();
                bool saveWaited = false;
                try {
                    AddResult(table, entry, QStringLiteral("1"));
                } catch (const IoError &e) {
                    if (!WaitedTooLong(QString::fromStdString(e.what())))
                        throw;
                    saveWaited = true;
                }
                // And the run's row, as at the end of every run.
                JournalRow row;
                row.moment = QDateTime::currentDateTime();
                row.login = QStringLiteral("pupil");
                row.typedName = entry.Name;
                row.exercise = 1;
                row.score = entry.Score;
                const QString why = AppendJournal(row);
                if (!why.isEmpty() && !WaitedTooLong(why))
                    std::abort();
                const QByteArray line = QByteArray::number(t) + (saveWaited ? " 1" : " 0") +
                                        (why.isEmpty() ? " 0\n" : " 1\n");
                [[maybe_unused]] const ssize_t n =
                    ::write(outcomes[1], line.constData(), size_t(line.size()));
            }));
            QVERIFY(trainers.back()->started());
        }
        ::close(outcomes[1]);
        gate.open();
        // While they save, whoever reads the file reads one whole table.
        bool running = true;
        while (running) {
            running = false;
            for (const auto &t : trainers)
                running = running || ::waitpid(t->pid(), nullptr, WNOHANG) == 0;
            QVERIFY(isWholeTable(dir.read(QStringLiteral("res1.dat"))));
            ++reads;
            QThread::usleep(500);
        }
        for (const auto &t : trainers)
            t->wait();
        const QByteArray said = ReadToEnd(outcomes[0]);
        const QList<QByteArray> lines = said.trimmed().split('\n');
        QCOMPARE(lines.size(), Trainers);
        std::vector<bool> saveWaited(Trainers, false);
        for (const QByteArray &line : lines) {
            const QList<QByteArray> words = line.split(' ');
            QCOMPARE(words.size(), 3);
            saveWaited[size_t(words[0].toInt())] = words[1] == "1";
            waitedTooLong += (words[1] == "1") + (words[2] == "1");
            rows += words[2] == "0";
        }

        // The merged top ten: the old entries and those of the eight saved, by score.
        std::vector<TElemRes> all(start.begin(), start.end());
        for (int t = 0; t < Trainers; ++t)
            if (!saveWaited[size_t(t)])
                all.push_back({QStringLiteral("r%1 t%2").arg(round).arg(t), scores[size_t(t)]});
        std::sort(all.begin(), all.end(),
                  [](const TElemRes &a, const TElemRes &b) { return a.Score < b.Score; });
        all.resize(10);
        TResults saved;
        LoadResults(saved, QStringLiteral("1"));
        for (const TElemRes &e : all) {
            if (!e.Name.startsWith(u'r'))
                continue;
            ++expected;
            found += std::find(saved.begin(), saved.end(), e) != saved.end();
        }
        QVERIFY(isWholeTable(dir.read(QStringLiteral("res1.dat"))));
    }
    if (waitedTooLong > 0)
        qInfo("%d saves or rows waited past their patience on this loaded machine, each told so",
              waitedTooLong);
    qInfo("%d rounds of %d trainers: %d entries rank in the merged top ten, %d are in the file; "
          "%d reads while saving, each one whole table",
          Rounds, Trainers, expected, found, reads);
    QCOMPARE(found, expected);

    // One row for each run, each whole on its own line: the header, then 17 fields and CR LF.
    const QByteArray journal = dir.read(QStringLiteral("journal.csv"));
    QVERIFY(journal.endsWith("\r\n"));
    QList<QByteArray> lines = journal.chopped(2).split('\n');
    QCOMPARE(lines.size(), 1 + rows);
    QVERIFY(lines[0].startsWith("Час,Логін,"));
    QSet<QByteArray> runs;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        QVERIFY2(line.endsWith('\r') || i == lines.size() - 1, line.constData());
        const QList<QByteArray> fields = line.split(',');
        QCOMPARE(fields.size(), 17);
        QCOMPARE(fields[1], QByteArray("pupil"));
        QVERIFY2(fields[3].startsWith('r'), line.constData());
        runs.insert(fields[3]);
    }
    QCOMPARE(runs.size(), rows);
    // The lock files stay, for the next saves to lock.
    QCOMPARE(QDir().entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             (QStringList{QStringLiteral("journal.csv"), QStringLiteral("journal.csv.lock"),
                          QStringLiteral("res1.dat"), QStringLiteral("res1.dat.lock")}));
}

void TestSharedSave::pushedOutWritesNothing() {
    TempWorkDir dir;
    // Loaded when the table still had room; meanwhile ten better entries were saved.
    TResults table;
    LoadResults(table, QStringLiteral("2"));
    const TResults better = tableOf(QStringLiteral("b"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    dir.write(QStringLiteral("res2.dat"), fileOf(better));
    setModified(QStringLiteral("res2.dat"), 1000000000);

    QVERIFY(!AddResult(table, {QStringLiteral("late"), 50}, QStringLiteral("2")));
    QCOMPARE(table, better);
    QCOMPARE(dir.read(QStringLiteral("res2.dat")), fileOf(better));
    QCOMPARE(QFileInfo(QStringLiteral("res2.dat")).lastModified().toSecsSinceEpoch(), 1000000000);
}

void TestSharedSave::lockFileMadeByManyAtOnce() {
    // The first saves of a class find no lock file: one of them makes it while the others look,
    // and each of them then takes the lock in turn, none with an error.
    TempWorkDir dir;
    constexpr int Rounds = 100;
    constexpr int Trainers = 8;
    for (int round = 0; round < Rounds; ++round) {
        QFile::remove(QStringLiteral("res1.dat.lock"));
        StartingGate gate;
        std::vector<std::unique_ptr<Forked>> trainers;
        for (int t = 0; t < Trainers; ++t) {
            trainers.push_back(std::make_unique<Forked>([&gate] {
                gate.wait();
                SharedFileLock lock(QStringLiteral("res1.dat"));
                if (const QString why = lock.take(); !why.isEmpty()) {
                    std::fprintf(stderr, "%s\n", qPrintable(why));
                    ::_exit(2);
                }
            }));
            QVERIFY(trainers.back()->started());
        }
        gate.open();
        for (const auto &t : trainers)
            QCOMPARE(t->wait(), 0);
    }
}

void TestSharedSave::lockOfAKilledTrainerIsBroken() {
    TempWorkDir dir;
    LockHolder holder(QStringLiteral("res1.dat"));
    QVERIFY(holder.holding());
    QCOMPARE(holder.kill(), 128 + SIGKILL);
    QVERIFY(QFile::exists(QStringLiteral("res1.dat.lock")));

    // The kernel let go of the lock with its holder: the save does not wait.
    const CountedPauses pauses;
    TResults table;
    QVERIFY(AddResult(table, {QStringLiteral("Олеся"), 7}, QStringLiteral("1")));
    QCOMPARE(pauses.count(), 0);
    QCOMPARE(table[0], (TElemRes{QStringLiteral("Олеся"), 7}));
}

void TestSharedSave::lockFileOfAnEarlierTrainer_data() {
    QTest::addColumn<int>("age");
    QTest::newRow("old") << 600;
    QTest::newRow("just left") << 0;
}

void TestSharedSave::lockFileOfAnEarlierTrainer() {
    QFETCH(int, age);
    TempWorkDir dir;
    // What a trainer of another machine, or of an earlier version, left in the lock file: its
    // content and its age say nothing, only a holder's kernel lock does.
    dir.write(QStringLiteral("res3.dat.lock"),
              "4242\nlorvin\nanother-machine\n0123456789abcdef0123456789abcdef\n"
              "fedcba98-7654-3210-fedc-ba9876543210\n");
    setModified(QStringLiteral("res3.dat.lock"), std::time(nullptr) - age);
    const CountedPauses pauses;
    TResults table;
    QVERIFY(AddResult(table, {QStringLiteral("Марко"), 12}, QStringLiteral("3")));
    QCOMPARE(table[0], (TElemRes{QStringLiteral("Марко"), 12}));
    QCOMPARE(pauses.count(), 0);
}

void TestSharedSave::liveLockMakesTheSaveWait() {
    TempWorkDir dir;
    dir.write(QStringLiteral("res1.dat"), ResultsFile(TenPlayers(QStringLiteral("n"), 10)));
    // Holds the lock for a second, as a slow save on a share would.
    LockHolder holder(QStringLiteral("res1.dat"), 1000);
    QVERIFY(holder.holding());
    TResults table;
    QVERIFY(AddResult(table, {QStringLiteral("Ніна"), 15}, QStringLiteral("1")));
    // The save ended after the holder let go, so it waited for the lock.
    const std::int64_t savedAt = MonotonicNs();
    const std::int64_t released = holder.releasedAt();
    QVERIFY(released > 0);
    QVERIFY(savedAt > released);
    QCOMPARE(holder.wait(), 0);
    QCOMPARE(table[1], (TElemRes{QStringLiteral("Ніна"), 15}));
    TResults saved;
    LoadResults(saved, QStringLiteral("1"));
    QCOMPARE(saved, table);
}

void TestSharedSave::lockHeldTooLongIsAnError() {
    TempWorkDir dir;
    const QByteArray old = ResultsFile(TenPlayers(QStringLiteral("n"), 10));
    dir.write(QStringLiteral("res4.dat"), old);
    LockHolder holder(QStringLiteral("res4.dat"));
    QVERIFY(holder.holding());
    TResults table;
    LoadResults(table, QStringLiteral("4"));
    QString message;
    const CountedPauses pauses;
    QElapsedTimer waited;
    waited.start();
    try {
        AddResult(table, {QStringLiteral("Ганна"), 5}, QStringLiteral("4"));
    } catch (const IoError &e) {
        message = QString::fromUtf8(e.what());
    }
    const qint64 ms = waited.elapsed();
    // It gives up once its patience is over, not at some later moment; a loaded machine may
    // take a while to wake it then.
    qInfo("gave up after %lld ms and %d pauses", ms, pauses.count());
    QVERIFY2(ms >= SharedFileLock::WaitMs && ms < 2 * SharedFileLock::WaitMs,
             qPrintable(QString::number(ms)));
    QVERIFY(pauses.count() > 0);
    QCOMPARE(message,
             QStringLiteral("Не вдалося записати файл результатів res4.dat: його блокування "
                            "res4.dat.lock довше ніж 5 с тримає інший тренажер, що саме зберігає "
                            "результат, або інша програма. Якщо так буде й далі, нехай учитель "
                            "закриє на комп'ютерах класу програми, що "
                            "відкрили цей файл"));
    QCOMPARE(dir.read(QStringLiteral("res4.dat")), old);
    // The table in memory has the entry, as after any failed save.
    QCOMPARE(table[0], (TElemRes{QStringLiteral("Ганна"), 5}));
}

void TestSharedSave::strayTemporaryFilesGo() {
    TempWorkDir dir;
    dir.write(QStringLiteral("res1.dat"), ResultsFile(TenPlayers(QStringLiteral("n"), 10)));
    const QStringList kept{
        // Written after the lock was taken: not left by a save that was killed before it.
        QStringLiteral("res1.dat.GhIjKl.tmp"),
        // Not the name of a save's temporary file, or not of this kind's.
        QStringLiteral("res1.dat.backup"), QStringLiteral("res1.dat.AbCdEf"),
        QStringLiteral("res1.dat.Ab1dEf.tmp"), QStringLiteral("res2.dat.AbCdEf.tmp"),
        QStringLiteral("res1.dat.AbCdEfG.tmp"), QStringLiteral("notes.txt")};
    const std::time_t past = std::time(nullptr) - 3600;
    for (const QString &name : kept) {
        dir.write(name, "a teacher's\r\n");
        setModified(name, name == kept[0] ? past + 7200 : past);
    }
    dir.write(QStringLiteral("res1.dat.AbCdEf.tmp"), "half a tab");
    setModified(QStringLiteral("res1.dat.AbCdEf.tmp"), past);
    QVERIFY(QFile::link(QStringLiteral("notes.txt"), QStringLiteral("res1.dat.MnOpQr.tmp")));

    // A save that writes nothing removes nothing.
    TResults table;
    QVERIFY(!AddResult(table, {QStringLiteral("slow"), 500}, QStringLiteral("1")));
    QVERIFY(QFile::exists(QStringLiteral("res1.dat.AbCdEf.tmp")));

    QVERIFY(AddResult(table, {QStringLiteral("fast"), 5}, QStringLiteral("1")));
    QVERIFY(!QFile::exists(QStringLiteral("res1.dat.AbCdEf.tmp")));
    for (const QString &name : kept)
        QCOMPARE(dir.read(name), QByteArray("a teacher's\r\n"));
    QVERIFY(QFileInfo(QStringLiteral("res1.dat.MnOpQr.tmp")).isSymLink());
}

void TestSharedSave::neverThroughALink_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("to another file") << QStringLiteral("notes.txt");
    QTest::newRow("dangling") << QStringLiteral("gone.txt");
}

void TestSharedSave::neverThroughALink() {
    QFETCH(QString, target);
    TempWorkDir dir;
    dir.write(QStringLiteral("notes.txt"), "my notes\r\n");
    QVERIFY(QFile::link(target, QStringLiteral("res1.dat")));

    // Shown as a folder without results shows them: the link is not read.
    TResults table;
    LoadResults(table, QStringLiteral("1"));
    QCOMPARE(table[0].Score, 99999);
    QVERIFY_THROWS_EXCEPTION(IoError,
                             AddResult(table, {QStringLiteral("x"), 1}, QStringLiteral("1")));
    QCOMPARE(dir.read(QStringLiteral("notes.txt")), QByteArray("my notes\r\n"));
    QVERIFY(!QFile::exists(QStringLiteral("gone.txt")));
    QCOMPARE(QFileInfo(QStringLiteral("res1.dat")).symLinkTarget(),
             QDir::current().absoluteFilePath(target));
}

namespace {

enum class Plant { Fifo, LinkToZero, Folder, DanglingLink, ReadOnlyOfAnother, Huge };

// What a save in a child process came to: saved, or the message; how long it took, and how
// often it paused for a holder of the lock.
struct SaveOutcome {
    bool saved = false;
    QString message;
    qint64 ms = 0;
    int pauses = 0;
};

// Saves the entry as pupil A of the class group (as the test's own account when not root), in a
// process of its own, as a classmate's trainer does.
SaveOutcome SaveAsPupil(const TElemRes &entry, mode_t mask = 022) {
    const std::optional<std::string> got = OutputOfForked(
        [&] {
            if (::geteuid() == 0)
                BecomePupil(PupilA, mask);
            const CountedPauses pauses;
            QElapsedTimer took;
            took.start();
            QByteArray out;
            try {
                TResults table;
                LoadResults(table, QStringLiteral("1"));
                out = AddResult(table, entry, QStringLiteral("1")) ? "saved" : "pushed out";
            } catch (const IoError &e) {
                out = QByteArray("message ") + e.what();
            }
            return (QByteArray::number(took.elapsed()) + ' ' + QByteArray::number(pauses.count()) +
                    ' ' + out)
                .toStdString();
        },
        30000);
    SaveOutcome outcome;
    if (!got) {
        outcome.message = QStringLiteral("the save did not end within 30 s");
        outcome.ms = 30000;
        return outcome;
    }
    const QByteArray text = QByteArray::fromStdString(*got);
    const qsizetype space = text.indexOf(' ');
    const qsizetype second = text.indexOf(' ', space + 1);
    outcome.ms = text.left(space).toLongLong();
    outcome.pauses = text.mid(space + 1, second - space - 1).toInt();
    const QByteArray rest = text.mid(second + 1);
    outcome.saved = rest == "saved";
    if (rest.startsWith("message "))
        outcome.message = QString::fromUtf8(rest.mid(8));
    return outcome;
}

} // namespace

void TestSharedSave::plantedFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Plant>("plant");
    // What the save says, %1 standing for the folder; empty: it saves.
    QTest::addColumn<QString>("message");
    const QString prefix = QStringLiteral("Не вдалося записати файл результатів res1.dat: ");
    const QString lockIs = prefix + QStringLiteral("файл блокування res1.dat.lock — %2, а не "
                                                   "звичайний файл. Нехай учитель вилучить його "
                                                   "командою «%3 %1/res1.dat.lock» (тренажер "
                                                   "створить новий)");
    const QString link = QStringLiteral("символічне посилання");
    const QString rm = QStringLiteral("rm");
    QTest::newRow("lock: FIFO") << "res1.dat.lock" << Plant::Fifo
                                << lockIs.arg("%1", "іменований канал (FIFO)", rm);
    QTest::newRow("lock: link to /dev/zero")
        << "res1.dat.lock" << Plant::LinkToZero << lockIs.arg("%1", link, rm);
    QTest::newRow("lock: folder") << "res1.dat.lock" << Plant::Folder
                                  << lockIs.arg("%1", "тека", "rm -r");
    QTest::newRow("lock: dangling link")
        << "res1.dat.lock" << Plant::DanglingLink << lockIs.arg("%1", link, rm);
    QTest::newRow("lock: read-only, of another account")
        << "res1.dat.lock" << Plant::ReadOnlyOfAnother
        << prefix + QStringLiteral("у файл блокування res1.dat.lock не можна записувати. Нехай "
                                   "учитель дозволить це групі командою «chmod g+w "
                                   "%1/res1.dat.lock» або вилучить його командою «rm "
                                   "%1/res1.dat.lock»");
    QTest::newRow("lock: huge") << "res1.dat.lock" << Plant::Huge << QString();

    const QString tableIs = prefix + QStringLiteral("на його місці %2, а не звичайний файл. Нехай "
                                                    "учитель вилучить це командою «%3 "
                                                    "%1/res1.dat»");
    const QString tableLink =
        prefix + QStringLiteral("це символічне посилання, а тренажер не записує результати через "
                                "посилання, тож файл, на який воно вказує, не змінено. Нехай "
                                "учитель вилучить посилання командою «rm %1/res1.dat»");
    QTest::newRow("table: FIFO") << "res1.dat" << Plant::Fifo
                                 << tableIs.arg("%1", "іменований канал (FIFO)", rm);
    QTest::newRow("table: link to /dev/zero") << "res1.dat" << Plant::LinkToZero << tableLink;
    QTest::newRow("table: folder")
        << "res1.dat" << Plant::Folder << tableIs.arg("%1", "тека", "rm -r");
    QTest::newRow("table: dangling link") << "res1.dat" << Plant::DanglingLink << tableLink;
    QTest::newRow("table: read-only, of another account")
        << "res1.dat" << Plant::ReadOnlyOfAnother
        << prefix + QStringLiteral("цей користувач не має права записувати в нього (власник — "
                                   "root, група — 4242, права rw-r--r--), тож результати учнів у "
                                   "нього не потрапляють. Нехай учитель дозволить запис групі "
                                   "командою «chmod g+w %1/res1.dat»");
    QTest::newRow("table: huge name") << "res1.dat" << Plant::Huge << QString();
}

void TestSharedSave::plantedFiles() {
    QFETCH(QString, name);
    QFETCH(Plant, plant);
    QFETCH(QString, message);
    const bool root = ::geteuid() == 0;
    if (plant == Plant::ReadOnlyOfAnother && !root)
        QSKIP("another account needs root");
    TempWorkDir dir;
    if (root)
        QVERIFY(MakeClassFolder(dir.path()));
    const QByteArray old =
        fileOf(tableOf(QStringLiteral("n"), {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    dir.write(QStringLiteral("res1.dat"), old);
    QVERIFY(::chmod("res1.dat", 0664) == 0);
    const QByteArray path = QFile::encodeName(name);
    ::unlink(path.constData());
    switch (plant) {
    case Plant::Fifo:
        QVERIFY(::mkfifo(path.constData(), 0666) == 0);
        break;
    case Plant::LinkToZero:
        QVERIFY(::symlink("/dev/zero", path.constData()) == 0);
        break;
    case Plant::Folder:
        QVERIFY(::mkdir(path.constData(), 0777) == 0);
        dir.write(name + QStringLiteral("/inside"), "x");
        break;
    case Plant::DanglingLink:
        QVERIFY(::symlink("gone", path.constData()) == 0);
        break;
    case Plant::ReadOnlyOfAnother:
        dir.write(name, name == QStringLiteral("res1.dat") ? old : QByteArray());
        QVERIFY(::chmod(path.constData(), 0644) == 0);
        break;
    case Plant::Huge:
        // A name of 20 MB, or a lock file of as much.
        dir.write(name, QByteArray(20 << 20, 'N') + "\r\n5\r\n");
        QVERIFY(::chmod(path.constData(), 0666) == 0);
        break;
    }

    const SaveOutcome first = SaveAsPupil({QStringLiteral("Юля"), 7});
    // Nothing planted passes for a holder of the lock: the save never waited.
    qInfo("%lld ms to the outcome", first.ms);
    QVERIFY2(first.pauses == 0,
             qPrintable(QStringLiteral("%1 pauses in %2 ms").arg(first.pauses).arg(first.ms)));
    if (message.isEmpty()) {
        QVERIFY2(first.saved, qPrintable(first.message));
        TResults saved;
        LoadResults(saved, QStringLiteral("1"));
        QCOMPARE(saved[0], (TElemRes{QStringLiteral("Юля"), 7}));
        if (name == QStringLiteral("res1.dat"))
            QCOMPARE(saved[1], (TElemRes{QString(MaxNameLength, u'N'), 99999}));
    } else {
        QCOMPARE(first.message, message.arg(dir.path()));
        // The entry is reported lost, and nothing else changed.
        if (name != QStringLiteral("res1.dat"))
            QCOMPARE(dir.read(QStringLiteral("res1.dat")), old);
        QVERIFY(QFileInfo(name).isSymLink() || QFileInfo::exists(name));
    }

    // The teacher removes what stood there: the next save is fine.
    if (plant == Plant::Folder)
        QVERIFY(::unlink("res1.dat.lock/inside") == 0 || ::unlink("res1.dat/inside") == 0);
    QVERIFY(::unlink(path.constData()) == 0 || ::rmdir(path.constData()) == 0);
    const SaveOutcome next = SaveAsPupil({QStringLiteral("Яна"), 8});
    QVERIFY2(next.saved, qPrintable(next.message));
    TResults saved;
    LoadResults(saved, QStringLiteral("1"));
    QVERIFY(std::find(saved.begin(), saved.end(), TElemRes{QStringLiteral("Яна"), 8}) !=
            saved.end());
}

void TestSharedSave::twoPupilsKilledAtRandom() {
    if (::geteuid() != 0)
        QSKIP("two accounts need root");
    TempWorkDir dir;
    QVERIFY(MakeClassFolder(dir.path()));
    constexpr int Rounds = 200;
    constexpr int Savers = 6;
    constexpr int SavesEach = 5;
    const TResults start =
        tableOf(QStringLiteral("old "), {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000});
    QRandomGenerator random(24);
    int expected = 0;
    int found = 0;
    int killed = 0;
    int saves = 0;
    int waited = 0;
    for (int round = 0; round < Rounds; ++round) {
        // The table starts as a pupil with umask 022 left it, of the class group all the same.
        QFile::remove(QStringLiteral("res1.dat"));
        dir.write(QStringLiteral("res1.dat"), fileOf(start));
        QVERIFY(::chown("res1.dat", PupilA, ClassGroup) == 0 && ::chmod("res1.dat", 0664) == 0);
        const std::vector<int> scores = DistinctScores(random, Savers * SavesEach);
        int fds[2];
        QVERIFY(::pipe(fds) == 0);
        StartingGate gate;
        std::vector<std::unique_ptr<Forked>> savers;
        for (int s = 0; s < Savers; ++s) {
            savers.push_back(std::make_unique<Forked>([&, s] {
                ::close(fds[0]);
                // Started by the launcher (umask 007) or by hand (022), on alternate rounds.
                BecomePupil(s % 2 ? PupilB : PupilA, round % 2 ? 022 : 007);
                // A warning of the lock would show here.
                qInstallMessageHandler(
                    [](QtMsgType type, const QMessageLogContext &, const QString &) {
                        if (type != QtDebugMsg && type != QtInfoMsg)
                            ::_exit(3);
                    });
                gate.wait();
                for (int j = 0; j < SavesEach; ++j) {
                    const int score = scores[size_t(s * SavesEach + j)];
                    TResults table;
                    LoadResults(table, QStringLiteral("1"));
                    bool added = false;
                    try {
                        added = AddResult(table, {QStringLiteral("s%1").arg(score), score},
                                          QStringLiteral("1"));
                    } catch (const IoError &e) {
                        if (!WaitedTooLong(QString::fromStdString(e.what())))
                            throw;
                        [[maybe_unused]] const ssize_t n = ::write(fds[1], "waited\n", 7);
                    }
                    if (added) {
                        const QByteArray line = QByteArray::number(score) + '\n';
                        [[maybe_unused]] const ssize_t n =
                            ::write(fds[1], line.constData(), size_t(line.size()));
                    }
                }
            }));
            QVERIFY(savers.back()->started());
        }
        ::close(fds[1]);
        gate.open();
        // Two savers die at random moments, holding the lock or not.
        QThread::usleep(random.bounded(20000u));
        std::vector<int> doomed = {int(random.bounded(Savers)), int(random.bounded(Savers))};
        for (const int d : doomed)
            ::kill(savers[size_t(d)]->pid(), SIGKILL);
        for (int s = 0; s < Savers; ++s) {
            const int status = savers[size_t(s)]->wait();
            const bool wasDoomed = std::find(doomed.begin(), doomed.end(), s) != doomed.end();
            killed += status == 128 + SIGKILL;
            // No save of a pupil left alive failed, nor warned.
            QVERIFY2(status == 0 || (wasDoomed && status == 128 + SIGKILL),
                     qPrintable(QStringLiteral("saver %1 ended with %2").arg(s).arg(status)));
        }
        const QByteArray reported = ReadToEnd(fds[0]);

        const QByteArray bytes = dir.read(QStringLiteral("res1.dat"));
        QVERIFY(isWholeTable(bytes));
        TResults saved;
        LoadResults(saved, QStringLiteral("1"));
        // Every entry reported saved is in the file unless better ones pushed it out.
        std::vector<TElemRes> all(start.begin(), start.end());
        all.insert(all.end(), saved.begin(), saved.end());
        std::vector<TElemRes> sure;
        for (const QByteArray &line : reported.split('\n')) {
            if (line.isEmpty())
                continue;
            if (line == "waited") {
                ++waited;
                continue;
            }
            sure.push_back({QStringLiteral("s") + QString::fromLatin1(line), line.toInt()});
            all.push_back(sure.back());
            ++saves;
        }
        std::sort(all.begin(), all.end(),
                  [](const TElemRes &a, const TElemRes &b) { return a.Score < b.Score; });
        all.erase(std::unique(all.begin(), all.end()), all.end());
        all.resize(10);
        for (const TElemRes &e : sure) {
            if (std::find(all.begin(), all.end(), e) == all.end())
                continue;
            ++expected;
            found += std::find(saved.begin(), saved.end(), e) != saved.end();
        }
    }
    qInfo("%d rounds of %d saves by 2 pupils, umask 007 or 022: %d saves reported, %d savers "
          "killed; %d reported entries rank in the merged top ten, %d are in the file",
          Rounds, Savers * SavesEach, saves, killed, expected, found);
    QCOMPARE(found, expected);
    if (waited > 0)
        qInfo("%d saves waited past their patience on this loaded machine, each told so", waited);
    // Every file the pupils made is the class's to write.
    struct stat lock {};
    QVERIFY(::stat("res1.dat.lock", &lock) == 0);
    QCOMPARE(lock.st_gid, ClassGroup);
    QCOMPARE(lock.st_mode & 0070u, 0060u);
    // A table made anew by a pupil with umask 077 is the class's too.
    QVERIFY(QFile::remove(QStringLiteral("res1.dat")));
    const SaveOutcome last = SaveAsPupil({QStringLiteral("last"), 1}, 077);
    QVERIFY2(last.saved, qPrintable(last.message));
    struct stat table {};
    QVERIFY(::stat("res1.dat", &table) == 0);
    QCOMPARE(table.st_gid, ClassGroup);
    QCOMPARE(table.st_mode & 0777u, 0660u);
}

QTEST_GUILESS_MAIN(TestSharedSave)
#include "test_sharedsave.moc"
