// The pairs of a draft as a list, and their look: each pair as the pupil sees it, in the
// trainer's edit line face and width, on the trainer's light ground whatever the desktop's theme,
// the faults marked.
#pragma once

#include "Draft.h"

#include <QAbstractListModel>
#include <QFont>
#include <QStyledItemDelegate>

class PairModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { CorrectRole = Qt::UserRole, FaultyRole, LineRole };
    using QAbstractListModel::QAbstractListModel;

    void setPairs(std::vector<DraftPair> pairs);
    const std::vector<DraftPair> &pairs() const { return pairs_; }
    // The row of the pair that holds a line of the task file, or -1.
    int rowOfLine(qint64 line) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<DraftPair> pairs_;
};

class PairDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PairDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QFont font_;
    int numberWidth_ = 0;
};
