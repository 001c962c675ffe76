#include "KeyEdit.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <limits>

namespace controls {

namespace {

// The keys without a character that edit the line: Delete deletes, Shift+Delete cuts, Ctrl+Insert
// copies, Shift+Insert (with Ctrl too) pastes. Every other key without a character leaves the
// text as it is.
enum class Edit { None, Delete, Cut, Copy, Paste };

Edit editOf(const QKeyEvent &event) {
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    if (event.key() == Qt::Key_Delete) {
        if (mods == Qt::NoModifier)
            return Edit::Delete;
        if (mods == Qt::ShiftModifier)
            return Edit::Cut;
    } else if (event.key() == Qt::Key_Insert) {
        if (mods == Qt::ShiftModifier || mods == (Qt::ShiftModifier | Qt::ControlModifier))
            return Edit::Paste;
        if (mods == Qt::ControlModifier)
            return Edit::Copy;
    }
    return Edit::None;
}

// Whether a line edit would change its text for the key by a binding of its own: undo and redo,
// word and line deletes, the cut and paste keys of other keyboards.
bool editsText(const QKeyEvent &event) {
    if (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete)
        return true;
    for (const QKeySequence::StandardKey binding :
         {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut, QKeySequence::Paste,
          QKeySequence::Delete, QKeySequence::Backspace, QKeySequence::DeleteStartOfWord,
          QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine,
          QKeySequence::DeleteCompleteLine})
        if (event.matches(binding))
            return true;
    return false;
}

} // namespace

KeyEdit::KeyEdit(QWidget *parent) : QLineEdit(parent) {
    setAcceptDrops(false);
    // Lines may be of any length; a line edit would cut them at 32767 characters.
    setMaxLength(std::numeric_limits<int>::max());
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { changedSincePaint_ = true; });
    connect(this, &QLineEdit::textChanged, this, [this] {
        // The paints so far were of the text before.
        reckonScroll();
        changedSincePaint_ = true;
    });
}

std::optional<QChar> KeyEdit::characterOf(const QKeyEvent &event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    // Alt combinations are menu keys; Meta (the logo key) combinations give no character either.
    if (mods & (Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    const bool ctrl = mods & Qt::ControlModifier;
    const int key = event.key();
    switch (key) {
    case Qt::Key_Backspace:
        return QChar(ctrl ? 0x7F : 0x08);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(ctrl ? 0x0A : 0x0D);
    case Qt::Key_Escape:
        return QChar(0x1B);
    case Qt::Key_Space:
        return QChar(0x20);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return std::nullopt;
    default:
        break;
    }
    const QString text = event.text();
    if (ctrl) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(key - Qt::Key_A + 1);
        switch (key) {
        case Qt::Key_At:
            return QChar(0x00);
        case Qt::Key_BracketLeft:
            return QChar(0x1B);
        case Qt::Key_Backslash:
            return QChar(0x1C);
        case Qt::Key_BracketRight:
            return QChar(0x1D);
        case Qt::Key_AsciiCircum:
            return QChar(0x1E);
        case Qt::Key_Underscore:
            return QChar(0x1F);
        default:
            break;
        }
        // A letter of another script still sits on a letter key, which gives a control code.
        if (key > 0 && key <= 0xFFFF && QChar(char16_t(key)).isLetter())
            return text.isEmpty() ? QChar(0x00) : text.front();
        return std::nullopt;
    }
    if (text.isEmpty())
        return std::nullopt;
    const QChar c = text.front();
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
        return std::nullopt;
    return c;
}

bool KeyEdit::reportKey(const QKeyEvent &event) {
    if (OnKeyDown && !OnKeyDown(event.key(), event.modifiers()))
        return false;
    const auto c = characterOf(event);
    if (!c || !OnKeyPress)
        return true;
    if (!OnKeyPress(*c))
        return false;
    // Characters beyond the first of a composed key each count as typed.
    if (!(event.modifiers() & Qt::ControlModifier) && c->unicode() >= 0x20)
        for (qsizetype i = 1; i < event.text().size(); ++i)
            if (!OnKeyPress(event.text().at(i)))
                return false;
    return true;
}

std::unique_ptr<QKeyEvent> KeyEdit::withoutText(const QKeyEvent &event) {
    auto bare = std::make_unique<QKeyEvent>(event.type(), event.key(), event.modifiers(),
                                            event.nativeScanCode(), event.nativeVirtualKey(),
                                            event.nativeModifiers(), QString(),
                                            event.isAutoRepeat(), event.count(), event.device());
    bare->setTimestamp(event.timestamp());
    return bare;
}

void KeyEdit::keyPressEvent(QKeyEvent *event) {
    if (!reportKey(*event)) {
        event->accept();
        return;
    }
    if (characterOf(*event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The key reached no handler, so it may change the text only as the editing keys of editOf
    // do. A line edit would type the text of Alt and Meta combinations and of Ctrl with the
    // keypad, and delete words, undo or paste by bindings of its own.
    event->accept();
    switch (editOf(*event)) {
    case Edit::Delete:
        if (!isReadOnly())
            del();
        return;
    case Edit::Cut:
        if (!isReadOnly())
            cut();
        return;
    case Edit::Copy:
        copy();
        return;
    case Edit::Paste:
        if (!isReadOnly())
            paste();
        return;
    case Edit::None:
        break;
    }
    if (editsText(*event))
        return;
    // What is left moves the caret or the selection, or does nothing.
    const auto bare = withoutText(*event);
    QLineEdit::keyPressEvent(bare.get());
    event->setAccepted(bare->isAccepted());
}

void KeyEdit::inputMethodEvent(QInputMethodEvent *event) {
    const QString commit = event->commitString();
    if (commit.isEmpty() || isReadOnly()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Committed text arrives one character at a time, as typed keys would.
    bool first = true;
    for (const QChar c : commit) {
        if (OnKeyPress && !OnKeyPress(c))
            return;
        QInputMethodEvent single;
        if (first)
            single.setCommitString(QString(c), event->replacementStart(),
                                   event->replacementLength());
        else
            single.setCommitString(QString(c));
        first = false;
        QLineEdit::inputMethodEvent(&single);
    }
    if (!event->preeditString().isEmpty()) {
        QInputMethodEvent preedit(event->preeditString(), event->attributes());
        QLineEdit::inputMethodEvent(&preedit);
    }
}

void KeyEdit::focusInEvent(QFocusEvent *event) {
    // A line edit selects all of its text when tabbed into; this one keeps caret and selection.
    const int cursor = cursorPosition();
    const int selStart = selectionStart();
    const int selLength = selectionLength();
    QLineEdit::focusInEvent(event);
    if (selStart >= 0 && selLength > 0) {
        if (selStart == cursor)
            setSelection(selStart + selLength, -selLength);
        else
            setSelection(selStart, selLength);
    } else {
        deselect();
        setCursorPosition(cursor);
    }
}

void KeyEdit::contextMenuEvent(QContextMenuEvent *event) {
    if (popup_)
        popup_->popup(event->globalPos());
    event->accept();
}

void KeyEdit::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void KeyEdit::mouseReleaseEvent(QMouseEvent *event) {
    // The middle button would paste the primary selection.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

int KeyEdit::textRoom() const {
    // QLineEdit paints its text in the style's contents rectangle less the text margins and a
    // margin of 2 pixels on either side, and scrolls once the text's width and a pixel for the
    // caret no longer fit in it.
    constexpr int HorizontalMargin = 2;
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return contents.marginsRemoved(textMargins()).width() - 2 * HorizontalMargin - 1;
}

int KeyEdit::textWidth(const QString &text) const {
    QTextLayout layout(text, font());
    QTextOption option = layout.textOption();
    option.setTextDirection(layoutDirection());
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? qRound(line.naturalTextWidth()) : 0;
}

const KeyEdit::LaidOut &KeyEdit::laidOut(const QString &text) const {
    if (laidOut_.layout && laidOut_.text == text && laidOut_.font == font())
        return laidOut_;
    laidOut_.text = text;
    laidOut_.font = font();
    // As the line edit lays out its text (a single line, trailing spaces kept).
    laidOut_.layout = std::make_unique<QTextLayout>(text, font());
    QTextOption option = laidOut_.layout->textOption();
    option.setTextDirection(layoutDirection());
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    laidOut_.layout->setTextOption(option);
    laidOut_.layout->beginLayout();
    laidOut_.layout->createLine();
    laidOut_.layout->endLayout();
    laidOut_.leftToRight = layoutDirection() == Qt::LeftToRight;
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirFSI:
            laidOut_.leftToRight = false;
            break;
        default:
            break;
        }
    }
    return laidOut_;
}

void KeyEdit::reckonScroll() const {
    if (painted_.empty())
        return;
    const LaidOut &text = laidOut(paintedText_);
    const QTextLine line = text.layout->lineAt(0);
    const int used = qRound(line.naturalTextWidth()) + 1;
    const bool leftAligned = (QStyle::visualAlignment(layoutDirection(), alignment()) &
                              Qt::AlignHorizontal_Mask) == Qt::AlignLeft;
    for (const Painted &p : painted_)
        scroll_.paint(qRound(line.cursorToX(p.caret)), used, p.room, text.leftToRight, leftAligned);
    painted_.clear();
}

void KeyEdit::paintEvent(QPaintEvent *event) {
    QLineEdit::paintEvent(event);
    // Only a read-only line is asked; an edited one would keep a list with every key.
    if (!isReadOnly()) {
        scroll_.lose();
        painted_.clear();
        return;
    }
    // Reckoned when next asked: a layout of the text here would cost every new text its time.
    const int caret = cursorPosition();
    const int room = textRoom() + 1;
    if (painted_.empty() || painted_.back().caret != caret || painted_.back().room != room) {
        if (painted_.size() >= 256)
            reckonScroll();
        paintedText_ = text();
        painted_.push_back({caret, room});
    }
    changedSincePaint_ = false;
}

void KeyEdit::resizeEvent(QResizeEvent *event) {
    changedSincePaint_ = true;
    QLineEdit::resizeEvent(event);
}

void KeyEdit::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        // The paints not yet reckoned were of a layout there is no more.
        if (!painted_.empty()) {
            painted_.clear();
            scroll_.lose();
        }
        changedSincePaint_ = true;
    } else if (event->type() == QEvent::StyleChange) {
        changedSincePaint_ = true;
    }
    QLineEdit::changeEvent(event);
}

bool KeyEdit::caretMoveShows(int position) const {
    if (position == cursorPosition())
        return false;
    if (!isReadOnly() || hasSelectedText() || changedSincePaint_)
        return true;
    reckonScroll();
    const QTextLine line = laidOut(text()).layout->lineAt(0);
    return scroll_.scrollsFor(qRound(line.cursorToX(position)), qRound(line.naturalTextWidth()) + 1,
                              textRoom() + 1);
}

} // namespace controls
