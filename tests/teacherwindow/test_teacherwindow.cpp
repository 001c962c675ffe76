// The teachers' window as a teacher uses it, headless: a pasted text shown as the pupil will see
// it, and saved as an exercise into the class folder, whole or not at all.
#include "ExercisePage.h"
#include "FileFaults.h"
#include "Files.h"
#include "MessageBoxes.h"
#include "PairModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A file that cannot be opened gives a marker, so that in a comparison it differs from an empty
// file.
QByteArray readAll(const QString &name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Makes the folders on the way, so a test can name a file in a class or a set that does not exist
// yet. A failed check marks the test as failed but returns only from this helper.
void writeFile(const QString &name, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Types or pastes a text into the page: pairs already, or a correct text to make faults in.
void enter(ExercisePage &page, const QString &text, bool paired = true) {
    // Mode 1 takes the text as pairs, mode 0 as a correct text.
    page.findChild<QComboBox *>(QStringLiteral("mode"))->setCurrentIndex(paired ? 1 : 0);
    page.findChild<QPlainTextEdit *>()->setPlainText(text);
    // Called directly, so that the draft matches the text when enter() returns.
    page.rebuild();
}

// The rows of the pairs' list: "line|correct|faulty".
QStringList pairRows(const ExercisePage &page) {
    QStringList rows;
    // Found by name because QListWidget, the type of the remarks' list, is a QListView too.
    const auto *model = page.findChild<QListView *>(QStringLiteral("pairs"))->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex i = model->index(r, 0);
        // The number is filled in first and the two texts in one call, so a % with a digit inside
        // the correct line is not taken for a place to fill.
        rows << QStringLiteral("%1|%2|%3")
                    .arg(i.data(PairModel::LineRole).toLongLong())
                    .arg(i.data(PairModel::CorrectRole).toString(),
                         i.data(PairModel::FaultyRole).toString());
    }
    return rows;
}

} // namespace

// The settings file under home_ is shared by the tests. Each saving test writes its own before it
// makes the page and removes it at the end, because the class folder it names is a temporary one
// that goes with the test.
class TestTeacherWindow : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

private slots:
    void initTestCase() {
        // The failing saves are made as an ordinary user, who reads the settings here.
        QVERIFY(QFile::setPermissions(home_.path(), QFile::permissions(home_.path()) |
                                                        QFile::ReadOther | QFile::ExeOther));
        // All four places are under the temporary folder, so neither the settings nor the data of
        // the user who runs the tests take part.
        qputenv("HOME", QFile::encodeName(home_.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(home_.filePath(QStringLiteral("etc"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath(QStringLiteral("data"))));
    }

    // A text opened from a file, read in its code page; what is no regular file, or too big for
    // an exercise, is refused in words without the window waiting on it.
    void openedText_data() {
        QTest::addColumn<QByteArray>("bytes"); // of the file; "FIFO": a named pipe instead
        QTest::addColumn<QString>("shown");
        // Empty when the file is to be opened without a word; otherwise a part of the message
        // expected.
        QTest::addColumn<QString>("said");
        // The first byte, AF, cannot begin a character in UTF-8, so these bytes can only be read
        // in the one-byte code page. Both this row and the next must show the same text.
        QTest::newRow("Windows-1251") << QByteArray("\xAF\xE6\xE0\xEA\n\xAF\xE6\xEA\n")
                                      << QStringLiteral("Їжак\nЇжк\n") << QString();
        QTest::newRow("UTF-8") << QByteArray("Їжак\nЇжк\n") << QStringLiteral("Їжак\nЇжк\n")
                               << QString();
        QTest::newRow("FIFO") << QByteArray("FIFO") << QString()
                              << QStringLiteral("це не звичайний файл (канал, пристрій чи сокет)");
        // One byte over the limit, 4 194 305 in all.
        QTest::newRow("above 4 MiB")
            << QByteArray(4 * 1024 * 1024 + 1, 'a') << QString()
            << QStringLiteral("файл більший за 4 МБ, а текст вправи набагато коротший");
    }
    void openedText() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("text.txt"));
        // Nobody writes to the pipe, so a plain blocking open for reading would wait without end;
        // the page has to find out what the file is before that.
        if (bytes == "FIFO")
            QVERIFY(::mkfifo(QFile::encodeName(name).constData(), 0600) == 0);
        else
            writeFile(name, bytes);
        ExercisePage page;
        const QStringList texts = answering([&] { page.openText(name); });
        // Opened means no message and the text in the field; refused means one message and a field
        // still empty.
        if (said.isEmpty()) {
            QCOMPARE(texts, QStringList());
            QCOMPARE(page.findChild<QPlainTextEdit *>()->toPlainText(), shown);
        } else {
            QCOMPARE(texts.size(), 1);
            QVERIFY2(texts[0].contains(said), qPrintable(texts[0]));
            QCOMPARE(page.findChild<QPlainTextEdit *>()->toPlainText(), QString());
        }
    }

    void pastedPairs_data() {
        // The text pasted, the pairs shown as pairRows() writes them, and the bytes of the
        // exercise file.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pairs");
        QTest::addColumn<QByteArray>("task");
        // The number is that of the correct line in the text, from 1, so the second pair has 3 and
        // not 2.
        QTest::newRow("two pairs, LF") << QStringLiteral("Добрий день\nДобий день\nЇжак\nЇжк\n")
                                       << QStringList{"1|Добрий день|Добий день", "3|Їжак|Їжк"}
                                       << FileOfLines({"Добрий день", "Добий день", "Їжак", "Їжк"});
        // The editor's CR LF and a last line without its end.
        QTest::newRow("CR LF, no last end")
            << QStringLiteral("Кіт\r\nКит") << QStringList{"1|Кіт|Кит"}
            << FileOfLines({"Кіт", "Кит"});
        // An empty line ends the exercise: what follows is not shown.
        QTest::newRow("stops at an empty line")
            << QStringLiteral("Один\nОдн\nДва\n\nТри\nТр\n") << QStringList{"1|Один|Одн"}
            << FileOfLines({"Один", "Одн", "Два", "", "Три", "Тр"});
        // A character that Windows-1251 lacks gets its stand-in.
        QTest::newRow("stand-in") << QStringLiteral("П\u02BCять\nПять\n")
                                  << QStringList{"1|П’ять|Пять"} << FileOfLines({"П’ять", "Пять"});
    }
    void pastedPairs() {
        QFETCH(QString, text);
        ExercisePage page;
        enter(page, text);
        QFETCH(QStringList, pairs);
        QFETCH(QByteArray, task);
        // The pairs and the file are checked apart because they can differ. In the row with an
        // empty line the file keeps all six lines, while one pair is shown: «Два» has no partner
        // before the empty line, and the rest comes after it.
        QCOMPARE(pairRows(page), pairs);
        QCOMPARE(page.draft().task, task);
    }

    // A paragraph made into an exercise of a kind: every pair shows its correct line above a copy
    // with faults, and each fault is marked; the same seed gives the same file.
    void madeExercise() {
        const QString paragraph = QStringLiteral(
            "Восени ліс одягається в золоте вбрання, а під ногами шелестить опале листя. Діти "
            "йдуть до школи стежкою вздовж річки й рахують качок на воді.");
        ExercisePage page;
        // Kind and seed are set first, so that the rebuild inside enter() already uses them. Index
        // 2 is the kind that replaces characters, which the equal lengths below depend on.
        page.findChild<QComboBox *>(QStringLiteral("kind"))->setCurrentIndex(2);
        page.findChild<QSpinBox *>(QStringLiteral("seed"))->setValue(7);
        enter(page, paragraph, false);
        // Read only up to the next rebuild(), which makes the draft anew.
        const std::vector<DraftPair> &pairs = page.draft().pairs;
        // The paragraph is too long for one line. Should the draft come out empty, the problem it
        // reports becomes the message of the failure.
        QVERIFY2(pairs.size() >= 2, qPrintable(page.draft().problem));
        for (const DraftPair &pair : pairs) {
            QVERIFY(pair.faulty != pair.correct);
            QCOMPARE(pair.faulty.size(), pair.correct.size()); // replaced, not added or removed
            // One or two faults a line is what the page asks for when the test sets nothing.
            QVERIFY(pair.faults.size() >= 1 && pair.faults.size() <= 2);
            // Each mark is a position and a length in the faulty line. A replaced character keeps
            // its place, so the same index must differ between the two lines.
            for (const auto &[at, length] : pair.faults)
                QVERIFY(pair.faulty[at] != pair.correct[at] && length == 1);
        }
        // The bytes are kept before the second rebuild, to compare the two results.
        const QByteArray first = page.draft().task;
        page.rebuild();
        QCOMPARE(page.draft().task, first);
    }

    // The check's remarks beside the pairs: choosing one shows its pair.
    void remarks() {
        ExercisePage page;
        // The second pair is two equal lines; the first is in order and must draw no remark.
        enter(page, QStringLiteral("Один\nОдн\nДва\nДва\n"));
        auto *list = page.findChild<QListWidget *>(QStringLiteral("remarks"));
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(),
                 QStringLiteral("Рядки 3 і 4 однакові: у рядку з помилками немає помилок, і учень "
                                "пройде пару одним Enter. Внесіть у рядок 4 помилки."));
        list->setCurrentRow(0);
        QCOMPARE(page.findChild<QListView *>(QStringLiteral("pairs"))->currentIndex().row(), 1);
    }

    // What the conversion mends anyway is listed with the check's remarks, and a click mends it
    // in the teacher's text: the line of the remark chosen, or all of them. (The text field gives
    // a plain no-break space as a space already; a narrow one stays.)
    void mends() {
        ExercisePage page;
        enter(page, QStringLiteral(" Один\u202Fдва \nОдин дв\nТри\tчотири\nТри чотир\n"));
        // The file is mended already while the text still holds the odd spaces; the copy is
        // compared again after the clicks.
        const QByteArray task = page.draft().task;
        QCOMPARE(task, FileOfLines({"Один два", "Один дв", "Три чотири", "Три чотир"}));
        auto *list = page.findChild<QListWidget *>(QStringLiteral("remarks"));
        // The ending that each of the four remarks carries, since each can be mended by a click.
        const QString more = QStringLiteral(" Можна виправити одним натиском: «Виправити рядок».");
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        // In the order of the text, by line and then by character; the choice of row 3 below
        // relies on it.
        QCOMPARE(items,
                 (QStringList{QStringLiteral("Рядок 1, символ 1: пробіл на початку рядка, якого "
                                             "учень не побачить. Вилучіть його.") +
                                  more,
                              QStringLiteral("Рядок 1, символ 6: нерозривний пробіл, який учень "
                                             "не відрізнить від звичайного і не набере. Замініть "
                                             "на звичайний пробіл.") +
                                  more,
                              QStringLiteral("Рядок 1, символ 10: пробіл у кінці рядка, якого "
                                             "учень не побачить. Вилучіть його.") +
                                  more,
                              QStringLiteral("Рядок 3, символ 4: табуляція, якої учень не набере "
                                             "(клавіша Tab переходить до іншого поля). Замініть "
                                             "на звичайний пробіл.") +
                                  more}));
        // Finds a button by its whole label with the & mark. The cast gives both returns one type,
        // which a lambda without a written return type needs.
        const auto button = [&](const QString &text) {
            for (QPushButton *b : page.findChildren<QPushButton *>())
                if (b->text() == text)
                    return b;
            return static_cast<QPushButton *>(nullptr);
        };
        QPushButton *line = button(QStringLiteral("Випр&авити рядок"));
        // With no remark chosen there is no line to mend.
        QVERIFY(!line->isEnabled());
        list->setCurrentRow(3);
        QVERIFY(line->isEnabled());
        line->click();
        auto *text = page.findChild<QPlainTextEdit *>();
        QCOMPARE(text->toPlainText(),
                 QStringLiteral(" Один\u202Fдва \nОдин дв\nТри чотири\nТри чотир\n"));
        QCOMPARE(list->count(), 3);
        button(QStringLiteral("Виправити вс&і такі"))->click();
        QCOMPARE(text->toPlainText(), QStringLiteral("Один два\nОдин дв\nТри чотири\nТри чотир\n"));
        QCOMPARE(list->count(), 0);
        // The mended text gives the same bytes as before, since the conversion had already made
        // the same changes.
        QCOMPARE(page.draft().task, task);
        // The mend is one edit, which Ctrl+Z takes back.
        text->undo();
        QCOMPARE(text->toPlainText(),
                 QStringLiteral(" Один\u202Fдва \nОдин дв\nТри чотири\nТри чотир\n"));
    }

    // Saved into the class folder that the settings name, under the exercise's name; what was
    // there before is replaced whole.
    void saveIntoClassFolder() {
        QTemporaryDir room;
        // Written before the page is made, so that it finds the class folder in the settings.
        writeFile(home_.filePath(QStringLiteral("etc/lorvin/lorvin.conf")),
                  "[class]\nfolder=" + QFile::encodeName(room.path()) + "\n");
        // An older exercise under the same name, to be replaced.
        writeFile(room.filePath(QStringLiteral("correct3.txt")), "old\r\nold\r\n");
        ExercisePage page;
        enter(page, QStringLiteral("Ґанок\nГанок\n"));
        // Index 2 is the third kind, and so the name correct3.txt; the pairs entered before stay
        // as they are.
        page.findChild<QComboBox *>(QStringLiteral("kind"))->setCurrentIndex(2);
        const QStringList said = answering([&] { page.save(); });
        QCOMPARE(readAll(room.filePath(QStringLiteral("correct3.txt"))),
                 FileOfLines({"Ґанок", "Ганок"}));
        // Just the report of the save: the folder holds no results table, so nothing more is
        // asked.
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].contains(room.filePath(QStringLiteral("correct3.txt"))),
                 qPrintable(said[0]));
        QVERIFY(QFile::remove(home_.filePath(QStringLiteral("etc/lorvin/lorvin.conf"))));
    }

    // A new text for an exercise whose table holds results offers a new table, and starts one
    // only when the teacher says yes; the old table goes to the archive.
    void newTableOffer_data() {
        // The bytes of res1.dat before the save; empty means that the file is not made at all.
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("archived");
        QTest::newRow("no table") << QByteArray() << QMessageBox::Yes << false << false;
        // A table filled with nothing but default entries counts as having no results, so no new
        // one is offered.
        QTest::newRow("defaults only")
            << ResultsFile(Defaults(10)) << QMessageBox::Yes << false << false;
        // The same table in this row and the next; only the answer differs.
        QTest::newRow("results, kept")
            << ResultsFile({"Оля|250"}) << QMessageBox::No << true << false;
        QTest::newRow("results, new table")
            << ResultsFile({"Оля|250"}) << QMessageBox::Yes << true << true;
    }
    void newTableOffer() {
        QFETCH(QByteArray, table);
        QFETCH(QMessageBox::StandardButton, answer);
        QTemporaryDir room;
        writeFile(home_.filePath(QStringLiteral("etc/lorvin/lorvin.conf")),
                  "[class]\nfolder=" + QFile::encodeName(room.path()) + "\n");
        const QString res = room.filePath(QStringLiteral("res1.dat"));
        // Without this condition the first row would test an empty table instead of a missing one.
        if (!table.isEmpty())
            writeFile(res, table);
        ExercisePage page;
        enter(page, QStringLiteral("Кіт\nКит\n"));
        // The answer goes to whatever box appears. In the rows without an offer it must make no
        // difference.
        const QStringList said = answering([&] { page.save(); }, answer);
        QFETCH(bool, offered);
        QFETCH(bool, archived);
        // The report of the save and the offer share one box, so an offer that is declined still
        // gives one text. The second comes only when the table has been moved.
        QCOMPARE(said.size(), archived ? 2 : 1);
        QVERIFY2(said[0].startsWith(QStringLiteral("Вправу 1 збережено")), qPrintable(said[0]));
        QCOMPARE(said[0].contains(QStringLiteral("Почати нову таблицю?")), offered);
        const QString archive =
            room.filePath(QStringLiteral("archive/") + QDate::currentDate().toString(Qt::ISODate));
        // The archive has a folder for each day, named by the date as in 2026-09-03, and the table
        // keeps its name in it.
        const QString old = archive + QStringLiteral("/res1.dat");
        // The table must arrive byte for byte, or not be there at all when nothing was archived.
        QCOMPARE(readAll(old), archived ? table : QByteArray("(missing)"));
        // After the move no res1.dat is left: the new table begins as a missing file. The
        // condition covers both cases, archived or never there; otherwise the old bytes must be
        // untouched.
        QCOMPARE(readAll(res), archived || table.isEmpty() ? QByteArray("(missing)") : table);
        if (archived)
            QCOMPARE(said[1],
                     QStringLiteral("Нову таблицю почато. Стара — у теці «%1».").arg(archive));
        QVERIFY(QFile::remove(home_.filePath(QStringLiteral("etc/lorvin/lorvin.conf"))));
    }

    // With a folder of classes: the class chosen, and the set typed, a new one made; a name that
    // is no folder's is refused and nothing is made.
    void saveIntoSet() {
        QTemporaryDir room;
        writeFile(home_.filePath(QStringLiteral("etc/lorvin/lorvin.conf")),
                  "[class]\nclasses=" + QFile::encodeName(room.path()) + "\n");
        // 5-А has its own exercise and no set; 6-Б has a set and no exercise of its own.
        writeFile(room.filePath(QStringLiteral("5-А/correct1.txt")), "old\r\nold\r\n");
        writeFile(room.filePath(QStringLiteral("6-Б/Урок 1/correct2.txt")), "old\r\nold\r\n");
        ExercisePage page;
        auto *classes = page.findChild<QComboBox *>(QStringLiteral("class"));
        auto *sets = page.findChild<QComboBox *>(QStringLiteral("set"));
        const auto items = [](const QComboBox *box) {
            QStringList texts;
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
            return texts;
        };
        QCOMPARE(items(classes), (QStringList{"5-А", "6-Б"}));
        // The first class is chosen at the start, so only its own exercises are offered.
        QCOMPARE(items(sets), (QStringList{"Основні вправи"}));
        classes->setCurrentIndex(1);
        // Choosing another class fills the list of sets anew.
        QCOMPARE(items(sets), (QStringList{"Основні вправи", "Урок 1"}));
        enter(page, QStringLiteral("Ґанок\nГанок\n"));

        // Taken as a path, the name would lead out of 6-Б and into the folder of classes, beside
        // the classes themselves.
        sets->setEditText(QStringLiteral("../Урок 3"));
        QStringList said = answering([&] { page.save(); });
        QCOMPARE(said.size(), 1);
        // The message begins with the refused name and ends with the outcome, so the teacher knows
        // that nothing was saved.
        QVERIFY2(said[0].startsWith(QStringLiteral("«../Урок 3» не може бути назвою набору вправ")),
                 qPrintable(said[0]));
        QVERIFY2(said[0].endsWith(QStringLiteral("Вправу не збережено.")), qPrintable(said[0]));

        // Spaces, a dash and letters beyond ASCII are allowed in the name of a set.
        sets->setEditText(QStringLiteral("Урок 2 — апостроф"));
        said = answering([&] { page.save(); });
        // No kind is chosen here, so the exercise is the first, correct1.txt, in the class chosen
        // above.
        const QString saved = room.filePath(QStringLiteral("6-Б/Урок 2 — апостроф/correct1.txt"));
        QCOMPARE(readAll(saved), FileOfLines({"Ґанок", "Ганок"}));
        // Making the set and saving the exercise are told in one message.
        QCOMPARE(said,
                 QStringList{"Створено набір вправ «Урок 2 — апостроф». Вправу 1 збережено: «" +
                             saved +
                             "». Учні отримають її, коли наступного разу виберуть цю "
                             "вправу."});
        // The new set joins the list at once and stays chosen, so a next save would go to the same
        // place.
        QCOMPARE(items(sets), (QStringList{"Основні вправи", "Урок 1", "Урок 2 — апостроф"}));
        QCOMPARE(sets->currentText(), QStringLiteral("Урок 2 — апостроф"));
        // Looks at the folder above the classes, hidden entries included, so anything made by the
        // refused name would show.
        QCOMPARE(
            QDir(room.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{"5-А", "6-Б"}));
        QVERIFY(QFile::remove(home_.filePath(QStringLiteral("etc/lorvin/lorvin.conf"))));
    }

    // A failed save says which file and what to do, and leaves nothing half-written.
    void saveFails_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("class folder not writable") << QStringLiteral("read-only");
        QTest::newRow("exercise name is a folder") << QStringLiteral("folder");
    }
    void saveFails() {
        QFETCH(QString, fault);
        QTemporaryDir room;
        writeFile(home_.filePath(QStringLiteral("etc/lorvin/lorvin.conf")),
                  "[class]\nfolder=" + QFile::encodeName(room.path()) + "\n");
        const QString task = room.filePath(QStringLiteral("correct1.txt"));
        // Makes a folder named correct1.txt with a file in it. A folder that is not empty cannot
        // be replaced by a file, so the save must fail although the class folder itself can be
        // written to.
        if (fault == QStringLiteral("folder"))
            writeFile(task + QStringLiteral("/inside"), "kept");
        const auto readable =
            QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
        // In the read-only case no one may write here. In the other case users who are not the
        // owner may, so that only the folder in the way can stop the save.
        QVERIFY(QFile::setPermissions(room.path(), fault == QStringLiteral("read-only")
                                                       ? readable
                                                       : readable | QFile::WriteOther));
        ExercisePage page;
        enter(page, QStringLiteral("Кіт\nКит\n"));
        QStringList said;
        {
            // Permission bits do not hold root back, so the save runs while this object is alive;
            // the braces end its life before the checks below.
            Unprivileged nobody;
            said = answering([&] { page.save(); });
        }
        QCOMPARE(said.size(), 1);
        // The message has to name what stands in the way: the exercise's own name if it is a
        // folder, otherwise the class folder.
        const QString expected = fault == QStringLiteral("folder") ? task : room.path();
        QVERIFY2(said[0].contains(expected), qPrintable(said[0]));
        // Either wording will do, as both tell the teacher that the exercise on the disk has not
        // changed.
        QVERIFY2(said[0].contains(QStringLiteral("Вправу не збережено")) ||
                     said[0].contains(QStringLiteral("Файл лишився, яким був")),
                 qPrintable(said[0]));
        // Hidden files are listed too, so a temporary file left behind would show. The folder
        // correct1.txt is not counted, since only files are asked for.
        QCOMPARE(QDir(room.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList());
        // What was inside the folder must have outlived the attempt; in the read-only case there
        // was never such a file.
        QCOMPARE(readAll(task + QStringLiteral("/inside")),
                 fault == QStringLiteral("folder") ? QByteArray("kept") : QByteArray("(missing)"));
        // The owner gets the right to write back, which the temporary folder needs in order to
        // remove its contents at the end.
        QFile::setPermissions(room.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QFile::remove(home_.filePath(QStringLiteral("etc/lorvin/lorvin.conf"))));
    }
};

// The page is made of widgets, which need the full application object that this macro makes.
QTEST_MAIN(TestTeacherWindow)
#include "test_teacherwindow.moc"
