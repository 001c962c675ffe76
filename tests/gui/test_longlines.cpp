// Lines wider than the edit lines: the correct line scrolls with the edited one, so that the part
// of it above the caret is always in view.
#include "WindowFixture.h"

namespace {

// 150 characters that tell their place: "000000000011111111112..." in tens.
QString Numbered() {
    QString text;
    for (int i = 0; i < 150; ++i)
        text += QChar(u'0' + (i / 10) % 10);
    return text;
}

// The caret's place in the edited line, in its own coordinates.
QPoint CaretPoint(QLineEdit *edit) {
    return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
}

// The index of the correct line's character drawn straight above the edited line's caret.
int Above(const WindowFixture &w) {
    w.edit1()->repaint();
    w.edit2()->repaint();
    const QPoint caret = CaretPoint(w.edit2());
    return w.edit1()->cursorPositionAt(QPoint(caret.x(), w.edit1()->height() / 2));
}

} // namespace

class TestLongLines : public QObject {
    Q_OBJECT
private slots:
    void correctLineFollowsCaret_data();
    void correctLineFollowsCaret();
    void nextPairStartsAtItsStart();
};

void TestLongLines::correctLineFollowsCaret_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("caret");
    QTest::newRow("End") << QList<int>{Qt::Key_End} << 151;
    QTest::newRow("End, then back to the start") << QList<int>{Qt::Key_End, Qt::Key_Home} << 0;
    QTest::newRow("End, then 75 to the left")
        << (QList<int>{Qt::Key_End} + QList<int>(76, Qt::Key_Left)) << 75;
    // The wrong Enter puts the caret at the first difference, at the end.
    QTest::newRow("Enter on the wrong line") << QList<int>{Qt::Key_Return} << 150;
}

void TestLongLines::correctLineFollowsCaret() {
    QFETCH(QList<int>, keys);
    QFETCH(int, caret);
    WindowFixture w;
    const QString line = Numbered();
    w.task(1, {line, line + QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("b")});
    w.start();
    QVERIFY(w.edit1()->fontMetrics().horizontalAdvance(line) > 2 * w.edit1()->width());
    for (const int key : keys)
        w.key(Qt::Key(key));
    QCOMPARE(w.edit2()->cursorPosition(), caret);
    // Within two characters: the lines differ, and the caret lies between two characters.
    const int above = Above(w);
    QVERIFY2(
        std::abs(above - std::min(caret, 150)) <= 2,
        qPrintable(QStringLiteral("character %1 above the caret at %2").arg(above).arg(caret)));
}

void TestLongLines::nextPairStartsAtItsStart() {
    WindowFixture w;
    const QString line = Numbered();
    w.task(1, {line, line + QStringLiteral("x"), line, line + QStringLiteral("y")});
    w.start();
    w.key(Qt::Key_End);
    w.key(Qt::Key_Backspace);
    w.key(Qt::Key_Return);
    QCOMPARE(w.edit2()->text(), line + QStringLiteral("y"));
    QCOMPARE(w.edit2()->cursorPosition(), 0);
    QCOMPARE(Above(w), 0);
}

QTEST_MAIN(TestLongLines)
#include "test_longlines.moc"
