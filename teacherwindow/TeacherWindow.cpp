/*
 * Builds the window's two tabs and its file menu, and puts off making the results tab until
 * something needs it. An empty page holds that tab's place; switching to it or choosing to print
 * calls results(), which fills the page once and returns the same tab afterwards.
 */
#include "TeacherWindow.h"

#include "ExercisePage.h"
#include "ResultsTab.h"

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>
#include <QTabWidget>
#include <QVBoxLayout>

TeacherWindow::TeacherWindow(QWidget *parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("LORVIN — учителю"));
    tabs_ = new QTabWidget;
    exercises_ = new ExercisePage;
    // The results tab is made, and the journal read, when the tab is first shown: a window
    // with both from the start showed some 5 ms later.
    resultsPage_ = new QWidget;
    auto *page = new QVBoxLayout(resultsPage_);
    page->setContentsMargins(0, 0, 0, 0);
    tabs_->addTab(exercises_, QStringLiteral("&Вправи"));
    tabs_->addTab(resultsPage_, QStringLiteral("&Результати"));
    setCentralWidget(tabs_);
    // The page is compared by its widget, not its number, so the order of the tabs may change
    // freely.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (tabs_->widget(index) == resultsPage_)
            results();
    });

    QMenu *file = menuBar()->addMenu(QStringLiteral("&Файл"));
    QAction *open =
        file->addAction(QStringLiteral("&Відкрити текст…"), exercises_, &ExercisePage::openFile);
    open->setShortcut(QKeySequence::Open);
    QAction *save =
        file->addAction(QStringLiteral("&Зберегти вправу"), exercises_, &ExercisePage::save);
    save->setShortcut(QKeySequence::Save);
    // Switching tabs may already have made the results through currentChanged. When their tab is
    // in front no signal comes, so results() is called here in either case.
    QAction *print = file->addAction(QStringLiteral("&Друкувати результати…"), this, [this] {
        tabs_->setCurrentWidget(resultsPage_);
        results()->print();
    });
    print->setShortcut(QKeySequence::Print);
    file->addSeparator();
    QAction *quit = file->addAction(QStringLiteral("Ви&йти"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);
    resize(1200, 760);
}

ResultsTab *TeacherWindow::results() {
    if (!results_) {
        results_ = new ResultsTab;
        // The layout gives the tab to the page as its child, which deletes it with the window.
        resultsPage_->layout()->addWidget(results_);
        results_->reload();
    }
    return results_;
}
