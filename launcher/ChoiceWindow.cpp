/*
 * Asks one question at a time and turns the picked row into the folder to start in. A picked set
 * ends the dialog; a picked class goes to Choice::inClass(), whose answer either ends it too or is
 * shown in the same window. accept() looks the row up in step_, so showStep() must replace step_
 * and the list together. The results are set just before QDialog::accept() and stay empty after a
 * cancel.
 */
#include "ChoiceWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace launcher {

// Keeps a reference to choice, which must outlive the window.
ChoiceWindow::ChoiceWindow(const Choice &choice, const Step &step, QWidget *parent)
    : QDialog(parent), choice_(choice), prompt_(new QLabel(this)), list_(new QListWidget(this)) {
    auto *hint =
        new QLabel(QStringLiteral("Стрілки ↑ ↓ — вибір, Enter — далі, Esc — скасувати."), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(list_);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    prompt_->setBuddy(list_);
    list_->setMinimumSize(360, 220);
    connect(buttons, &QDialogButtonBox::accepted, this, &ChoiceWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ChoiceWindow::reject);
    // Enter reaches the dialog's default button (the list passes it on); a double click too.
    connect(list_, &QListWidget::itemDoubleClicked, this, &ChoiceWindow::accept);
    showStep(step);
}

void ChoiceWindow::showStep(const Step &step) {
    step_ = step;
    const bool classes = step.kind == Step::AskClass;
    setWindowTitle(classes ? QStringLiteral("Вибір класу — LORVIN")
                           : QStringLiteral("Вибір вправ — LORVIN"));
    prompt_->setText(classes ? QStringLiteral("&Оберіть свій клас:")
                             : QStringLiteral("&Оберіть вправи:"));
    list_->clear();
    for (const Place &place : step.places)
        list_->addItem(place.name);
    // Without a current row accept() would do nothing, so Enter would seem dead until the user
    // picked one.
    list_->setCurrentRow(step.preselected);
    list_->setFocus();
}

void ChoiceWindow::accept() {
    const int row = list_->currentRow();
    if (row < 0 || row >= step_.places.size())
        return;
    const QString chosen = step_.places[row].path;
    if (step_.kind == Step::AskSet) {
        folder_ = chosen;
        class_ = step_.folder;
        QDialog::accept();
        return;
    }
    // A class with at most one set needs no second question.
    const Step next = choice_.inClass(chosen);
    if (next.kind == Step::Start) {
        folder_ = next.folder;
        class_ = chosen;
        QDialog::accept();
        return;
    }
    showStep(next);
}

} // namespace launcher
