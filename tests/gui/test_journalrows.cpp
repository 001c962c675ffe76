// The window's rows in the class journal: one for each run that ends, completed or closed mid-run,
// with the keys, the rejected Enters and the seconds the score was reckoned from.
#include "WindowFixture.h"

#include "name.h"

#include <QRegularExpression>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace {

enum class Ending { NamedResult, TooHigh, ClosedMidRun };

// Two pairs, in plain bytes, so that the text's SHA-256 is known: sha256sum of these bytes.
const QByteArray Task = "ab\r\nax\r\ncd\r\ncx\r\n";
const QString TaskSha =
    QStringLiteral("0374514b8433c6e96b8e9f29dca0600cff2f076ab57d1fa64f6dcb5122ba13e7");

} // namespace

class TestJournalRows : public QObject {
    Q_OBJECT
private slots:
    void init() { UserName.clear(); }
    void rowOfTheRun_data();
    void rowOfTheRun();
};

void TestJournalRows::rowOfTheRun_data() {
    QTest::addColumn<Ending>("ending");
    // The fields after the moment, the login, the full name and the host.
    QTest::addColumn<QString>("fields");
    QTest::newRow("completed, first place")
        << Ending::NamedResult
        << QStringLiteral("Оля|1|%1|ab|завершено|2|2|2|1|48|100|1|1.0").arg(TaskSha);
    QTest::newRow("completed, the table too good")
        << Ending::TooHigh << QStringLiteral("|1|%1|ab|завершено|2|2|2|1|48|100||1.0").arg(TaskSha);
    QTest::newRow("window closed mid-run")
        << Ending::ClosedMidRun
        << QStringLiteral("|1|%1|ab|перервано|1|2|2|1|48|100||1.0").arg(TaskSha);
}

void TestJournalRows::rowOfTheRun() {
    QFETCH(Ending, ending);
    QFETCH(QString, fields);
    WindowFixture w;
    w.dir.write(QStringLiteral("correct1.txt"), Task);
    if (ending == Ending::TooHigh) {
        QStringList better;
        for (int i = 1; i <= 10; ++i)
            better << QStringLiteral("Кращий %1|%2").arg(i).arg(i);
        w.results(1, better);
    }
    w.start(1);
    // A key and a rejected Enter: 52 points, and 48 seconds make the score 100.
    w.type(QStringLiteral("z"));
    w.key(Qt::Key_Return);
    w.tickAt(100);
    if (ending == Ending::ClosedMidRun) {
        w.correctLine();
        w.key(Qt::Key_Return);
        w.form->close();
    } else {
        if (ending == Ending::NamedResult)
            w.answerNameDialog(QStringLiteral("Оля"));
        QCOMPARE(w.finish(), 2);
    }
    QVERIFY(!w.form->isVisible() || !w.state().Running);

    const QByteArray journal = w.dir.read(QStringLiteral("journal.csv"));
    const QStringList lines = QString::fromUtf8(journal).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith(QStringLiteral("Час,Логін,Повне ім'я,Введене ім'я,")));
    QCOMPARE(lines[2], QString());
    const QStringList row = lines[1].split(u',');
    QCOMPARE(row.size(), 17);
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"))
                 .match(row[0])
                 .hasMatch(),
             qPrintable(row[0]));
    const passwd *pw = ::getpwuid(::getuid());
    QVERIFY(pw);
    QCOMPARE(row[1], QString::fromLocal8Bit(pw->pw_name));
    QCOMPARE(row[2], QString::fromUtf8(pw->pw_gecos).section(u',', 0, 0));
    QCOMPARE(row[4], QSysInfo::machineHostName());
    QCOMPARE(QStringList(row.mid(3, 1) + row.mid(5)).join(u'|'), fields);
    // Shown as ever: the journal takes nothing from the window.
    if (ending != Ending::ClosedMidRun) {
        QCOMPARE(w.shown("StaticText2"), QStringLiteral("100"));
        QCOMPARE(w.differencesFrom(Screen::Finished), QString());
    }
}

QTEST_MAIN(TestJournalRows)
#include "test_journalrows.moc"
