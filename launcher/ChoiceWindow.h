// The launcher's window: the classes, then the sets of exercises, as a list to pick from by
// keyboard (arrows, Enter; Escape gives up) or mouse.
#pragma once

#include "Choice.h"

#include <QDialog>

class QLabel;
class QListWidget;

namespace launcher {

class ChoiceWindow : public QDialog {
    Q_OBJECT
public:
    // step: a question (AskClass or AskSet) of choice.
    ChoiceWindow(const Choice &choice, const Step &step, QWidget *parent = nullptr);

    // Accepted: the folder to start the trainer in, and the class it belongs to.
    QString folder() const { return folder_; }
    QString classFolder() const { return class_; }

    void accept() override;

private:
    void showStep(const Step &step);

    const Choice &choice_;
    Step step_;
    QString folder_;
    QString class_;
    QLabel *prompt_;
    QListWidget *list_;
};

} // namespace launcher
