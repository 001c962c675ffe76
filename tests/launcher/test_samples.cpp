// The samples in the user's own folder: which are copied, which follow a changed sample, which
// are the user's and kept, and what the manifest records of each; and with things other than files
// at the names the launcher reads and writes there: nothing makes it wait, nothing is written
// through a link, and the message says which file to remove.
#include "Failure.h"
#include "Fakes.h"
#include "Forked.h"
#include "Samples.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using launcher::Failure;
using launcher::ManifestName;
using launcher::updateSamples;

namespace {

// Old and New are both 10 bytes long, so a comparison of sizes could not tell them apart. Their
// sums below are written out by hand and must be replaced whenever these bytes change.
const QByteArray Old = "Old\r\nOdl\r\n";
const QByteArray New = "New\r\nNwe\r\n";
const QByteArray Mine = "Mine\r\nMien\r\n";
// sha256sum of each sample.
const QByteArray OldSum = "133b5e32248a0185c435683de211e579e802a2631390cbfe5fd6826567da68aa";
const QByteArray NewSum = "17a427ac4c4a4cf51ace4e09eb25196320f0a094015a0d36460aec299a367242";

// The layout is that of sha256sum: the sum, two spaces, the name and a line feed.
QByteArray line(const QByteArray &sum) {
    return sum + "  correct1.txt\n";
}

// The file's bytes, or a null array when it cannot be read.
QByteArray contents(const QString &path) {
    // QCOMPARE takes a null array and an empty one as equal, so this alone cannot show whether a
    // file is missing; rules() also lists the folder for that.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder must exist already, as opening the file does not create it.
void write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// rules() takes one exercise through the states a copy and its record can be in, failure() checks
// the text of a Failure, and plantedFiles() puts things other than plain files at the names used.
// Each test works in a temporary folder of its own.
class TestSamples : public QObject {
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void failure();
    void plantedFiles_data();
    void plantedFiles();
};

// Null and empty arrays mean different things in these columns: a null one stands for a file that
// is not there, while QByteArray("") is a file of no bytes. rules() decides by isNull() what to
// create and what to expect.
void TestSamples::rules_data() {
    QTest::addColumn<QString>("kind");        // what the user's correct1.txt is
    QTest::addColumn<QByteArray>("copy");     // its bytes, or those of the file it links to
    QTest::addColumn<QByteArray>("manifest"); // null: no manifest yet
    QTest::addColumn<QByteArray>("sample");   // null: no such sample installed
    QTest::addColumn<QByteArray>("after");    // correct1.txt's bytes (or its target's) then
    QTest::addColumn<QByteArray>("recorded"); // the manifest then; null: none

    const QByteArray none;
    QTest::newRow("first start: copied") << "none" << none << none << New << New << line(NewSum);
    // The copy's sum equals the recorded one, so the user has not touched it: it is replaced and
    // the record moves on to the new sum.
    QTest::newRow("a copy the user has not changed follows the sample")
        << "file" << Old << line(OldSum) << New << New << line(NewSum);
    QTest::newRow("a copy the user has not changed, the sample the same")
        << "file" << Old << line(OldSum) << Old << Old << line(OldSum);
    // Mine does not give the recorded sum, which marks the copy as changed. The old record stays,
    // so the copy still differs from it at the next start.
    QTest::newRow("a copy the user changed is kept")
        << "file" << Mine << line(OldSum) << New << Mine << line(OldSum);
    // The copy equals the sample but not its record. The record must stay at the old sum: with the
    // new one, the copy would count as unchanged and follow the next sample.
    QTest::newRow("the user made it the new sample: still the user's")
        << "file" << New << line(OldSum) << New << New << line(OldSum);
    QTest::newRow("removed by the user: copied again")
        << "none" << none << line(OldSum) << New << New << line(NewSum);
    // A file of no bytes is not a missing one: its sum differs from the record, so it is kept and
    // not copied again.
    QTest::newRow("empty now, recorded with bytes: the user's")
        << "file" << QByteArray("") << line(OldSum) << New << QByteArray("") << line(OldSum);
    QTest::newRow("copied before the manifest, still the sample: recorded")
        << "file" << New << none << New << New << line(NewSum);
    // With no record to compare with, a copy that differs from the sample cannot be told from the
    // user's own work, so it is kept and no manifest is written.
    QTest::newRow("copied before the manifest, not the sample: the user's")
        << "file" << Old << none << New << Old << none;
    // The star before the name is sha256sum's mark for binary mode. The record is recognised all
    // the same and then written back in small letters with two spaces.
    QTest::newRow("recorded as sha256sum -b writes it, in capitals")
        << "file" << Old << (OldSum.toUpper() + " *correct1.txt\n") << New << New << line(NewSum);
    // The last line names the right file but its sum is too short. It stands after the good record
    // and must not replace it, or the copy would seem changed.
    QTest::newRow("lines of the manifest that are no record are dropped")
        << "file" << Old << ("# notes\n" + line(OldSum) + "deadbeef  correct1.txt\n") << New << New
        << line(NewSum);
    // The bytes behind the link match the record, so a launcher that followed it would overwrite
    // the target with the new sample. The target must still hold Old.
    QTest::newRow("a link to the recorded bytes is the user's, never followed")
        << "link" << Old << line(OldSum) << New << Old << line(OldSum);
    QTest::newRow("a link to nothing is the user's")
        << "link" << none << none << New << none << none;
    QTest::newRow("a folder in its place is the user's")
        << "folder" << none << line(OldSum) << New << none << line(OldSum);
    // Without a sample there is nothing to compare or copy, and the record is kept too, not
    // dropped.
    QTest::newRow("no sample installed: the copy stays as it is")
        << "file" << Old << line(OldSum) << none << Old << line(OldSum);
    QTest::newRow("no sample and no copy: nothing written")
        << "none" << none << none << none << none << none;
}

void TestSamples::rules() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, copy);
    QFETCH(QByteArray, manifest);
    QFETCH(QByteArray, sample);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, recorded);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString samples = dir.filePath(QStringLiteral("samples"));
    const QString folder = dir.filePath(QStringLiteral("data"));
    const QString target = dir.filePath(QStringLiteral("elsewhere.txt"));
    const QString copyPath = folder + QStringLiteral("/correct1.txt");
    QVERIFY(QDir().mkpath(samples) && QDir().mkpath(folder));
    if (!sample.isNull())
        write(samples + QStringLiteral("/correct1.txt"), sample);
    if (!manifest.isNull())
        write(folder + u'/' + ManifestName, manifest);
    if (kind == u"file") {
        write(copyPath, copy);
    } else if (kind == u"link") {
        // With null bytes the target is not written, which leaves the link pointing at nothing.
        if (!copy.isNull())
            write(target, copy);
        QVERIFY(QFile::link(target, copyPath));
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(copyPath));
    }

    // A folder as the launcher leaves it has nothing to tell.
    QCOMPARE(updateSamples(samples, folder), QStringList());

    const QFileInfo info(copyPath);
    // The link itself is checked first, as replacing it with a plain file could leave the target's
    // bytes unchanged and pass the last comparison.
    if (kind == u"link") {
        QVERIFY(info.isSymLink());
        QCOMPARE(info.symLinkTarget(), target);
        QCOMPARE(contents(target), after);
    } else if (kind == u"folder") {
        QVERIFY(info.isDir());
    } else {
        QCOMPARE(contents(copyPath), after);
    }
    QCOMPARE(contents(folder + u'/' + ManifestName), recorded);
    // Only the kinds offered: the other names stay free for the user.
    QStringList expected{QStringLiteral("correct1.txt")};
    // The exercise should be absent only when there was no copy and none was made. A link or a
    // folder at its name is still listed.
    if (kind == u"none" && after.isNull())
        expected.clear();
    // The manifest is expected only when a record is, which tells a missing manifest from an empty
    // one. Its name begins with a dot and so sorts before the exercise.
    if (!recorded.isNull())
        expected.prepend(ManifestName);
    // Hidden brings in the manifest and System brings in links to nothing, which would otherwise
    // be left out. Any extra file left in the folder fails the comparison too.
    QCOMPARE(QDir(folder).entryList(
                 QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name),
             expected);
}

// A copy that cannot be written is a failure that names the file: the launcher shows it.
void TestSamples::failure() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString samples = dir.filePath(QStringLiteral("samples"));
    QVERIFY(QDir().mkpath(samples));
    write(samples + QStringLiteral("/correct1.txt"), New);
    // This folder is never created, so writing the copy into it must fail.
    const QString folder = dir.filePath(QStringLiteral("gone"));
    try {
        updateSamples(samples, folder);
        // Without this line the test would pass when nothing is thrown.
        QFAIL("no failure");
    } catch (const Failure &failure) {
        QCOMPARE(failure.text(), QStringLiteral("Не вдалося записати вправу correct1.txt у «%1/"
                                                "correct1.txt»: немає такого файлу або каталогу.")
                                     .arg(folder));
    }
}

void TestSamples::plantedFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("plant");
    // What the launcher says, %1 standing for the folder; empty: nothing.
    QTest::addColumn<QString>("note");
    // The samples copied into the folder.
    QTest::addColumn<QStringList>("copied");
    // The text is filled in two steps. The rows pass "%1" for %1 itself, along with the reason and
    // the command, and arg() with three values replaces them in one pass, so both %1 remain for
    // the real folder in plantedFiles().
    const QString manifest = QStringLiteral(
        "Список скопійованих зразків вправ «%1/data/.samples.sha256» — %2, тож його не прочитано "
        "й не змінено, а змінені зразки не оновлено. Вилучіть його командою «%3 "
        "%1/data/.samples.sha256»: наступний запуск створить новий.");
    // A manifest that cannot be used does not stop the copying: the rows that plant one still
    // expect all four exercises.
    const QStringList all{QStringLiteral("correct1.txt"), QStringLiteral("correct2.txt"),
                          QStringLiteral("correct3.txt"), QStringLiteral("correct4.txt")};
    const QString link = QStringLiteral("символічне посилання");
    QTest::newRow("manifest: FIFO")
        << ".samples.sha256"
        << "fifo" << manifest.arg("%1", "іменований канал (FIFO), а не звичайний файл", "rm")
        << all;
    QTest::newRow("manifest: link to a file of the user's")
        << ".samples.sha256"
        << "link" << manifest.arg("%1", link, "rm") << all;
    // /dev/zero never ends, so reading it to the end would never finish.
    QTest::newRow("manifest: link to /dev/zero") << ".samples.sha256"
                                                 << "zero" << manifest.arg("%1", link, "rm") << all;
    QTest::newRow("manifest: dangling link") << ".samples.sha256"
                                             << "dangling" << manifest.arg("%1", link, "rm") << all;
    // The command differs for a folder, because plain rm does not remove one.
    QTest::newRow("manifest: folder")
        << ".samples.sha256"
        << "folder" << manifest.arg("%1", "тека, а не звичайний файл", "rm -r") << all;
    QTest::newRow("manifest: 1 MB")
        << ".samples.sha256"
        << "huge" << manifest.arg("%1", "не прочитано (файл завеликий)", "rm") << all;
    // When correct1.txt is the name taken, the other three are copied as usual and nothing is
    // said, since what stands there counts as the user's.
    const QStringList others = all.mid(1);
    QTest::newRow("task: FIFO") << "correct1.txt"
                                << "fifo" << QString() << others;
    QTest::newRow("task: link to a file of the user's") << "correct1.txt"
                                                        << "link" << QString() << others;
    QTest::newRow("task: link to /dev/zero") << "correct1.txt"
                                             << "zero" << QString() << others;
    QTest::newRow("task: folder") << "correct1.txt"
                                  << "folder" << QString() << others;
}

void TestSamples::plantedFiles() {
    QFETCH(QString, name);
    QFETCH(QString, plant);
    QFETCH(QString, note);
    QFETCH(QStringList, copied);
    TempWorkDir dir;
    // These paths are relative, while updateSamples() gets dir.path() in front of the same names,
    // so the current folder must be the temporary one.
    QVERIFY(QDir().mkpath(QStringLiteral("samples")) && QDir().mkpath(QStringLiteral("data")));
    // Each sample carries its own number, so a copy made under the wrong name shows up in the
    // comparison.
    for (int kind = 1; kind <= 4; ++kind)
        dir.write(QStringLiteral("samples/correct%1.txt").arg(kind),
                  QByteArrayLiteral("Sample ") + QByteArray::number(kind) + "\r\nSampel\r\n");
    dir.write(QStringLiteral("notes.txt"), "my notes\r\n");
    const QString at = QStringLiteral("data/") + name;
    const QByteArray path = QFile::encodeName(at);
    // Opening a FIFO to read waits until someone opens it to write, and here nobody does.
    if (plant == u"fifo")
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else if (plant == u"link")
        QVERIFY(QFile::link(dir.path() + QStringLiteral("/notes.txt"), at));
    else if (plant == u"zero")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), at));
    else if (plant == u"dangling")
        QVERIFY(QFile::link(QStringLiteral("gone"), at));
    else if (plant == u"folder")
        QVERIFY(QDir().mkdir(at));
    else
        dir.write(at, QByteArray(1 << 20, '0'));
    const QFileInfo before(at);

    const QString folder = dir.path() + QStringLiteral("/data");
    // The call goes through OutputOfForked() with a limit, so that one which waits on a FIFO or
    // reads without end fails its row and does not hold up the whole run. The notes are joined
    // into one string for the way back.
    const std::optional<std::string> got = OutputOfForked(
        [&] {
            return updateSamples(dir.path() + QStringLiteral("/samples"), folder)
                .join(u'\n')
                .toStdString();
        },
        20000);
    // An empty optional must be caught here, before *got is read below.
    QVERIFY2(got, "the launcher hung or failed");
    // The whole text is compared, so a note too many fails as well. Rows without a note skip
    // arg(), as they have no %1 to fill.
    QCOMPARE(QString::fromStdString(*got), note.isEmpty() ? note : note.arg(dir.path()));

    for (const QString &sample : copied)
        QCOMPARE(dir.read(QStringLiteral("data/") + sample),
                 dir.read(QStringLiteral("samples/") + sample));
    // What stood at the name stands there still, and the file a link led to is as it was.
    const QFileInfo after(at);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.size(), before.size());
    QCOMPARE(dir.read(QStringLiteral("notes.txt")), QByteArray("my notes\r\n"));
    // The dangling link leads to "gone" beside it, that is data/gone; the file would appear if
    // something were written through the link.
    QVERIFY(!QFile::exists(QStringLiteral("data/gone")));

    // Once it is removed, the next start records its copies again.
    if (plant == u"folder")
        QVERIFY(QDir(at).removeRecursively());
    else
        QVERIFY(QFile::remove(at));
    // After a planted manifest is gone, the copies equal their samples and are recorded as they
    // are; after a planted exercise is gone, it is copied first. Either way correct1.txt ends up
    // in the manifest.
    const std::optional<std::string> next = OutputOfForked(
        [&] {
            return updateSamples(dir.path() + QStringLiteral("/samples"), folder)
                .join(u'\n')
                .toStdString();
        },
        20000);
    QVERIFY(next);
    // With the obstacle removed there is nothing left to tell, so the advice in the note is shown
    // to work.
    QCOMPARE(QString::fromStdString(*next), QString());
    QVERIFY(dir.read(QStringLiteral("data/.samples.sha256")).contains("  correct1.txt\n"));
}

QTEST_GUILESS_MAIN(TestSamples)
#include "test_samples.moc"
