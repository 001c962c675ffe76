// Typing into a widget as a keyboard in any layout delivers it.
#pragma once

#include <QGuiApplication>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <QtTest>

// Activates a window, as a window manager does, and waits until the keyboard is with it. An
// owned window counts as active while its owner has the keyboard, so waiting for it to be active
// is not enough.
inline bool GiveKeyboard(QWidget *window) {
    window->activateWindow();
    return QTest::qWaitFor([window] {
        return window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle();
    });
}

// Each character of the text, Cyrillic included, as one key press and release. QTest::keyClicks
// asserts on text beyond Latin-1.
inline void Type(QWidget *target, const QString &text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
