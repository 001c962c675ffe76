/*
 * Holds the pairs of a draft as a flat list and paints each one as two boxes, the second below the
 * first, with the line number at the left. A new draft replaces the whole vector under a model
 * reset, so a view drops its old indexes before it asks for rows again. The roles serve plain text
 * and the line number, while the delegate reads the DraftPair straight from the model because it
 * needs the fault ranges, which no role gives. So it paints only where the view's model is a
 * PairModel itself, with no proxy between.
 */
#include "PairModel.h"

#include "TaskLine.h"

#include <QPainter>
#include <QTextLayout>

namespace {

// The trainer's edit line: its face, and its size in the window.
constexpr QSize FieldSize = controls::TaskLineSize;
constexpr int Gap = 4;

QFont fieldFont() {
    return controls::taskLineFont();
}

} // namespace

void PairModel::setPairs(std::vector<DraftPair> pairs) {
    beginResetModel();
    pairs_ = std::move(pairs);
    endResetModel();
}

// A pair covers two lines of the task file in a row: one whose line is 7 answers to 7 and to 8.
// The first match wins.
int PairModel::rowOfLine(qint64 line) const {
    for (std::size_t i = 0; i < pairs_.size(); ++i)
        if (pairs_[i].line == line || pairs_[i].line + 1 == line)
            return int(i);
    return -1;
}

int PairModel::rowCount(const QModelIndex &parent) const {
    // The list is flat, so an item has no rows below it.
    return parent.isValid() ? 0 : int(pairs_.size());
}

QVariant PairModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= int(pairs_.size()))
        return {};
    const DraftPair &pair = pairs_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1\n%2").arg(pair.correct, pair.faulty);
    case CorrectRole:
        return pair.correct;
    case FaultyRole:
        return pair.faulty;
    case LineRole:
        return pair.line;
    default:
        return {};
    }
}

PairDelegate::PairDelegate(QObject *parent) : QStyledItemDelegate(parent), font_(fieldFont()) {
    numberWidth_ = QFontMetrics(QFont()).horizontalAdvance(QStringLiteral("0000")) + 2 * Gap;
}

QSize PairDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    // The three gaps lie above, between and below the two boxes; half a text line more sets the
    // pair apart from the next.
    return {numberWidth_ + FieldSize.width() + 2 * Gap,
            2 * FieldSize.height() + 3 * Gap + option.fontMetrics.height() / 2};
}

void PairDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const {
    const auto *model = qobject_cast<const PairModel *>(index.model());
    if (!model || index.row() >= int(model->pairs().size()))
        return;
    const DraftPair &pair = model->pairs()[std::size_t(index.row())];
    painter->save();
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.highlight());
    painter->setPen(option.palette.color(
        option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect number(option.rect.left() + Gap, option.rect.top() + Gap, numberWidth_ - 2 * Gap,
                       FieldSize.height());
    painter->drawText(number, Qt::AlignRight | Qt::AlignVCenter, QString::number(pair.line));

    // The two lines on the trainer's ground: red the correct one, black the one to correct.
    const auto field = [&](int row, const QString &text, const QColor &ink,
                           const std::vector<std::pair<qsizetype, qsizetype>> &faults) {
        const QRect box(option.rect.left() + numberWidth_,
                        option.rect.top() + Gap + row * (FieldSize.height() + Gap),
                        FieldSize.width(), FieldSize.height());
        painter->fillRect(box, Qt::white);
        painter->setPen(QColor(0x80, 0x80, 0x80));
        // A one-pixel outline is drawn a pixel past the rectangle's width and height, so it is
        // shrunk to stay inside the box.
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        QTextLayout layout(text, font_);
        QTextOption textOption;
        textOption.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(textOption);
        layout.beginLayout();
        // No width is set, so the text is not wrapped to the box; the clip below cuts off what
        // runs past the border.
        QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid())
            return;
        const QPointF origin(box.left() + 4, box.top() + (box.height() - line.height()) / 2);
        painter->setClipRect(box.adjusted(1, 1, -1, -1));
        // Each fault is a start and a length in characters. With length 0, x1 equals x0 and the
        // mark is 2 + 2 = 4 pixels wide, beginning one pixel left of the spot. The marks come
        // before the text, or they would cover it.
        for (const auto &[start, length] : faults) {
            const qreal x0 = line.cursorToX(int(start));
            const qreal x1 = line.cursorToX(int(start + length));
            // A mark at least as wide as a thin stroke, so that a removed character shows too.
            const QRectF mark(origin.x() + x0 - 1, box.top() + 3, std::max(x1 - x0, 2.0) + 2,
                              box.height() - 6);
            painter->fillRect(mark, QColor(0xFF, 0xE0, 0x60));
            painter->fillRect(QRectF(mark.left(), mark.bottom() - 2, mark.width(), 2),
                              QColor(0xD0, 0x40, 0x00));
        }
        painter->setPen(ink);
        line.draw(painter, origin);
        painter->setClipping(false);
    };
    field(0, pair.correct, Qt::red, {});
    field(1, pair.faulty, Qt::black, pair.faults);
    painter->restore();
}
