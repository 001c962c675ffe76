#include "Main.h"

#include "Journal.h"
#include "TextFile.h"
#include "Threads.h"
#include "name.h"
#include "ui_Main.h"

#include "EnterClicks.h"
#include "ErrorReport.h"
#include "Fonts.h"
#include "Gauge.h"
#include "KeyEdit.h"
#include "Placement.h"
#include "Services.h"
#include "SharedFile.h"
#include "TaskLine.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QStyle>
#include <QSysInfo>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#ifndef LORVIN_VERSION
#define LORVIN_VERSION ""
#endif

namespace {

const QString Banner = QStringLiteral("© LORVIN, 2003");
const QString EnterHint = QStringLiteral("Натисніть Enter після") + QChar(10) + QChar(13) +
                          QStringLiteral("закінчення редагування");
constexpr int GridRowHeight = 18;
constexpr char NotRecorded[] = "Вправу перервано, результат не записано.";

QString JournalFailed(const QString &why) {
    return QStringLiteral("Запис про вправу не додано до журналу %1: %2.")
        .arg(QString::fromLatin1(JournalFileName), why);
}

void SetTextColor(QWidget *w, const QColor &color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

void Hide(std::initializer_list<QWidget *> widgets) {
    for (QWidget *w : widgets)
        w->hide();
}

// Text set on an edit line leaves caret and selection alone when it is the text already shown,
// and otherwise puts the caret at its start.
void SetEditText(QLineEdit *edit, const QString &text) {
    if (edit->text() == text)
        return;
    edit->setText(text);
    edit->setCursorPosition(0);
}

// Position (from 1) of the first character at which the texts differ.
qsizetype FirstDifference(const QString &a, const QString &b) {
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < common && a[i] == b[i])
        ++i;
    return i + 1;
}

} // namespace

TrainerState &Trainer() {
    static TrainerState state;
    return state;
}

TForm1::TForm1(QWidget *parent) : QWidget(parent), ui(new Ui::TForm1) {
    ui->setupUi(this);
    SetUpAppearance();

    const auto onClick = [this](QPushButton *button, void (TForm1::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
        controls::clickOnEnter(button);
    };
    onClick(ui->But1st, &TForm1::But1stClick);
    onClick(ui->But2nd, &TForm1::But2ndClick);
    onClick(ui->But3rd, &TForm1::But3rdClick);
    onClick(ui->But4th, &TForm1::But4thClick);
    onClick(ui->ButNext, &TForm1::ButNextClick);
    onClick(ui->ButStart, &TForm1::ButStartClick);
    ui->Edit2->OnKeyPress = [this](QChar key) { return guarded([&] { Edit2KeyPress(key); }); };
    ui->Edit2->OnKeyDown = [this](int key, Qt::KeyboardModifiers shift) {
        return guarded([&] { Edit2KeyDown(key, shift); });
    };

    // Timers are no widgets, so the layout cannot hold them; named, they are found like controls.
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(200);
    timer2_->setObjectName(QStringLiteral("Timer2"));
    timer2_->setInterval(500);
    connect(timer1_, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(timer2_, &QTimer::timeout, this, &TForm1::Timer2Timer);

    ui->Edit1->setPopupMenu(ui->PopupMenu);
    ui->Edit2->setPopupMenu(ui->PopupMenu);
    connect(ui->Edit2, &QLineEdit::cursorPositionChanged, this, &TForm1::FollowCaret);

    SharedFileLock::setPause([this](int ms) { return PauseForSave(ms); });

    FormCreate();
    ui->But1st->setFocus();
}

TForm1::~TForm1() {
    SharedFileLock::setPause({});
    delete ui;
}

void TForm1::SetUpAppearance() {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));

    ui->Edit1->setFont(controls::taskLineFont());
    ui->Edit2->setFont(ui->Edit1->font());
    SetTextColor(ui->Edit1, Qt::red);

    const QFont caption = pixelFont(QStringLiteral("MS Sans Serif"), 19);
    ui->Label2->setFont(caption);
    SetTextColor(ui->Label2, Qt::black);
    ui->spEnter->setFont(caption);
    SetTextColor(ui->spEnter, Qt::red);
    ui->stInsert->setFont(caption);
    ui->Label1->setFont(pixelFont(QStringLiteral("Times New Roman"), 19, false, true));
    SetTextColor(ui->Label1, Qt::blue);
    ui->StaticText1->setFont(pixelFont(QStringLiteral("Trebuchet MS"), 35, true));
    ui->StaticText2->setFont(pixelFont(QStringLiteral("Times New Roman"), 48));
    SetTextColor(ui->StaticText2, Qt::red);

    // Main.ui holds the stacking order (the displays over the run panel; the labels and the lamp
    // beneath its buttons, so that Menu takes a click where the score's caption reaches under it)
    // and the headers' look; what Designer cannot keep is here.
    QTableWidget *grid = ui->StringGrid1;
    for (QHeaderView *header : {grid->horizontalHeader(), grid->verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setSectionsClickable(false);
    }
    grid->horizontalHeader()->setFixedHeight(GridRowHeight);
    grid->setColumnWidth(0, 95);
    grid->setColumnWidth(1, 53);
    // Header and all ten rows in view, the window grown below the grid to hold them.
    const int gridHeight = 2 * grid->frameWidth() + GridRowHeight * 11;
    grid->setFixedHeight(gridHeight);
    setFixedSize(653, std::max(308, grid->y() + gridHeight));
    centreOnScreen(this);
}

void TForm1::showEvent(QShowEvent *event) {
    if (!iconSet_) {
        iconSet_ = true;
        // Decoding the icon, and Qt's search for image plugins, need not delay the first frame.
        QTimer::singleShot(0, this,
                           [this] { setWindowIcon(QIcon(QStringLiteral(":/icons/lorvin.png"))); });
    }
    QWidget::showEvent(event);
}

QPushButton *TForm1::TaskButton(int k) const {
    switch (k) {
    case 1:
        return ui->But1st;
    case 2:
        return ui->But2nd;
    case 3:
        return ui->But3rd;
    default:
        return ui->But4th;
    }
}

void TForm1::SetCell(int column, int row, const QString &text) {
    QTableWidget *grid = ui->StringGrid1;
    if (row == 0) {
        grid->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
        return;
    }
    QTableWidgetItem *item = grid->item(row - 1, column);
    if (item) {
        item->setText(text);
    } else {
        item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled);
        grid->setItem(row - 1, column, item);
    }
    // A text cut at the cell's edge is there whole as its tooltip; a screen reader reads the
    // whole text as the cell's name anyway.
    const int margins =
        2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const bool fits =
        grid->fontMetrics().horizontalAdvance(text) + margins <= grid->columnWidth(column);
    item->setToolTip(fits ? QString() : text);
}

void TForm1::FormCreate() {
    ui->Label2->hide();
    // The hint's line break is LF CR; a label would draw the CR as a blank opening line two.
    ui->spEnter->setText(QString(EnterHint).replace(QChar(13), QString()));
    ui->spEnter->adjustSize();
    Trainer().Running = false;
    Hide({ui->Edit1, ui->Edit2, ui->StaticText1, ui->StaticText2, ui->ButNext, ui->ButStart,
          ui->spInsert, ui->stInsert, ui->spEnter});
    SetCell(0, 0, QStringLiteral("Ім'я"));
    SetCell(1, 0, QStringLiteral("рез."));
    ui->Label1->setText(Banner);
    ClearResults();
    timer2_->stop();
    timer1_->stop();
    ui->Gauge->hide();
}

void TForm1::EnableTaskButtons(bool Value) {
    for (int k = 1; k <= 4; ++k)
        TaskButton(k)->setEnabled(Value);
}

void TForm1::ClearResults() {
    for (int row = 1; row <= 10; ++row) {
        SetCell(0, row, QString());
        SetCell(1, row, QString());
    }
}

void TForm1::ChooseExercise(int k) {
    Trainer().TaskNo = k;
    for (int other = 1; other <= 4; ++other)
        if (other != k)
            TaskButton(other)->hide();
    ChooseTask();
}

void TForm1::ChooseTask() {
    EnableTaskButtons(false);
    ui->ButStart->show();
    ui->ButStart->setEnabled(true);
    ui->ButStart->setFocus();
    ui->ButNext->setEnabled(true);
    ui->ButNext->show();
    ui->Edit1->setReadOnly(true);
    LoadResults(Trainer().Results, QString::number(Trainer().TaskNo));
    ShowResults();
}

void TForm1::ButNextClick() {
    Hide({ui->Label2, ui->Gauge, ui->Edit1, ui->Edit2});
    ui->Edit1->setText(QString());
    ui->Edit2->setText(QString());
    Hide({ui->StaticText1, ui->StaticText2, ui->ButNext, ui->ButStart});
    ClearResults();
    timer2_->stop();
    for (int k = 1; k <= 4; ++k)
        TaskButton(k)->show();
    EnableTaskButtons(true);
    ui->spInsert->hide();
    ui->stInsert->hide();
    ui->But1st->setFocus();
}

void TForm1::ButStartClick() {
    TrainerState &t = Trainer();
    t.KeyCount = 0;
    t.Keys = 0;
    t.RejectedEnters = 0;
    t.PairsDone = 0;
    t.TypedName.clear();
    t.Place = 0;
    t.Running = true;
    t.InsertMode = true;
    const QString fileName = QStringLiteral("correct%1.txt").arg(t.TaskNo);

    // The gauge's range is the length of all correct lines; read errors here go unchecked. The
    // same pass finds the file's code page and line ends, which the reader then takes.
    LineReader counter(fileName);
    if (!counter.open()) {
        TaskFileMissing(fileName);
        return;
    }
    controls::Gauge *gauge = ui->Gauge;
    gauge->setMinValue(0);
    gauge->setMaxValue(0);
    gauge->setProgress(0);
    TextDigest text;
    const TaskScan scan = scanTask(counter, &text);
    gauge->setMaxValue(scan.lengthOfFirstLines);
    counter.close();
    t.TaskSha256 = text.hex();

    const String2 pair = OpenTask(fileName, scan.format);
    t.TaskFirstLine = pair.Correct;

    ui->spInsert->show();
    ui->stInsert->show();
    ui->ButNext->hide();
    ui->ButStart->hide();
    ui->spEnter->show();
    ui->Edit1->show();
    ui->Edit2->show();
    ui->Edit1->setReadOnly(true);
    ui->Edit2->setReadOnly(false);
    ui->StaticText1->show();
    ui->StaticText2->show();
    ui->StaticText1->setText(QString());
    ui->StaticText2->setText(QString());

    ui->Edit1->setText(pair.Correct);
    ui->Edit1->setCursorPosition(0);
    ui->Edit2->setText(pair.Faulty);
    ui->Edit2->setCursorPosition(0);

    t.StartTime = platform::services().utcTimeOfDay();
    t.StartTicks = platform::services().monotonicMs();
    timer1_->start();
    timer2_->start();

    gauge->show();
    ui->Edit2->setFocus();
    ui->Label2->show();
}

void TForm1::Edit2KeyPress(QChar Key) {
    TrainerState &t = Trainer();
    controls::KeyEdit *edit2 = ui->Edit2;

    // Overwrite is emulated: the character after the caret is selected, so the key replaces it.
    if (!t.InsertMode && !edit2->hasSelectedText()) {
        const int caret = edit2->cursorPosition();
        if (caret < edit2->text().size())
            edit2->setSelection(caret, 1);
    }

    if (ui->Edit1->text() != edit2->text() && Key == QChar(13)) {
        const qsizetype p = FirstDifference(ui->Edit1->text(), edit2->text());
        edit2->setFocus();
        edit2->setCursorPosition(int(p - 1));
        t.KeyCount += 50;
        ++t.RejectedEnters;
        platform::services().beep();
    }

    t.KeyCount += 1;
    ++t.Keys;

    if (ui->Edit1->text() == edit2->text()) {
        ++t.PairsDone;
        const String2 pair = ReadNextPair();
        if (!pair.Correct.isEmpty() && !pair.Faulty.isEmpty()) {
            ui->Gauge->addProgress(characterCount(ui->Edit1->text()));
            SetEditText(ui->Edit1, pair.Correct);
            SetEditText(edit2, pair.Faulty);
            FollowCaret();
        } else {
            EndOfRun();
        }
    }
}

void TForm1::FollowCaret() {
    // A read-only line scrolls only to its own caret, which nobody moves: putting it where the
    // edited line's caret is keeps the correct text above the caret in view on a long line.
    // A move repaints the whole line, a cost with every key, so it waits while the line would
    // not scroll for it.
    controls::KeyEdit *edit1 = ui->Edit1;
    const int to = int(std::min<qsizetype>(ui->Edit2->cursorPosition(), edit1->text().size()));
    if (edit1->caretMoveShows(to))
        edit1->setCursorPosition(to);
}

String2 TForm1::ReadNextPair() {
    try {
        return NextPair();
    } catch (const IoError &e) {
        // The rest of the exercise cannot be had: the run ends here, and a score that stops
        // short of the end is no result of the exercise. The report says both.
        const QString why = JournalRun(false, false);
        AbandonRun();
        if (!why.isEmpty())
            throw IoError(std::string(e.what()) + "\n" + NotRecorded + "\n" +
                          JournalFailed(why).toStdString());
        throw IoError(std::string(e.what()) + "\n" + NotRecorded);
    }
}

void TForm1::AbandonRun() {
    timer1_->stop();
    timer2_->stop();
    ui->spEnter->hide();
    ui->ButNext->show();
    ui->ButNext->setFocus();
    ui->Edit1->hide();
    ui->Edit2->hide();
    Trainer().Running = false;
}

void TForm1::Edit2KeyDown(int Key, Qt::KeyboardModifiers Shift) {
    if (Key == Qt::Key_Insert &&
        !(Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        Trainer().InsertMode = !Trainer().InsertMode;
}

void TForm1::EndOfRun() {
    platform::services().playSound(platform::SoundClip::Finish, false);
    timer1_->stop();
    timer2_->stop();
    ui->Gauge->setProgress(ui->Gauge->maxValue());
    ui->spEnter->hide();
    ui->ButNext->show();
    // A result that cannot be saved is reported, and the run still ends: the table in memory
    // holds it and is shown, and the window can be left by Menu as after any run.
    guarded([this] { RecordResult(); });
    setEnabled(true);
    // The dialogs of the record took the keyboard; Menu is where it goes back to.
    activateWindow();
    ui->ButNext->setFocus();
    ShowResults();
    ui->Edit1->hide();
    ui->Edit2->hide();
    Trainer().Running = false;
    // The results are saved and shown before: a journal that cannot be written costs nothing else.
    // A window asked to close while the save waited has nobody left to read a box.
    if (const QString why = JournalRun(true); why.isEmpty()) {
    } else if (endAsked_) {
        std::fprintf(stderr, "%s\n", JournalFailed(why).toUtf8().constData());
    } else {
        platform::services().messageBox(JournalFailed(why), QString(),
                                        platform::MessageIcon::Warning);
    }
    if (endAsked_)
        close();
}

QString TForm1::JournalRun(bool completed, bool pairsKnown) {
    TrainerState &t = Trainer();
    const Account account = CurrentAccount();
    JournalRow row;
    row.moment = QDateTime::currentDateTime();
    row.login = account.login;
    row.fullName = account.fullName;
    row.typedName = t.TypedName;
    row.host = QSysInfo::machineHostName();
    row.exercise = t.TaskNo;
    row.taskSha256 = t.TaskSha256;
    row.taskFirstLine = t.TaskFirstLine;
    row.end = completed ? RunEnd::Completed : RunEnd::Interrupted;
    row.pairsDone = t.PairsDone;
    if (completed) {
        row.pairsInFile = t.PairsDone;
    } else if (pairsKnown) {
        // The pair in view and those the exercise has after it, read on from where the run was.
        row.pairsInFile = t.PairsDone + 1;
        try {
            for (String2 pair = NextPair(); !pair.Correct.isEmpty() && !pair.Faulty.isEmpty();
                 pair = NextPair())
                ++row.pairsInFile;
        } catch (const IoError &) {
            row.pairsInFile = -1;
        }
    }
    row.keys = t.CurParts.keys;
    row.rejectedEnters = t.CurParts.rejectedEnters;
    row.seconds = t.CurParts.seconds;
    row.score = t.CurRes.Score;
    row.place = completed ? t.Place : 0;
    row.version = QStringLiteral(LORVIN_VERSION);
    return AppendJournal(row);
}

void TForm1::RecordResult() {
    TrainerState &t = Trainer();
    const QString kind = QString::number(t.TaskNo);
    // Classmates may have saved into the folder during the run: the run is measured against the
    // table as it is now, and again when the entry is saved after the name dialog.
    LoadResults(t.Results, kind);
    if (t.CurRes.Score < WorstScore(t.Results)) {
        {
            TAboutForm AboutForm(this);
            AboutForm.exec();
        }
        t.CurRes.Name = UserName;
        t.TypedName = UserName;
        saving_ = true;
        const auto saved = qScopeGuard([this] { saving_ = false; });
        try {
            if (AddResult(t.Results, t.CurRes, kind)) {
                // Entries of an equal score stay ahead of a new one: it is the last of its score.
                for (int i = 10; i >= 1; --i)
                    if (t.Results[size_t(i - 1)] == t.CurRes) {
                        t.Place = i;
                        break;
                    }
                return;
            }
        } catch (const SaveCancelled &) {
            // The window was closed while the save waited: that is all there is to show.
            return;
        }
    }
    platform::services().messageBox(QStringLiteral("Багацько буде!"), QString(),
                                    platform::MessageIcon::Warning);
}

void TForm1::ShowResults() {
    const TResults &results = Trainer().Results;
    for (int i = 1; i <= 10; ++i) {
        SetCell(0, i, results[i - 1].Name);
        SetCell(1, i, QString::number(results[i - 1].Score));
    }
}

void TForm1::Timer2Timer() {
    TrainerState &t = Trainer();
    // The seconds are whole seconds of the clock since Start's, as an untouched clock shows them:
    // the time passed on the monotonic clock, counted from Start's millisecond within its second.
    // So midnight, a clock set back or forward and a time zone change leave the score right.
    const std::int64_t passed =
        std::max<std::int64_t>(0, platform::services().monotonicMs() - t.StartTicks);
    const std::int64_t seconds = (t.StartTime.millisecond + passed) / 1000;
    t.CurRes.Score = std::int32_t(
        std::min<std::int64_t>(seconds + 1 + t.KeyCount, std::numeric_limits<std::int32_t>::max()));
    t.CurParts = {t.Keys, t.RejectedEnters, seconds + 1};
    ui->StaticText2->setText(QString::number(t.CurRes.Score));
    platform::services().emptyClipboard();
}

void TForm1::Timer1Timer() {
    switch (platform::services().keyboardLanguage()) {
    case platform::language::EnglishUS:
        ui->StaticText1->setText(QStringLiteral("En"));
        break;
    case platform::language::Russian:
        ui->StaticText1->setText(QStringLiteral("Ru"));
        break;
    case platform::language::Ukrainian:
        ui->StaticText1->setText(QStringLiteral("Uk"));
        break;
    default:
        break;
    }
    const bool insert = Trainer().InsertMode;
    ui->spInsert->setBrushColor(insert ? QColor(0, 128, 0) : QColor(Qt::white));
    // What the lamp shows, for a screen reader.
    const QString mode = insert ? QStringLiteral("Insert") : QStringLiteral("Overwrite");
    if (ui->spInsert->accessibleDescription() != mode)
        ui->spInsert->setAccessibleDescription(mode);
}

void TForm1::FormCloseQuery() {
    if (!Trainer().Running)
        return;
    // The window closes, by its close box or the end of the session: no box can wait for the
    // pupil, so a journal that cannot be written is told on standard error.
    if (const QString why = JournalRun(false); !why.isEmpty())
        std::fprintf(stderr, "%s\n", JournalFailed(why).toUtf8().constData());
    platform::services().playSound(platform::SoundClip::NotFinish, true);
}

bool TForm1::PauseForSave(int ms) {
    if (endAsked_)
        return false;
    // Neither the keys of the run nor Menu may reach the window before the save is over.
    setEnabled(false);
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(ms);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !endAsked_;
}

void TForm1::closeEvent(QCloseEvent *event) {
    if (saving_) {
        // The save gives up its wait, and the window closes when the run has ended.
        endAsked_ = true;
        event->ignore();
        return;
    }
    guarded([this] { FormCloseQuery(); });
    event->accept();
}
