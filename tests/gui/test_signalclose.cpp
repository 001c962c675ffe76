// The signals that end the trainer (SIGTERM here; SIGINT and SIGHUP take the same way), raised in
// this process with the trainer's window in each of its states: it closes as by its close box,
// after what is under way has finished, and the application's loop ends.
#include "EndSignals.h"
#include "MainLoop.h"
#include "WindowFixture.h"

#include <csignal>

namespace {

const QStringList OnePair{QStringLiteral("Текст"), QStringLiteral("Тексп")};

using platform::SoundClip;
using Played = std::vector<std::pair<SoundClip, bool>>;

} // namespace

class TestSignalClose : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { platform::catchEndSignals(); }
    void states_data();
    void states();
};

void TestSignalClose::states_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<Played>("played");     // on ending
    QTest::addColumn<QStringList>("saved"); // res1.dat then; empty: none
    QTest::newRow("menu") << "menu" << Played{} << QStringList{};
    QTest::newRow("chosen") << "chosen" << Played{} << QStringList{};
    QTest::newRow("running: the closing clip, to its end")
        << "running" << Played{{SoundClip::NotFinish, true}} << QStringList{};
    // Closed as by its close box, which keeps the name of before: none yet.
    QTest::newRow("name dialog, a name half typed: saved under no name")
        << "name dialog" << Played{} << (QStringList{"|40"} + Defaults(9));
    QTest::newRow("finished") << "finished" << Played{} << (QStringList{"Оля|40"} + Defaults(9));
}

void TestSignalClose::states() {
    QFETCH(QString, state);
    QFETCH(Played, played);
    QFETCH(QStringList, saved);
    WindowFixture w;
    w.task(1, OnePair);
    platform::closeOnEndSignals(w.form.get());
    size_t before = 0;
    const auto end = [&] {
        before = w.fakes.sounds.size();
        std::raise(SIGTERM);
    };

    const int exitCode = RunLikeMain([&] {
        if (state == u"menu") {
            end();
        } else if (state == u"chosen") {
            w.choose(1);
            end();
        } else if (state == u"running") {
            w.start(1);
            end();
        } else if (state == u"name dialog") {
            QTimer::singleShot(0, w.form.get(), [&] {
                QWidget *dialog = QApplication::activeModalWidget();
                QVERIFY(dialog && GiveKeyboard(dialog));
                Type(dialog->findChild<QLineEdit *>(QStringLiteral("Edit1")),
                     QStringLiteral("Тар"));
                end();
            });
            w.start(1);
            // Back from the dialog's loop only once it has been closed.
            QCOMPARE(w.finish(40), 1);
        } else {
            w.answerNameDialog(QStringLiteral("Оля"));
            w.start(1);
            QCOMPARE(w.finish(40), 1);
            end();
        }
    });
    QCOMPARE(exitCode, 0);
    QVERIFY(!w.form->isVisible());
    QCOMPARE(Played(w.fakes.sounds.begin() + qsizetype(before), w.fakes.sounds.end()), played);
    if (saved.isEmpty())
        QVERIFY(!QFile::exists(w.dir.path() + QStringLiteral("/res1.dat")));
    else
        QCOMPARE(w.saved(1), saved);
}

QTEST_MAIN(TestSignalClose)
#include "test_signalclose.moc"
