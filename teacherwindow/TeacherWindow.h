// The teachers' window: its tabs, the exercises and the class's results.
#pragma once

#include <QMainWindow>

class ExercisePage;
class QTabWidget;

class TeacherWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TeacherWindow(QWidget *parent = nullptr);

    ExercisePage *exercises() const { return exercises_; }

private:
    QTabWidget *tabs_ = nullptr;
    ExercisePage *exercises_ = nullptr;
};
