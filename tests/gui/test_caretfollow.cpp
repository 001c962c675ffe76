// A read-only line that follows another's caret moves its own caret only when the move shows
// (KeyEdit::caretMoveShows): it must look exactly like a line whose caret is moved every time,
// and be spared the repaints where nothing scrolls.
#include "WindowFixture.h"

#include "LineScroll.h"

#include <QRandomGenerator>

using Paints = QList<QPoint>; // each: the caret's pixel, the width of the text
Q_DECLARE_METATYPE(Paints)

namespace {

constexpr int Room = 300;

controls::LineScroll Painted(const Paints &paints) {
    controls::LineScroll scroll;
    for (const QPoint &p : paints)
        scroll.paint(p.x(), p.y(), Room, true, true);
    return scroll;
}

// The piece again and again, each time with its number: a text that looks the same when scrolled
// by a piece's width would hide a scroll.
QString Repeated(const QString &piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece + QString::number(i);
    return text;
}

std::unique_ptr<controls::KeyEdit> CorrectLine(const QString &text) {
    auto edit = std::make_unique<controls::KeyEdit>();
    QFont face(QStringLiteral("Arial"));
    face.setPixelSize(21);
    edit->setFont(face);
    edit->setFixedSize(650, 32);
    edit->setReadOnly(true);
    edit->setText(text);
    edit->setCursorPosition(0);
    return edit;
}

// Paints of a widget, seen from outside.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class TestCaretFollow : public QObject {
    Q_OBJECT
private slots:
    void looksAsIfMovedEachTime_data();
    void looksAsIfMovedEachTime();
    void showsExactlyWhereTheLineScrolls_data() { looksAsIfMovedEachTime_data(); }
    void showsExactlyWhereTheLineScrolls();
    void typingInViewLeavesCorrectLineUnpainted();
    void scrollRule_data();
    void scrollRule();
    void scrollsFor_data();
    void scrollsFor();
};

void TestCaretFollow::looksAsIfMovedEachTime_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("Cyrillic, three fields wide")
        << Repeated(QStringLiteral("Рядок завдання, у якому учень виправляє помилки. "), 4);
    QTest::newRow("Latin with ligatures")
        << Repeated(QStringLiteral("office affluent flow fifty waffle "), 6);
    QTest::newRow("combining accents") << Repeated(QStringLiteral("заві\u0301шу ру\u0301ки "), 12);
    QTest::newRow("zero-width spaces and narrow letters")
        << Repeated(QStringLiteral("і\u200Bї\u200B.,ll\u200BШШ "), 20);
    QTest::newRow("Hebrew among Cyrillic") << Repeated(QStringLiteral("слово שלום слово עולם "), 8);
    QTest::newRow("fits whole") << QStringLiteral("Коротко: рядок.");
    QTest::newRow("just wider than the field") << QString(34, QChar(u'Ш'));
}

void TestCaretFollow::looksAsIfMovedEachTime() {
    QFETCH(QString, text);
    const auto always = CorrectLine(text);
    const auto waits = CorrectLine(text);
    always->show();
    waits->show();
    QVERIFY(QTest::qWaitForWindowExposed(always.get()));
    QVERIFY(QTest::qWaitForWindowExposed(waits.get()));

    // Steps of one character (typing, Backspace, arrows), jumps (Home, End, a wrong Enter, a
    // click), now and then two or three moves before the next paint, and a next pair: a new
    // text, shorter or longer, with the caret at its start.
    const QStringList texts{text, text.left(text.size() * 2 / 3), text.mid(text.size() / 3),
                            text + text.left(20)};
    QRandomGenerator random(20);
    int length = int(text.size());
    int caret = 0;
    int spared = 0;
    for (int step = 0; step < 800; ++step) {
        const int moves = random.bounded(8) == 0 ? 2 + random.bounded(2) : 1;
        for (int m = 0; m < moves; ++m) {
            const int kind = random.bounded(40);
            if (kind == 3) {
                const QString next = texts[random.bounded(int(texts.size()))];
                for (controls::KeyEdit *edit : {always.get(), waits.get()}) {
                    edit->setText(next);
                    edit->setCursorPosition(0);
                }
                length = int(next.size());
                caret = 0;
                continue;
            }
            if (kind == 0)
                caret = 0;
            else if (kind == 1)
                caret = length;
            else if (kind == 2)
                caret = random.bounded(length + 1);
            else
                caret = std::clamp(caret + (random.bounded(3) == 0 ? -1 : 1), 0, length);
            always->setCursorPosition(caret);
            if (waits->caretMoveShows(caret))
                waits->setCursorPosition(caret);
            else if (waits->cursorPosition() != caret)
                ++spared;
        }
        const QImage expected = always->grab().toImage();
        const QImage got = waits->grab().toImage();
        QVERIFY2(got == expected,
                 qPrintable(QStringLiteral("step %1, caret at %2").arg(step).arg(caret)));
    }
    // Both lines scroll with the same texts and moves; for a text that runs left to right the
    // waiting one is spared most moves (a text with Hebrew in it is always moved).
    if (!text.contains(QChar(0x05E9)))
        QVERIFY2(spared > 300, qPrintable(QString::number(spared)));
}

void TestCaretFollow::showsExactlyWhereTheLineScrolls() {
    QFETCH(QString, text);
    const auto asked = CorrectLine(text);
    const auto moved = CorrectLine(text);
    asked->show();
    moved->show();
    QVERIFY(QTest::qWaitForWindowExposed(asked.get()));
    QVERIFY(QTest::qWaitForWindowExposed(moved.get()));
    const int length = int(text.size());
    // The part in view is had the same way whatever came before: at the start; a caret at the
    // start, then one far on (the line scrolls to have it at the right edge); a caret at the end,
    // then one back (the line scrolls to have it at the left edge).
    const QList<QList<int>> ways{{0}, {0, length * 2 / 3}, {length, length / 3}};
    const auto bring = [](controls::KeyEdit *edit, const QList<int> &way) {
        for (const int caret : way) {
            edit->setCursorPosition(caret);
            edit->repaint();
        }
    };
    int scrolls = 0;
    for (const QList<int> &way : ways) {
        for (int to = 0; to <= length; ++to) {
            bring(asked.get(), way);
            bring(moved.get(), way);
            const bool shows = asked->caretMoveShows(to);
            const QImage before = moved->grab().toImage();
            moved->setCursorPosition(to);
            const bool changed = moved->grab().toImage() != before;
            scrolls += changed;
            // Never spared a move that shows; for a text that runs left to right, never moved
            // in vain either (a text with Hebrew in it is always moved).
            if (text.contains(QChar(0x05E9)))
                QVERIFY(shows || to == asked->cursorPosition());
            else
                QVERIFY2(shows == changed,
                         qPrintable(QStringLiteral("from %1, to %2: shows %3, changed %4")
                                        .arg(way.last())
                                        .arg(to)
                                        .arg(shows)
                                        .arg(changed)));
        }
    }
    // A text wider than the field was seen to scroll.
    QCOMPARE(scrolls > 0, asked->textWidth(text) > asked->textRoom());
}

void TestCaretFollow::typingInViewLeavesCorrectLineUnpainted() {
    WindowFixture w;
    const QString line =
        Repeated(QStringLiteral("Рядок завдання, у якому учень виправляє помилки. "), 3);
    w.task(1, {line, QStringLiteral("ж") + line, QStringLiteral("а"), QStringLiteral("б")});
    w.start();
    QVERIFY(QTest::qWaitForWindowExposed(w.edit1()->window()));
    QApplication::processEvents();
    PaintCount correct(w.edit1());
    PaintCount edited(w.edit2());
    for (int i = 0; i < 10; ++i) {
        w.key(Qt::Key_Right);
        QApplication::processEvents();
        w.key(Qt::Key_Left);
        QApplication::processEvents();
    }
    QVERIFY(edited.paints >= 20);
    QCOMPARE(correct.paints, 0);
    // Past the end of the part in view the correct line scrolls with the caret.
    w.key(Qt::Key_End);
    QApplication::processEvents();
    QCOMPARE(correct.paints, 1);
}

// The scroll rule alone, in pixels, in a line 300 pixels wide: where the paints leave the part in
// view.
void TestCaretFollow::scrollRule_data() {
    QTest::addColumn<Paints>("paints");
    QTest::addColumn<int>("scroll");
    QTest::newRow("caret in view") << Paints{{100, 1000}} << 0;
    QTest::newRow("caret a pixel short of the right edge") << Paints{{299, 1000}} << 0;
    QTest::newRow("caret at the right edge") << Paints{{300, 1000}} << 1;
    QTest::newRow("caret past the right edge") << Paints{{500, 1000}} << 201;
    QTest::newRow("back left of the part in view") << Paints{{500, 1000}, {100, 1000}} << 100;
    QTest::newRow("back to the first pixel in view") << Paints{{500, 1000}, {201, 1000}} << 201;
    QTest::newRow("a shorter text pulled back to its end")
        << Paints{{800, 1000}, {600, 700}} << 401;
    QTest::newRow("a text that fits with its caret pixel") << Paints{{800, 1000}, {100, 300}} << 0;
    QTest::newRow("a pixel too wide") << Paints{{300, 301}} << 1;
}

void TestCaretFollow::scrollRule() {
    QFETCH(Paints, paints);
    QFETCH(int, scroll);
    QCOMPARE(Painted(paints).scroll(), scroll);
}

// Whether a caret at x would scroll the line from where its paints left it (the part in view
// from 201 to 500 after a caret at 500), and when the scroll is lost (as after a paint of a text
// that runs right to left).
void TestCaretFollow::scrollsFor_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("used");
    QTest::addColumn<bool>("lost");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("left of the part in view") << 200 << 1000 << false << true;
    QTest::newRow("its first pixel") << 201 << 1000 << false << false;
    QTest::newRow("its last pixel (x == room - 1)") << 500 << 1000 << false << false;
    QTest::newRow("right of it (x == room)") << 501 << 1000 << false << true;
    QTest::newRow("a text that fits") << 600 << 300 << false << false;
    QTest::newRow("scroll lost") << 300 << 1000 << true << true;
    QTest::newRow("scroll lost, a text that fits") << 200 << 300 << true << false;
}

void TestCaretFollow::scrollsFor() {
    QFETCH(int, x);
    QFETCH(int, used);
    QFETCH(bool, lost);
    QFETCH(bool, scrolls);
    controls::LineScroll scroll = Painted({{500, 1000}});
    if (lost)
        scroll.paint(100, 1000, Room, false, true);
    QCOMPARE(scroll.scrollsFor(x, used, Room), scrolls);
}

QTEST_MAIN(TestCaretFollow)
#include "test_caretfollow.moc"
