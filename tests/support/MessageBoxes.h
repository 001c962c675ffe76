// The message boxes a window brings up in a test, answered as a user would.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <functional>

// Answers every message box that comes up while `act` runs, with the button `answer` or else its
// default button, and returns their texts in order.
inline QStringList answering(const std::function<void()> &act,
                             QMessageBox::StandardButton answer = QMessageBox::NoButton) {
    QStringList texts;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            texts << box->text();
            QAbstractButton *chosen =
                answer != QMessageBox::NoButton ? box->button(answer) : box->defaultButton();
            chosen ? chosen->click() : box->accept();
        }
    });
    timer.start();
    act();
    return texts;
}
