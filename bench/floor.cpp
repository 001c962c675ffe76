// The floor: the least a Qt Widgets program with the trainer's kinds of controls costs. Two line
// edits, a 2 x 11 table, a progress bar, two score-like displays and two timers in a window of the
// trainer's size and caption.
//
//   bench_floor          menu-like state: timers stopped, the focus on the table (no caret).
//   bench_floor --run    run-like state: the 200 ms and 500 ms timers running, the second line
//                        edit focused (its caret blinks, as the trainer's edited line does).
//   bench_floor --run --pairs FILE
//                        the same with the lines of FILE (UTF-8, a correct and a faulty line
//                        for each pair): the first pair is shown, and Enter with the two lines
//                        equal shows the next, as the trainer's next pair (its progress bar
//                        stays: the bare line edits' new text is the reference for key to
//                        pixels).
//
// The line edits carry the face the trainer's edit lines must have (Arial, 21 pixels), empty in
// the menu-like state and holding a task-like line in the run-like one. The timers do the visible
// part of the trainer's work: the 200 ms one sets a two-letter code (unchanged after the first
// tick) and the 500 ms one shows a new number each time.
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const bool run = argc > 1 && std::strcmp(argv[1], "--run") == 0;
    QStringList pairs;
    if (run && argc > 3 && std::strcmp(argv[2], "--pairs") == 0) {
        QFile f(QString::fromLocal8Bit(argv[3]));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "bench_floor: cannot read %s\n", argv[3]);
            return 1;
        }
        pairs = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (pairs.size() < 2)
            return 1;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Тренажер редагування тексту LORVIN v1.00c"));
    window.setFixedSize(653, 317);

    QFont lineFont(QStringLiteral("Arial"));
    lineFont.setPixelSize(21);
    auto *correct = new QLineEdit(&window);
    correct->setGeometry(0, 46, 650, 32);
    correct->setFont(lineFont);
    correct->setReadOnly(true);
    auto *edited = new QLineEdit(&window);
    edited->setGeometry(0, 80, 650, 32);
    edited->setFont(lineFont);
    if (run) {
        correct->setText(QStringLiteral("Рядок завдання, у якому учень виправляє помилки, "
                                        "набраний кирилицею."));
        edited->setText(QStringLiteral("Рядок завданя, у якому учень виправляе помилки, "
                                       "набраний кирилицею."));
        edited->setCursorPosition(0);
    }
    auto *code = new QLabel(&window);
    code->setGeometry(14, 128, 51, 49);
    auto *score = new QLabel(&window);
    score->setGeometry(80, 128, 129, 49);

    auto *bar = new QProgressBar(&window);
    bar->setGeometry(4, 279, 489, 25);
    bar->setRange(0, 100);

    qsizetype next = 0;
    const auto showPair = [&] {
        correct->setText(pairs[next]);
        correct->setCursorPosition(0);
        edited->setText(pairs[next + 1]);
        edited->setCursorPosition(0);
        next += 2;
    };
    if (!pairs.isEmpty()) {
        showPair();
        QObject::connect(edited, &QLineEdit::returnPressed, edited, [&] {
            if (edited->text() == correct->text() && next + 1 < pairs.size())
                showPair();
        });
    }

    auto *table = new QTableWidget(10, 2, &window);
    table->setGeometry(500, 115, 153, 202);
    table->verticalHeader()->hide();
    table->setHorizontalHeaderLabels({QStringLiteral("Ім'я"), QStringLiteral("рез.")});
    for (int row = 0; row < 10; ++row) {
        table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("Ніякий")));
        table->setItem(row, 1, new QTableWidgetItem(QStringLiteral("99999")));
    }

    QTimer timer200;
    QTimer timer500;
    timer200.setInterval(200);
    timer500.setInterval(500);
    int ticks = 0;
    QObject::connect(&timer200, &QTimer::timeout, code, [code] { code->setText("En"); });
    QObject::connect(&timer500, &QTimer::timeout, score,
                     [score, &ticks] { score->setText(QString::number(++ticks)); });

    if (run) {
        edited->setFocus();
        timer200.start();
        timer500.start();
    } else {
        table->setFocus();
    }
    window.show();
    return app.exec();
}
