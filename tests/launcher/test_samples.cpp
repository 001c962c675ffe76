// The samples in the user's own folder, with things other than files at the names the launcher
// reads and writes there: nothing makes it wait, nothing is written through a link, and the
// message says which file to remove.
#include "Fakes.h"
#include "Forked.h"
#include "Samples.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using launcher::updateSamples;

class TestSamples : public QObject {
    Q_OBJECT
private slots:
    void plantedFiles_data();
    void plantedFiles();
};

void TestSamples::plantedFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("plant");
    // What the launcher says, %1 standing for the folder; empty: nothing.
    QTest::addColumn<QString>("note");
    // The samples copied into the folder.
    QTest::addColumn<QStringList>("copied");
    const QString manifest = QStringLiteral(
        "Список скопійованих зразків вправ «%1/data/.samples.sha256» — %2, тож його не прочитано "
        "й не змінено, а змінені зразки не оновлено. Вилучіть його командою «%3 "
        "%1/data/.samples.sha256»: наступний запуск створить новий.");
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
    QTest::newRow("manifest: link to /dev/zero") << ".samples.sha256"
                                                 << "zero" << manifest.arg("%1", link, "rm") << all;
    QTest::newRow("manifest: dangling link") << ".samples.sha256"
                                             << "dangling" << manifest.arg("%1", link, "rm") << all;
    QTest::newRow("manifest: folder")
        << ".samples.sha256"
        << "folder" << manifest.arg("%1", "тека, а не звичайний файл", "rm -r") << all;
    QTest::newRow("manifest: 1 MB")
        << ".samples.sha256"
        << "huge" << manifest.arg("%1", "не прочитано (файл завеликий)", "rm") << all;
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
    QVERIFY(QDir().mkpath(QStringLiteral("samples")) && QDir().mkpath(QStringLiteral("data")));
    for (int kind = 1; kind <= 4; ++kind)
        dir.write(QStringLiteral("samples/correct%1.txt").arg(kind),
                  QByteArrayLiteral("Sample ") + QByteArray::number(kind) + "\r\nSampel\r\n");
    dir.write(QStringLiteral("notes.txt"), "my notes\r\n");
    const QString at = QStringLiteral("data/") + name;
    const QByteArray path = QFile::encodeName(at);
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
    const std::optional<std::string> got = OutputOfForked(
        [&] {
            return updateSamples(dir.path() + QStringLiteral("/samples"), folder)
                .join(u'\n')
                .toStdString();
        },
        20000);
    QVERIFY2(got, "the launcher hung or failed");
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
    QVERIFY(!QFile::exists(QStringLiteral("data/gone")));

    // Once it is removed, the next start records its copies again.
    if (plant == u"folder")
        QVERIFY(QDir(at).removeRecursively());
    else
        QVERIFY(QFile::remove(at));
    const std::optional<std::string> next = OutputOfForked(
        [&] {
            return updateSamples(dir.path() + QStringLiteral("/samples"), folder)
                .join(u'\n')
                .toStdString();
        },
        20000);
    QVERIFY(next);
    QCOMPARE(QString::fromStdString(*next), QString());
    QVERIFY(dir.read(QStringLiteral("data/.samples.sha256")).contains("  correct1.txt\n"));
}

QTEST_GUILESS_MAIN(TestSamples)
#include "test_samples.moc"
