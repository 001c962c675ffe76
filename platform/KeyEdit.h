// A single-line edit that reports its keys the way a Windows edit line does: keyDown for every
// key that goes down while it has the focus, keyPress for every character it is about to
// receive, before the character takes effect. It never selects its text on receiving the focus,
// shows its own context menu in place of the edit menu, and takes no text by middle click or drop.
#pragma once

#include <QLineEdit>

#include <optional>

class QMenu;

namespace platform {

class KeyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit KeyEdit(QWidget *parent = nullptr);

    void setPopupMenu(QMenu *menu) { popup_ = menu; }

    // The character a Windows edit would receive for this key, if any.
    static std::optional<QChar> characterOf(const QKeyEvent &event);

signals:
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    void keyPress(QChar key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QMenu *popup_ = nullptr;
};

} // namespace platform
