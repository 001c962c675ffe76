// Error reports speak Ukrainian: a save that the system refuses says why in Ukrainian words,
// whatever the system's own language, and an error from a library is not shown in its English.
#include "ErrorReport.h"
#include "Fakes.h"
#include "FileFaults.h"
#include "ReShow.h"
#include "TextFile.h"

#include <QDir>
#include <QtTest>

#include <optional>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// Provokes failures and compares the words reported for them with fixed Ukrainian texts. For a
// save, a fault is laid in a temporary folder, AddResult() is called under an Unprivileged guard,
// and the text of the IoError it throws is checked. For other errors, guarded() runs a function
// that throws, and the message box recorded by the fakes is checked. The set-up has to come before
// the guard, and the folder's permissions are restored after it.
enum class Fault { FolderNotWritable, FileReadOnly, FileIsFolder, DiskFull };

} // namespace

class TestErrorTexts : public QObject {
    Q_OBJECT
private slots:
    void failedSave_data();
    void failedSave();
    void report_data();
    void report();
};

void TestErrorTexts::failedSave_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("text");
    const QString prefix = QStringLiteral("Не вдалося записати файл результатів res1.dat: ");
    QTest::newRow("folder not writable")
        << Fault::FolderNotWritable << prefix + QStringLiteral("доступ заборонено");
    // %1: the folder.
    QTest::newRow("file read-only")
        << Fault::FileReadOnly
        << prefix + QStringLiteral("цей користувач не має права записувати в нього (власник — "
                                   "root, група — root, права r--r--r--), тож результати учнів у "
                                   "нього не потрапляють. Нехай учитель дозволить запис групі "
                                   "командою «chmod ug+w %1/res1.dat»");
    QTest::newRow("file is a folder")
        << Fault::FileIsFolder
        << prefix + QStringLiteral("на його місці тека, а не звичайний файл. Нехай учитель "
                                   "вилучить це командою «rm -r %1/res1.dat»");
    QTest::newRow("disk full") << Fault::DiskFull
                               << prefix + QStringLiteral("на диску не залишилося місця");
}

void TestErrorTexts::failedSave() {
    QFETCH(Fault, fault);
    QFETCH(QString, text);
    // The system's own words would be English here.
    qputenv("LC_ALL", "C");
    TempWorkDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    // Declared after dir, so it is destroyed before it, while the folder object still exists. It
    // stays empty for the faults that need no disk of their own.
    std::optional<SmallDisk> disk;
    if (fault == Fault::DiskFull) {
        disk.emplace(dir.path());
        if (!disk->inPrivateNamespace())
            QSKIP("no private mount namespace here");
        QVERIFY(disk->mounted());
    }
    switch (fault) {
    case Fault::FolderNotWritable:
        // Without write permission on the folder, res1.dat cannot be created in it.
        QVERIFY(chmod(folder.constData(), 0555) == 0);
        break;
    case Fault::FileReadOnly:
        dir.write(QStringLiteral("res1.dat"), "old\r\n1\r\n");
        // The folder is opened to everyone so that only the file's own mode, 0444, can refuse the
        // save. That mode is the r--r--r-- of the expected text, which also names root as owner,
        // so the file has to be created by root.
        QVERIFY(chmod(folder.constData(), 0777) == 0);
        QVERIFY(chmod(QFile::encodeName(dir.path() + QStringLiteral("/res1.dat")), 0444) == 0);
        break;
    case Fault::FileIsFolder:
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("res1.dat")));
        QVERIFY(chmod(folder.constData(), 0777) == 0);
        QVERIFY(chmod(QFile::encodeName(dir.path() + QStringLiteral("/res1.dat")), 0777) == 0);
        break;
    case Fault::DiskFull:
        QVERIFY(chmod(folder.constData(), 0777) == 0);
        QVERIFY(FillUp(dir.path()));
        break;
    }

    TResults table;
    ResetResults(table);
    QString reported;
    {
        // The guard covers the save alone. Root is not held back by permission bits, so without it
        // the permission faults would not stop the write.
        Unprivileged user;
        try {
            AddResult(table, {QStringLiteral("Ярина"), 40}, QStringLiteral("1"));
        } catch (const IoError &e) {
            reported = QString::fromUtf8(e.what());
        }
    }
    // Undoes the mode set for the fault before the comparison, because a failed QCOMPARE leaves
    // the function at once.
    chmod(folder.constData(), 0700);
    // Only texts with a %1 go through arg(), which warns when it finds no place marker. If no
    // IoError came, reported is still empty and the comparison fails.
    QCOMPARE(reported, text.contains(u'%') ? text.arg(dir.path()) : text);
}

void TestErrorTexts::report_data() {
    QTest::addColumn<int>("thrown");
    QTest::addColumn<QString>("text");
    QTest::newRow("the program's own") << 0 << QStringLiteral("Не вдалося прочитати файл");
    QTest::newRow("out of memory") << 1 << QStringLiteral("Не вистачає пам'яті");
    QTest::newRow("a library's") << 2 << QStringLiteral("Внутрішня помилка програми");
    QTest::newRow("not an exception") << 3 << QStringLiteral("Внутрішня помилка програми");
}

void TestErrorTexts::report() {
    QFETCH(int, thrown);
    QFETCH(QString, text);
    FakeServices fakes;
    // guarded() returns false when the function threw. IoError's text is shown as it is and
    // bad_alloc has words of its own; the length_error and the thrown int, which is no
    // std::exception, share one general text.
    QVERIFY(!guarded([thrown] {
        switch (thrown) {
        case 0:
            throw IoError("Не вдалося прочитати файл");
        case 1:
            throw std::bad_alloc();
        case 2:
            throw std::length_error("basic_string::_M_create");
        default:
            throw 42;
        }
    }));
    QCOMPARE(fakes.boxes.size(), size_t(1));
    QCOMPARE(fakes.boxes[0].text, text);
    QCOMPARE(fakes.boxes[0].icon, platform::MessageIcon::Error);
}

QTEST_MAIN(TestErrorTexts)
#include "test_errortexts.moc"
