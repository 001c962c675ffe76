// Typing into a widget as a keyboard in any layout delivers it.
#pragma once

#include <QString>
#include <QWidget>
#include <QtTest>

// Each character of the text, Cyrillic included, as one key press and release. QTest::keyClicks
// asserts on text beyond Latin-1.
inline void Type(QWidget *target, const QString &text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
