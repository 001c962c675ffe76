// The main window: the choice of exercise, the drill, its clocks and the results display.
#pragma once

#include "ReShow.h"
#include "Vocabulary.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>

struct String2;
class QPushButton;

namespace Ui {
class TForm1;
}

// What the window's handlers share for the life of the process.
struct TrainerState {
    std::int32_t TaskNo = 0;
    // Keys that reached the edited line plus 50 for each rejected Enter, in the current run.
    std::int32_t KeyCount = 0;
    platform::UtcTime StartTime;
    // The monotonic clock at Start: the score's seconds are counted on it.
    std::int64_t StartTicks = 0;
    bool Running = false;
    bool InsertMode = false;
    TElemRes CurRes;
    TResults Results;

    // For the class journal, kept apart: the keys counted in the current run (each rejected
    // Enter among them), the Enters rejected, and the pairs made right.
    std::int32_t Keys = 0;
    std::int32_t RejectedEnters = 0;
    std::int64_t PairsDone = 0;
    // What the score clock's last tick reckoned CurRes.Score from; seconds with the score's 1.
    struct ScoreParts {
        std::int64_t keys = 0;
        std::int64_t rejectedEnters = 0;
        std::int64_t seconds = 0;
    } CurParts;
    // The run's task file: its text's SHA-256 in hex, and its first line.
    QString TaskSha256;
    QString TaskFirstLine;
    // The name typed for the run's result, and the place it won (0: none).
    QString TypedName;
    int Place = 0;
};

TrainerState &Trainer();

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    void But1stClick() { ChooseExercise(1); }
    void But2ndClick() { ChooseExercise(2); }
    void But3rdClick() { ChooseExercise(3); }
    void But4thClick() { ChooseExercise(4); }
    void ButNextClick();
    void ButStartClick();
    void Edit2KeyPress(QChar Key);
    void Edit2KeyDown(int Key, Qt::KeyboardModifiers Shift);
    void Timer1Timer();
    void Timer2Timer();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FollowCaret();
    void FormCloseQuery();
    void ChooseExercise(int k);
    void ChooseTask();
    void EnableTaskButtons(bool Value);
    void ClearResults();
    void ShowResults();
    void RecordResult();
    // How a save waits for a classmate's: the window answers its close box and the end signals,
    // and takes no other input; false once it is asked to end.
    bool PauseForSave(int ms);
    void EndOfRun();
    // Appends the run's row to the class journal; returns why it could not, or an empty text.
    QString JournalRun(bool completed, bool pairsKnown = true);
    // NextPair, and the end of the run without a result when the task file fails to read.
    String2 ReadNextPair();
    void AbandonRun();
    void SetCell(int column, int row, const QString &text);
    QPushButton *TaskButton(int k) const;
    void SetUpAppearance();

    Ui::TForm1 *ui;
    QTimer *timer1_ = new QTimer(this);
    QTimer *timer2_ = new QTimer(this);
    bool iconSet_ = false;
    // Within the save of a result; asked to end during it: the window closes once it is over.
    bool saving_ = false;
    bool endAsked_ = false;
};
