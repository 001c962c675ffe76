// A main window in a private working folder with fake platform services, and ways to drive it.
#pragma once

#include "Fakes.h"
#include "Gauge.h"
#include "KeyEdit.h"
#include "Main.h"
#include "TextFile.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

// The lines of a file as the program writes them, each ended by CR LF.
inline QStringList Lines(const QByteArray &bytes) {
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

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

    // A task file from UTF-8 lines, written in Windows-1251 with CR LF.
    void task(int kind, const QStringList &lines) const {
        std::vector<QByteArray> bytes;
        for (const QString &line : lines)
            bytes.push_back(toCp1251Line(line));
        dir.write(QStringLiteral("correct%1.txt").arg(kind), joinLines(bytes));
    }

    void click(const char *button) const {
        QTest::mouseClick(get<QPushButton>(button), Qt::LeftButton);
    }

    void start(int kind = 1) const {
        static const char *buttons[] = {"But1st", "But2nd", "But3rd", "But4th"};
        click(buttons[kind - 1]);
        click("ButStart");
    }

    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) const {
        QTest::keyClick(edit2(), k, mods);
    }
    // Types any text, Cyrillic included, one key event per character.
    void type(const QString &text) const {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit2(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Answers the next name dialog by typing the name and Enter, once it is open.
    void answerNameDialog(const QString &name) const {
        QTimer::singleShot(0, [name] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QLineEdit *field = dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"));
            QVERIFY(field);
            for (const QChar c : name)
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            QTest::keyClick(field, Qt::Key_Return);
        });
    }

    bool visible(const char *name) const { return get(name)->isVisible(); }
    TrainerState &state() const { return Trainer(); }
};
