#include "TeacherWindow.h"

#include "ExercisePage.h"
#include "ResultsTab.h"

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>
#include <QTabWidget>

TeacherWindow::TeacherWindow(QWidget *parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("LORVIN — учителю"));
    tabs_ = new QTabWidget;
    exercises_ = new ExercisePage;
    results_ = new ResultsTab;
    tabs_->addTab(exercises_, QStringLiteral("&Вправи"));
    tabs_->addTab(results_, QStringLiteral("&Результати"));
    setCentralWidget(tabs_);
    // The journal is read when the tab is first shown, not before the window is.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (tabs_->widget(index) == results_ && !results_->loaded())
            results_->reload();
    });

    QMenu *file = menuBar()->addMenu(QStringLiteral("&Файл"));
    QAction *open =
        file->addAction(QStringLiteral("&Відкрити текст…"), exercises_, &ExercisePage::openFile);
    open->setShortcut(QKeySequence::Open);
    QAction *save =
        file->addAction(QStringLiteral("&Зберегти вправу"), exercises_, &ExercisePage::save);
    save->setShortcut(QKeySequence::Save);
    QAction *print = file->addAction(QStringLiteral("&Друкувати результати…"), this, [this] {
        tabs_->setCurrentWidget(results_);
        results_->print();
    });
    print->setShortcut(QKeySequence::Print);
    file->addSeparator();
    QAction *quit = file->addAction(QStringLiteral("Ви&йти"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);
    resize(1200, 760);
}
