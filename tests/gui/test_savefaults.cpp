// A result that cannot be saved: the folder or the file forbids it, or the disk is full. The old
// table must stay whole, the error must be shown, and the window must go on to the next run.
#include "FileFaults.h"
#include "WindowFixture.h"

#include "name.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Fault { FolderNotWritable, FileReadOnly, FileUnreadable, DiskFull };

QStringList OldRows() {
    return TenPlayers(QStringLiteral("Учень "), 100);
}

} // namespace

class TestSaveFaults : public QObject {
    Q_OBJECT
private slots:
    void init() { UserName.clear(); }
    void faultyDisk_data();
    void faultyDisk();
};

void TestSaveFaults::faultyDisk_data() {
    QTest::addColumn<Fault>("fault");
    QTest::newRow("folder not writable") << Fault::FolderNotWritable;
    QTest::newRow("file read-only") << Fault::FileReadOnly;
    QTest::newRow("file unreadable") << Fault::FileUnreadable;
    QTest::newRow("disk full") << Fault::DiskFull;
}

void TestSaveFaults::faultyDisk() {
    QFETCH(Fault, fault);
    WindowFixture w;
    const QString folder = w.dir.path();
    const QByteArray folderName = QFile::encodeName(folder);
    std::optional<SmallDisk> disk;
    if (fault == Fault::DiskFull) {
        disk.emplace(folder);
        if (!disk->inPrivateNamespace())
            QSKIP("no private mount namespace here; test_reshow writes to failing devices");
        QVERIFY(disk->mounted());
    }

    const QByteArray old = ResultsFile(OldRows());
    w.dir.write(QStringLiteral("res1.dat"), old);
    w.task(1, {QStringLiteral("Весна"), QStringLiteral("Вксна")});
    const QByteArray resName = QFile::encodeName(folder + QStringLiteral("/res1.dat"));
    switch (fault) {
    case Fault::FolderNotWritable:
        QVERIFY(chmod(folderName.constData(), 0555) == 0);
        break;
    case Fault::FileReadOnly:
        QVERIFY(chmod(folderName.constData(), 0777) == 0);
        QVERIFY(chmod(resName.constData(), 0444) == 0);
        break;
    case Fault::FileUnreadable:
        QVERIFY(chmod(folderName.constData(), 0777) == 0);
        QVERIFY(chmod(resName.constData(), 0000) == 0);
        break;
    case Fault::DiskFull:
        QVERIFY(FillUp(folder));
        break;
    }

    w.answerNameDialog(QStringLiteral("Ярина"));
    {
        Unprivileged user;
        w.click("But1st");
        w.fakes.now = {7, 0, 0, 0};
        w.click("ButStart");
        QCOMPARE(w.finish(), 1); // no tick: the score is the 0 left from before
    }

    // Where the folder takes no file, the journal fails too, and says so after the results.
    const bool journal = fault == Fault::FileReadOnly || fault == Fault::FileUnreadable;
    QCOMPARE(w.fakes.boxes.size(), size_t(journal ? 1 : 2));
    QCOMPARE(w.fakes.boxes[0].icon, platform::MessageIcon::Error);
    QVERIFY2(w.fakes.boxes[0].text.contains(QStringLiteral("res1.dat")),
             qPrintable(w.fakes.boxes[0].text));
    if (!journal) {
        QCOMPARE(w.fakes.boxes[1].icon, platform::MessageIcon::Warning);
        QVERIFY2(w.fakes.boxes[1].text.startsWith(
                     QStringLiteral("Запис про вправу не додано до журналу journal.csv: ")),
                 qPrintable(w.fakes.boxes[1].text));
    }
    QCOMPARE(w.dir.read(QStringLiteral("res1.dat")), old);
    QStringList left = QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    left.removeAll(QStringLiteral("filler"));
    // The lock files, where the folder let the saves make them.
    left.removeAll(QStringLiteral("res1.dat.lock"));
    left.removeAll(QStringLiteral("journal.csv.lock"));
    const QStringList expected = journal ? QStringList{"correct1.txt", "journal.csv", "res1.dat"}
                                         : QStringList{"correct1.txt", "res1.dat"};
    QCOMPARE(left, expected);
    QCOMPARE(w.differencesFrom(Screen::Finished), QString());
    // An unreadable file gave the default table, which holds the entry now.
    QCOMPARE(w.gridRows(), QStringList{"Ярина|0"} +
                               (fault == Fault::FileUnreadable ? Defaults(9) : OldRows().first(9)));

    // The fault mended, the window goes on and the next result is saved.
    QVERIFY(chmod(folderName.constData(), 0700) == 0);
    QVERIFY(chmod(resName.constData(), 0600) == 0);
    QFile::remove(folder + QStringLiteral("/filler"));
    w.click("ButNext");
    w.click("But1st");
    QCOMPARE(w.gridRows(), OldRows());
    w.answerNameDialog(QStringLiteral("Богдан"));
    w.click("ButStart");
    const size_t boxes = w.fakes.boxes.size();
    QCOMPARE(w.finish(), 1);
    QCOMPARE(w.fakes.boxes.size(), boxes);
    QCOMPARE(w.saved(1), QStringList{"Богдан|0"} + OldRows().first(9));
}

QTEST_MAIN(TestSaveFaults)
#include "test_savefaults.moc"
