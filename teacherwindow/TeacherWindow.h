// The teachers' window: its tabs, the exercises and the class's results.
#pragma once

#include <QMainWindow>

class ExercisePage;
class ResultsTab;
class QTabWidget;

class TeacherWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TeacherWindow(QWidget *parent = nullptr);

    ExercisePage *exercises() const { return exercises_; }
    // The results tab, made (and its journal read) at the first call.
    ResultsTab *results();

private:
    QTabWidget *tabs_ = nullptr;
    ExercisePage *exercises_ = nullptr;
    QWidget *resultsPage_ = nullptr;
    ResultsTab *results_ = nullptr;
};
