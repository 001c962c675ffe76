// The room of the edit line as the teachers' command measures it (KeyEdit::textRoom and
// textWidth) against what the line itself does: a text that fits is drawn unscrolled with the
// caret at its end; one pixel more and the line scrolls. The window's two lines measure as the
// task line the teachers' tools measure in.
#include "TaskLine.h"
#include "WindowFixture.h"

namespace {

// The line scrolls its text only when it paints: the caret's place at the start of the text,
// asked for before the next paint, tells how far it scrolled with the caret at the end.
int CaretAtStart(controls::KeyEdit *edit) {
    edit->setCursorPosition(0);
    return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
}

int ScrolledBy(controls::KeyEdit *edit, const QString &text) {
    edit->setText(QString());
    edit->repaint();
    const int unscrolled = CaretAtStart(edit);
    edit->setText(text);
    edit->end(false);
    edit->repaint();
    return unscrolled - CaretAtStart(edit);
}

} // namespace

class TestFieldWidth : public QObject {
    Q_OBJECT
private slots:
    void roomIsWhereTheLineScrolls();
    void windowLinesAreTheTaskLine();
};

void TestFieldWidth::roomIsWhereTheLineScrolls() {
    WindowFixture w;
    w.task(1, {QStringLiteral("a"), QStringLiteral("b")});
    w.start();
    controls::KeyEdit *edit = w.edit1();
    const int room = edit->textRoom();
    // The field is 650 pixels wide less its frame and margins.
    QVERIFY2(room > 600 && room < 650, qPrintable(QString::number(room)));

    // A text a little narrower than the room, then every way of adding up to three narrow
    // characters to it: widths on both sides of the room, pixel by pixel.
    QString base;
    while (edit->textWidth(base + QStringLiteral("Ш")) <= room - 16)
        base += QStringLiteral("Ш");
    const QString narrow = QStringLiteral(".,'і1l: ");
    QStringList texts{base};
    for (int round = 0; round < 3; ++round) {
        const QStringList shorter = texts;
        for (const QString &t : shorter)
            for (const QChar c : narrow)
                texts << t + c;
    }
    QSet<int> widths;
    for (const QString &text : texts) {
        const int width = edit->textWidth(text);
        if (std::abs(width - room) > 3 || text.endsWith(u' '))
            continue;
        widths.insert(width);
        QCOMPARE(ScrolledBy(edit, text) == 0, width <= room);
    }
    // The test means something only if both sides of the edge were met.
    QVERIFY(widths.contains(room) && widths.contains(room + 1));
}

void TestFieldWidth::windowLinesAreTheTaskLine() {
    WindowFixture w;
    w.task(1, {QStringLiteral("a"), QStringLiteral("b")});
    w.start();
    const auto line = controls::makeTaskLine();
    const QStringList texts{QStringLiteral("Восени ліс у золотому вбранні, а під ногами шелестить"),
                            QStringLiteral("Пʼять «учнів» — ҐЇЄ WMW iiii ... ,,,"),
                            QStringLiteral(" ")};
    for (controls::KeyEdit *edit : {w.edit1(), w.edit2()}) {
        QCOMPARE(edit->size(), controls::TaskLineSize);
        QCOMPARE(edit->font(), controls::taskLineFont());
        QCOMPARE(edit->textRoom(), line->textRoom());
        for (const QString &text : texts)
            QCOMPARE(edit->textWidth(text), line->textWidth(text));
    }
}

QTEST_MAIN(TestFieldWidth)
#include "test_fieldwidth.moc"
