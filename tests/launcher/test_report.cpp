// The set-up report on class folders set up rightly and wrongly: each fault found, with its mend.
#include "Report.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace launcher;

// The two larger tests build a class folder and a settings file on disk, pass setupReport() a
// mount table written by hand, and check the lines it returns along with its count of faults. The
// mount table is text, so file systems such as tmpfs and SSHFS are tried without mounting
// anything. The last test asks mountOf() directly.
class TestReport : public QObject {
    Q_OBJECT

    static void write(const QString &path, const QByteArray &bytes, mode_t mode = 0664) {
        // A check that fails in this helper marks the test as failed but returns only from the
        // helper; the calling test goes on.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        // The mode is set explicitly because the umask cuts the one a new file gets: under 022 it
        // would be 0644, the very fault one of the rows plants.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }

private slots:
    // Each text in found is only the beginning of a fault, as the rest may hold the temporary path
    // or names that differ between machines. No row lists more than one fault, and the check of
    // the report's last line relies on that.
    void classFolder_data() {
        QTest::addColumn<QString>("fault"); // how the folder is set up wrongly; empty: rightly
        QTest::addColumn<QStringList>("found");
        QTest::newRow("right") << "" << QStringList{};
        QTest::newRow("no setgid") << "no setgid"
                                   << QStringList{"у теки немає біта setgid, тож нові файли не "
                                                  "отримають групу класу: sudo chmod g+s '"};
        QTest::newRow("a 0644 file")
            << "0644"
            << QStringList{"«res1.dat» (права 0644) однокласник не зможе записати: "
                           "sudo chmod g+w '"};
        QTest::newRow("wrong group") << "group" << QStringList{"«res1.dat» належить групі "};
        QTest::newRow("a missing exercise")
            << "missing" << QStringList{"correct3.txt немає; зразок: cp '/samples/correct3.txt' '"};
        QTest::newRow("tmpfs") << "tmpfs"
                               << QStringList{"тека лежить у пам'яті: усі результати зникнуть "
                                              "після перезавантаження."};
        QTest::newRow("sshfs") << "sshfs"
                               << QStringList{"тека на SSHFS: воно не передає блокувань"};
    }
    void classFolder() {
        QFETCH(QString, fault);
        QFETCH(QStringList, found);
        // An ordinary user may give a file only to a group they belong to, so this row is skipped
        // unless root runs it.
        if (fault == u"group" && ::geteuid() != 0)
            QSKIP("giving a file another group needs root");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Links in the temporary path are resolved, so that the settings file, the mount table and
        // the expected text all name the folder by the same real path.
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const QString folder = root + QStringLiteral("/5-A");
        QVERIFY(QDir().mkpath(folder));
        // 02000 is the setgid bit, by which new files take the folder's group. The "no setgid" row
        // leaves out that bit alone; group members can still write.
        QCOMPARE(
            ::chmod(QFile::encodeName(folder).constData(), fault == u"no setgid" ? 0770 : 02770),
            0);
        // All four exercises are written except in the "missing" row, which skips correct3.txt so
        // that exactly one is reported.
        for (int kind = 1; kind <= 4; ++kind)
            if (!(fault == u"missing" && kind == 3))
                write(folder + QStringLiteral("/correct%1.txt").arg(kind),
                      "Kit sat.\r\nKitt sat.\r\n");
        // 0644 lacks the group's write bit, which 0664 has. The lock file beside it keeps 0664 in
        // every row, so it adds no fault of its own.
        write(folder + QStringLiteral("/res1.dat"), "", fault == u"0644" ? 0644 : 0664);
        write(folder + QStringLiteral("/res1.dat.lock"), "", 0664);
        // A uid of -1 leaves the owner as it is, so only the group changes.
        if (fault == u"group")
            QCOMPARE(::chown(QFile::encodeName(folder + QStringLiteral("/res1.dat")).constData(),
                             uid_t(-1), 65534),
                     0);
        write(root + QStringLiteral("/system/lorvin/lorvin.conf"),
              "[class]\nfolder=" + QFile::encodeName(folder) + '\n');
        // The fifth field is the mount point, and the file system's type follows the lone dash.
        // The root mount covers every path; the lines added below name the temporary folder
        // itself, a closer match for the class folder.
        QString mountinfo = QStringLiteral("22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n");
        if (fault == u"tmpfs")
            mountinfo += QStringLiteral("40 22 0:50 / %1 rw - tmpfs tmpfs rw\n").arg(root);
        // The mount table writes a space in a path as \040, since spaces separate its fields.
        if (fault == u"sshfs")
            mountinfo += QStringLiteral("40 22 0:50 / %1 rw - fuse.sshfs server:/srv rw\n")
                             .arg(QString(root).replace(u' ', QStringLiteral("\\040")));

        // Every place lies inside the temporary folder, so settings on the machine that runs the
        // test cannot leak in. The home and user folders are not created, which leaves the
        // system's file as the one to be found.
        const Environment env{root + QStringLiteral("/home"), QString(),
                              root + QStringLiteral("/user"), root + QStringLiteral("/system")};
        const SetupReport report = setupReport(env, QStringLiteral("/samples"), mountinfo);
        const QString text = report.lines.join(u'\n');
        QVERIFY2(text.contains(QStringLiteral("Тека: тека класу «%1»").arg(folder)),
                 qPrintable(text));
        QStringList faults;
        // The prefix is 11 characters long: two spaces, the seven letters of the word, a colon and
        // a space. mid() counts characters, not bytes, so the Cyrillic letters count once each.
        for (const QString &line : report.lines)
            if (line.startsWith(QStringLiteral("  ПОМИЛКА: ")))
                faults.push_back(line.mid(11));
        // The sizes must agree before the loop below, which indexes both lists with the same i; a
        // mismatch returns from the test here.
        QCOMPARE(faults.size(), found.size());
        QCOMPARE(report.faults, found.size());
        for (qsizetype i = 0; i < found.size(); ++i)
            QVERIFY2(faults[i].startsWith(found[i]), qPrintable(faults[i]));
        QCOMPARE(report.lines.last(), found.isEmpty() ? QStringLiteral("Усе гаразд.")
                                                      : QStringLiteral("Є що виправити: 1."));
    }

    // A folder of classes: each class with its sets, and whether this account may write there.
    void classes() {
        // Three shapes of class are set up: 5-А has its exercises directly in its folder, 6-Б has
        // them in two named sets, and 7-В is empty.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const QString all = root + QStringLiteral("/all");
        for (int kind = 1; kind <= 4; ++kind)
            write(all + QStringLiteral("/5-А/correct%1.txt").arg(kind),
                  "Kit sat.\r\nKitt sat.\r\n");
        write(all + QStringLiteral("/6-Б/Урок 1/correct1.txt"), "Kit sat.\r\nKitt sat.\r\n");
        write(all + QStringLiteral("/6-Б/Чернетка/correct2.txt"), "Kit sat.\r\nKit at.\r\n");
        QVERIFY(QDir().mkpath(all + QStringLiteral("/7-В")));
        // The names hold Cyrillic letters, so they are decoded as UTF-8 before they join the path.
        for (const char *name : {"/5-А", "/6-Б", "/7-В"})
            QCOMPARE(::chmod(QFile::encodeName(all + QString::fromUtf8(name)).constData(), 02770),
                     0);
        write(root + QStringLiteral("/system/lorvin/lorvin.conf"),
              "[class]\nclasses=" + QFile::encodeName(all) + '\n');
        const Environment env{root + QStringLiteral("/home"), QString(),
                              root + QStringLiteral("/user"), root + QStringLiteral("/system")};
        // This answers in place of the account's real rights, so the result is the same for root.
        // It refuses one whole class and one set within a class that is otherwise writable.
        const CanWrite canWrite = [&](const QString &folder) {
            return !folder.endsWith(QStringLiteral("/7-В")) &&
                   !folder.endsWith(QStringLiteral("/Чернетка"));
        };
        const SetupReport report =
            setupReport(env, QStringLiteral("/samples"),
                        QStringLiteral("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"), canWrite);
        // Only lines about folders, classes, sets and classes not offered are kept. From a line of
        // the last sort the part after the first semicolon and its space is taken.
        QStringList shown;
        for (const QString &line : report.lines)
            if (line.startsWith(QStringLiteral("Тека")) ||
                line.startsWith(QStringLiteral("Клас")) ||
                line.startsWith(QStringLiteral("  Набір")) ||
                line.contains(QStringLiteral("не запропонують")))
                shown.push_back(line.contains(QStringLiteral("не запропонують"))
                                    ? line.mid(line.indexOf(u';') + 2)
                                    : line);
        // Each class is followed by its own sets, and 5-А has no set line. The digit after
        // "вправи" is the exercise's kind, not a count: the draft set holds the single file
        // correct2.txt and shows 2. The parentheses around the list keep the macro from splitting
        // it at its commas.
        QCOMPARE(
            shown,
            (QStringList{"Тека класів: «" + all + "» (з " + root +
                             "/system/lorvin/lorvin.conf, рядок 2).",
                         "Клас «5-А»: " + all + "/5-А", "Клас «6-Б»: " + all + "/6-Б",
                         "  Набір «Урок 1»: вправи 1; цей користувач може записувати в нього.",
                         "  Набір «Чернетка»: вправи 2; цей користувач не може записувати в нього, "
                         "тож набору йому не видно.",
                         "Клас «7-В»: " + all + "/7-В",
                         "цей користувач не може записувати в теку, тож цього класу йому не "
                         "запропонують."}));
        // Folders this account may not write to are told in the report but do not count as faults.
        QCOMPARE(report.faults, 0);
    }

    void mountOfPath() {
        const QString mountinfo =
            QStringLiteral("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                           "30 22 0:40 / /srv rw - nfs4 server:/srv rw,vers=4.2\n"
                           "31 22 0:41 / /srv\\040b rw - tmpfs tmpfs rw\n"
                           "32 30 0:42 / /srv rw - overlay overlay rw\n");
        QCOMPARE(mountOf(QStringLiteral("/home/a"), mountinfo).type, QStringLiteral("ext4"));
        // The \040 in the table is decoded before the comparison, so "/srv b" matches its own
        // mount and not "/srv".
        QCOMPARE(mountOf(QStringLiteral("/srv b/x"), mountinfo).type, QStringLiteral("tmpfs"));
        // A mount point matches whole path parts only: "/srvx" begins with the letters of "/srv"
        // but lies outside it, so the root mount answers.
        QCOMPARE(mountOf(QStringLiteral("/srvx"), mountinfo).type, QStringLiteral("ext4"));
        // The last mount on a point is the one on top.
        QCOMPARE(mountOf(QStringLiteral("/srv/lorvin"), mountinfo).type, QStringLiteral("overlay"));
    }
};

QTEST_GUILESS_MAIN(TestReport)
#include "test_report.moc"
