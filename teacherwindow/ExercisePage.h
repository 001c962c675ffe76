// The exercises tab: the teacher's text becomes an exercise, shown as the pupil will meet it,
// with the check's remarks; it can be tried in the trainer and saved for the pupils.
#pragma once

#include "Draft.h"

#include <QWidget>

#include <memory>

class PairModel;
class QComboBox;
class QLabel;
class QListView;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class SystemTools;
class QTimer;

class ExercisePage : public QWidget {
    Q_OBJECT
public:
    explicit ExercisePage(QWidget *parent = nullptr);
    ~ExercisePage() override;

    int kind() const;
    const Draft &draft() const { return draft_; }
    // Builds the exercise now rather than after the pause in typing.
    void rebuild();

public slots:
    // Asks for a text file and opens it.
    void openFile();
    // Puts the text of the file into the page, in its code page; says in a message box why not.
    void openText(const QString &name);
    void tryOut();
    void save();

private:
    void changed();
    void showDraft();
    // The classes this account may save into, and the sets of the class chosen.
    void showPlaces();
    void showSets();
    // Mends the teacher's text as its conversion would: one line (from 1), or all (0).
    void mend(qint64 line);

    QPlainTextEdit *text_ = nullptr;
    QComboBox *kind_ = nullptr;
    QComboBox *mode_ = nullptr;
    QSpinBox *fewest_ = nullptr;
    QSpinBox *most_ = nullptr;
    QSpinBox *seed_ = nullptr;
    QComboBox *class_ = nullptr;
    QComboBox *set_ = nullptr;
    QListView *pairs_ = nullptr;
    PairModel *model_ = nullptr;
    QListWidget *remarks_ = nullptr;
    QLabel *summary_ = nullptr;
    QPushButton *try_ = nullptr;
    QPushButton *save_ = nullptr;
    QPushButton *mendLine_ = nullptr;
    QPushButton *mendAll_ = nullptr;
    // The remarks as listed: the check's, and the mends (true) that a button makes.
    std::vector<std::pair<TaskRemark, bool>> shown_;
    QTimer *pause_ = nullptr;
    std::unique_ptr<SystemTools> tools_;
    Draft draft_;
};
