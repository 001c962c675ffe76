// A main window in a private working folder with fake platform services, the ways to drive it,
// and the table of its four screens.
#pragma once

#include "Fakes.h"
#include "Files.h"
#include "Gauge.h"
#include "KeyEdit.h"
#include "Main.h"
#include "Typing.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

// The main window's four screen states.
enum class Screen { Menu, Chosen, Running, Finished };

// What each state shows: each control hidden, shown and enabled, or shown and disabled, and
// which control is the window's active one. Controls that a state does not change keep what they
// had; the exercise buttons are the chosen one (the last clicked) and the other three.
namespace screens {

enum Look { Hidden, Shown, Disabled };

struct Row {
    const char *control;
    Look menu, chosen, running, finished;
};

inline constexpr Row Table[] = {
    // control          Menu    Chosen    Running   Finished
    {"chosen exercise", Shown, Disabled, Disabled, Disabled},
    {"other exercises", Shown, Hidden, Hidden, Hidden},
    {"Label1", Shown, Shown, Shown, Shown},
    {"StringGrid1", Shown, Shown, Shown, Shown},
    {"ButStart", Hidden, Shown, Hidden, Hidden},
    {"ButNext", Hidden, Shown, Hidden, Shown},
    {"Edit1", Hidden, Hidden, Shown, Hidden},
    {"Edit2", Hidden, Hidden, Shown, Hidden},
    {"spEnter", Hidden, Hidden, Shown, Hidden},
    {"spInsert", Hidden, Hidden, Shown, Shown},
    {"stInsert", Hidden, Hidden, Shown, Shown},
    {"StaticText1", Hidden, Hidden, Shown, Shown},
    {"StaticText2", Hidden, Hidden, Shown, Shown},
    {"Label2", Hidden, Hidden, Shown, Shown},
    {"Gauge", Hidden, Hidden, Shown, Shown},
};

// The focused control of each state, in the order of Screen.
inline constexpr const char *Focus[] = {"But1st", "ButStart", "Edit2", "ButNext"};

} // namespace screens

struct WindowFixture {
    TempWorkDir dir;
    FakeServices fakes;
    std::unique_ptr<TForm1> form;

    WindowFixture() {
        Trainer() = TrainerState{};
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
    }
    ~WindowFixture() {
        // Leave no run behind, so closing the window plays nothing.
        Trainer().Running = false;
        form.reset();
    }

    // -- the window's controls and state

    // A control, a timer or the popup menu, by its object name.
    template <typename W = QWidget> W *get(const char *name) const {
        W *w = form->findChild<W *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    controls::KeyEdit *edit1() const { return get<controls::KeyEdit>("Edit1"); }
    controls::KeyEdit *edit2() const { return get<controls::KeyEdit>("Edit2"); }
    controls::Gauge *gauge() const { return get<controls::Gauge>("Gauge"); }
    QTableWidget *grid() const { return get<QTableWidget>("StringGrid1"); }
    QString shown(const char *label) const { return get<QLabel>(label)->text(); }
    QTimer *timer(const char *name) const { return get<QTimer>(name); }
    bool visible(const char *name) const { return get(name)->isVisible(); }
    TrainerState &state() const { return Trainer(); }

    // The grid's ten result rows as "name|score".
    QStringList gridRows() const {
        QStringList rows;
        for (int row = 0; row < 10; ++row)
            rows << grid()->item(row, 0)->text() + u'|' + grid()->item(row, 1)->text();
        return rows;
    }

    // How the window differs from the state's column of the table; empty when it does not.
    QString differencesFrom(Screen screen) const {
        static const char *const names[] = {"Menu", "Chosen", "Running", "Finished"};
        static const char *const looks[] = {"hidden", "shown", "disabled"};
        const int s = int(screen);
        QStringList differences;
        const auto compare = [&](const char *control, QWidget *w, screens::Look expected) {
            const screens::Look look = !w->isVisible()  ? screens::Hidden
                                       : w->isEnabled() ? screens::Shown
                                                        : screens::Disabled;
            if (look != expected)
                differences << QStringLiteral("%1: %2 is %3, not %4")
                                   .arg(names[s], control, looks[look], looks[expected]);
        };
        static const char *const exercises[] = {"But1st", "But2nd", "But3rd", "But4th"};
        for (const screens::Row &row : screens::Table) {
            const screens::Look expected =
                std::array{row.menu, row.chosen, row.running, row.finished}[size_t(s)];
            const bool chosen = !qstrcmp(row.control, "chosen exercise");
            if (chosen || !qstrcmp(row.control, "other exercises")) {
                for (int k = 1; k <= 4; ++k)
                    if ((k == state().TaskNo) == chosen)
                        compare(exercises[k - 1], get(exercises[k - 1]), expected);
            } else {
                compare(row.control, get(row.control), expected);
            }
        }
        // The window's active control: the keyboard's once the window is active again.
        QWidget *focus = form->focusWidget();
        if (form->isActiveWindow() && QApplication::focusWidget() != focus)
            differences << QStringLiteral(
                               "%1: the keyboard is not with the window's active control")
                               .arg(names[s]);
        if (focus != get(screens::Focus[s]))
            differences << QStringLiteral("%1: the focus is on %2, not %3")
                               .arg(names[s], focus ? focus->objectName() : QStringLiteral("none"),
                                    screens::Focus[s]);
        return differences.join(QStringLiteral("; "));
    }

    // -- files in the working folder

    // A task file from UTF-8 lines, written in Windows-1251 with CR LF.
    void task(int kind, const QStringList &lines) const {
        dir.write(QStringLiteral("correct%1.txt").arg(kind), FileOfLines(lines));
    }
    // A results file from "name|score" rows.
    void results(int kind, const QStringList &rows) const {
        dir.write(QStringLiteral("res%1.dat").arg(kind), ResultsFile(rows));
    }
    // The kind's results file as "name|score" rows.
    QStringList saved(int kind) const {
        return RowsOfFile(dir.read(QStringLiteral("res%1.dat").arg(kind)));
    }

    // -- acting as the user

    void click(const char *button) const {
        QTest::mouseClick(get<QPushButton>(button), Qt::LeftButton);
    }
    void choose(int kind) const {
        static const char *const buttons[] = {"But1st", "But2nd", "But3rd", "But4th"};
        click(buttons[kind - 1]);
    }
    void start(int kind = 1) const {
        choose(kind);
        click("ButStart");
    }

    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) const {
        QTest::keyClick(edit2(), k, mods);
    }
    void type(const QString &text) const { Type(edit2(), text); }

    // Puts the correct line into the line to correct, with no key counted.
    void correctLine() const { edit2()->setText(edit1()->text()); }

    // Ends the run: each line made right and accepted with Enter until the run ends. With a
    // score, the score clock ticks once, before the first Enter, when the time passed since Start
    // makes it show that score; no tick follows, so that is the score the run records. Without
    // one the clock never ticks. Returns the lines accepted, or -1 if the run outlasts `limit`.
    int finish(std::optional<std::int32_t> score = {}, int limit = 1000) {
        if (score && state().Running)
            tickAt(*score);
        for (int accepted = 0; accepted <= limit; ++accepted) {
            if (!state().Running)
                return accepted;
            correctLine();
            key(Qt::Key_Return);
        }
        return -1;
    }

    // One tick of the score clock, once as much time has passed since Start as makes it show
    // `score` with the keys counted so far.
    void tickAt(std::int32_t score) {
        const std::int64_t seconds = std::int64_t(score) - 1 - state().KeyCount;
        const std::int64_t wait = state().StartTicks + seconds * 1000 - fakes.monotonicMs();
        if (seconds < 0 || wait < 0 || wait >= 24 * 3600 * 1000)
            qFatal("a score of %d cannot come from the clock now", score);
        const platform::UtcTime t = fakes.now;
        const std::int64_t at =
            (((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond + wait) %
            (24 * 3600 * 1000);
        fakes.now = {int(at / 3600000), int(at / 60000 % 60), int(at / 1000 % 60), int(at % 1000)};
        form->Timer2Timer();
    }

    // Answers the next name dialog by typing the name and Enter, once it is open.
    void answerNameDialog(const QString &name) const {
        // Gone with the window, so that a dialog never asked for cannot be answered later.
        QTimer::singleShot(0, form.get(), [name] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            // It takes keys once it has the keyboard.
            QVERIFY(GiveKeyboard(dialog));
            QLineEdit *field = dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"));
            QVERIFY(field);
            Type(field, name);
            QTest::keyClick(field, Qt::Key_Return);
        });
    }
};
