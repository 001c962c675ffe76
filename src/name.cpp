#include "name.h"

#include "ui_name.h"

QString UserName;

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent), ui(new Ui::TAboutForm) {
    ui->setupUi(this);
}

TAboutForm::~TAboutForm() { delete ui; }
