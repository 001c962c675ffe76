// A single-line edit that reports its keys before they take effect: OnKeyDown for every key that
// goes down while it has the focus, OnKeyPress for every character it is about to receive (the
// characters of characterOf), before the character takes effect. A handler that returns false has
// not run to its end (its error was reported), and the key is then not handled further. A key that
// gives no character changes the text only as Delete and the edit's own cut and paste keys do: so
// every other change is seen by OnKeyPress. It never selects its text on receiving the focus, shows
// its own context menu in place of the edit menu, and takes no text by middle click or drop.
#pragma once

#include "LineScroll.h"

#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace controls {

class KeyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit KeyEdit(QWidget *parent = nullptr);

    void setPopupMenu(QMenu *menu) { popup_ = menu; }

    // The character this key gives the line, if any: the key's text; for Ctrl with a letter or
    // one of @ [ \ ] ^ _, the control code (1 to 26, 0, 27 to 31); Backspace 8 (Ctrl: 127),
    // Enter 13 (Ctrl: 10), Escape 27, Space 32; none for Tab, Delete, Alt or Meta combinations,
    // and keys with no text.
    static std::optional<QChar> characterOf(const QKeyEvent &event);
    // The same key without its text, which a line edit then types nowhere.
    static std::unique_ptr<QKeyEvent> withoutText(const QKeyEvent &event);

    // The width its text may take, in pixels, before the line scrolls; and the width a text
    // takes there: as the line edit lays out its text and scrolls it when painting.
    int textRoom() const;
    int textWidth(const QString &text) const;

    // Whether putting the caret at position would change what the line shows. For a read-only
    // line (its caret is not drawn) with no selection, only a scroll would: not when the whole
    // text fits, nor when the position lies in the part in view at the last paint. Moving the
    // caret repaints the whole line all the same, so a line that follows another's caret moves
    // its own only when this holds.
    bool caretMoveShows(int position) const;

    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
    std::function<bool(QChar key)> OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Runs the handlers for the key; false when one of them did not run to its end.
    bool reportKey(const QKeyEvent &event);

    // A text laid out as the line lays it out, kept while the text and the face last; and
    // whether its characters all run left to right, so that a later position lies further right.
    struct LaidOut {
        QString text;
        QFont font;
        std::unique_ptr<QTextLayout> layout;
        bool leftToRight = false;
    };
    const LaidOut &laidOut(const QString &text) const;
    // The line edit's own reckoning of its scroll, repeated for the paints since the last time.
    void reckonScroll() const;

    QMenu *popup_ = nullptr;
    mutable LaidOut laidOut_;
    // Each paint of the read-only line notes its caret and room; the notes, all of one text, go
    // through the scroll rule when next asked (laying the text out at each paint would cost every
    // new text its time). After a change of caret, text, size or face since the last paint, what
    // the line shows is not known, and a move is taken to show.
    struct Painted {
        int caret;
        int room;
    };
    mutable std::vector<Painted> painted_;
    mutable QString paintedText_;
    mutable LineScroll scroll_;
    bool changedSincePaint_ = true;
};

} // namespace controls
