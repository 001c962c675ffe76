#include "TeacherWindow.h"

#include "ExercisePage.h"

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>
#include <QTabWidget>

TeacherWindow::TeacherWindow(QWidget *parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("LORVIN — учителю"));
    tabs_ = new QTabWidget;
    exercises_ = new ExercisePage;
    tabs_->addTab(exercises_, QStringLiteral("&Вправи"));
    setCentralWidget(tabs_);

    QMenu *file = menuBar()->addMenu(QStringLiteral("&Файл"));
    QAction *open =
        file->addAction(QStringLiteral("&Відкрити текст…"), exercises_, &ExercisePage::openFile);
    open->setShortcut(QKeySequence::Open);
    QAction *save =
        file->addAction(QStringLiteral("&Зберегти вправу"), exercises_, &ExercisePage::save);
    save->setShortcut(QKeySequence::Save);
    file->addSeparator();
    QAction *quit = file->addAction(QStringLiteral("Ви&йти"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);
    resize(1200, 760);
}
