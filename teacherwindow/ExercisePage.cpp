/*
 * Builds the page where a teacher writes an exercise, sees it as the pupil will, tries it and
 * saves it. A change to the text or the options restarts a short timer, whose end runs rebuild;
 * rebuild makes draft_ from the controls, and showDraft spreads it over the pairs, the remarks and
 * the buttons. Trying, saving, opening and mending call rebuild themselves, so they do not work on
 * a draft older than the text. shown_ ties the rows of the remarks list to their lines, and an
 * empty draft_.task blocks both trying and saving.
 */
#include "ExercisePage.h"

#include "BoundedRead.h"
#include "ExerciseSets.h"
#include "PairModel.h"
#include "PlaceChoice.h"
#include "SharedFile.h"
#include "SystemTools.h"
#include "TaskText.h"
#include "TaskWords.h"
#include "TermArchive.h"
#include "Workplace.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

const QString Title = QStringLiteral("LORVIN — учителю");

QString taskName(int kind) {
    return QStringLiteral("correct%1.txt").arg(kind);
}

// One try of an exercise in the trainer: a folder of its own that goes when the trainer ends.
class Trial : public QObject {
public:
    // Takes over the folder with the exercise already in it. The process object is a child of the
    // trial, so deleting the trial disposes of both.
    Trial(QObject *parent, std::unique_ptr<QTemporaryDir> dir)
        : QObject(parent), dir_(std::move(dir)), process_(new QProcess(this)) {
        process_->setProcessChannelMode(QProcess::ForwardedChannels);
        // The trainer works on the files of the folder it runs in, so it finds this one exercise
        // and leaves its results here.
        process_->setWorkingDirectory(dir_->path());
        // Deletion waits for the event loop, since the signal comes from the process that this
        // object owns. QTemporaryDir then removes the folder with whatever the trainer wrote in
        // it.
        connect(process_, &QProcess::finished, this, &QObject::deleteLater);
    }
    QProcess *process() const { return process_; }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QProcess *process_;
};

} // namespace

// Defined where SystemTools is a complete type, which the deletion of tools_ needs.
ExercisePage::~ExercisePage() = default;

ExercisePage::ExercisePage(QWidget *parent) : QWidget(parent) {
    auto *open = new QPushButton(QStringLiteral("&Відкрити файл…"));
    text_ = new QPlainTextEdit;
    text_->setAccessibleName(QStringLiteral("Текст вправи"));
    text_->setPlaceholderText(QStringLiteral("Вставте або наберіть правильний текст: абзац із "
                                             "підручника стане вправою з помилками вибраного "
                                             "виду. Або — готові пари: рядок, як він має бути, а "
                                             "під ним той самий рядок з помилками."));
    // Tab moves to the next control; otherwise it would put tab characters into the text, which
    // count as something to mend.
    text_->setTabChangesFocus(true);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto *textLabel = new QLabel(QStringLiteral("&Текст вправи:"));
    textLabel->setBuddy(text_);

    kind_ = new QComboBox;
    kind_->setObjectName(QStringLiteral("kind"));
    kind_->setAccessibleName(QStringLiteral("Вправа"));
    for (int k = 1; k <= 4; ++k)
        kind_->addItem(QStringLiteral("%1 — %2").arg(k).arg(kindName(ExerciseKind(k))), k);
    mode_ = new QComboBox;
    mode_->setObjectName(QStringLiteral("mode"));
    // The order of these two items has meaning: the code tests for index 0, faults to be made, and
    // index 1, ready pairs.
    mode_->addItem(QStringLiteral("Правильний текст: зробити помилки"));
    mode_->addItem(QStringLiteral("Готові пари: рядок і під ним він же з помилками"));
    fewest_ = new QSpinBox;
    most_ = new QSpinBox;
    for (QSpinBox *box : {fewest_, most_})
        box->setRange(1, 5);
    fewest_->setValue(1);
    most_->setValue(2);
    fewest_->setAccessibleName(QStringLiteral("Помилок у рядку, від"));
    most_->setAccessibleName(QStringLiteral("Помилок у рядку, до"));
    auto *faults = new QHBoxLayout;
    faults->addWidget(fewest_);
    faults->addWidget(new QLabel(QStringLiteral("до")));
    faults->addWidget(most_);
    faults->addStretch();
    seed_ = new QSpinBox;
    seed_->setObjectName(QStringLiteral("seed"));
    seed_->setRange(0, std::numeric_limits<int>::max());
    // A number below 1000000 is drawn for each page, so the same text normally gives another
    // exercise next time unless the teacher sets the seed.
    seed_->setValue(int(QRandomGenerator::global()->bounded(1000000)));
    seed_->setAccessibleName(QStringLiteral("Зерно"));
    seed_->setToolTip(QStringLiteral("Той самий текст з тим самим зерном дає ту саму вправу."));
    auto *newSeed = new QPushButton(QStringLiteral("&Нове зерно"));
    auto *seedRow = new QHBoxLayout;
    seedRow->addWidget(seed_);
    seedRow->addWidget(newSeed);
    seedRow->addStretch();
    auto *options = new QFormLayout;
    options->addRow(QStringLiteral("Т&екст:"), mode_);
    options->addRow(QStringLiteral("Вп&рава:"), kind_);
    // A row of several controls gives its label no buddy: the first control is it.
    const auto label = [](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text);
        l->setBuddy(buddy);
        return l;
    };
    options->addRow(label(QStringLiteral("Помилок у р&ядку:"), fewest_), faults);
    options->addRow(label(QStringLiteral("Зерн&о:"), seed_), seedRow);
    // Where the exercise is saved: the class (where there are several) and the set of it, a new
    // set made by typing its name.
    class_ = new QComboBox;
    class_->setObjectName(QStringLiteral("class"));
    class_->setAccessibleName(QStringLiteral("Клас"));
    set_ = new QComboBox;
    set_->setObjectName(QStringLiteral("set"));
    set_->setAccessibleName(QStringLiteral("Набір вправ"));
    set_->setEditable(true);
    // A typed name stays in the edit line and does not join the list; it becomes a set when save
    // makes its folder.
    set_->setInsertPolicy(QComboBox::NoInsert);
    set_->setToolTip(QStringLiteral("Наявний набір вправ класу або назва нового: його буде "
                                    "створено, коли ви збережете вправу."));
    options->addRow(QStringLiteral("&Клас:"), class_);
    options->addRow(QStringLiteral("Н&абір:"), set_);
    // Connected before showPlaces fills the class list, so a class chosen while filling brings its
    // sets along.
    connect(class_, &QComboBox::currentIndexChanged, this, &ExercisePage::showSets);
    showPlaces();
    // Ready pairs bring their own faults, so the counts and the seed have no effect there and are
    // disabled. The page starts at index 0, where all three are enabled, so no first call is
    // needed.
    const auto paired = [this] {
        const bool make = mode_->currentIndex() == 0;
        fewest_->setEnabled(make);
        most_->setEnabled(make);
        seed_->setEnabled(make);
    };
    connect(mode_, &QComboBox::currentIndexChanged, this, paired);
    // changed() uses save_ and pause_, which are made further down. Until then nothing in this
    // constructor may alter the mode, the fault counts or the seed, or the slot would run on
    // pointers not yet set.
    connect(mode_, &QComboBox::currentIndexChanged, this, &ExercisePage::changed);
    for (QSpinBox *box : {fewest_, most_, seed_})
        connect(box, &QSpinBox::valueChanged, this, &ExercisePage::changed);
    connect(newSeed, &QPushButton::clicked, this,
            [this] { seed_->setValue(int(QRandomGenerator::global()->bounded(1000000))); });

    try_ = new QPushButton(QStringLiteral("&Спробувати"));
    try_->setToolTip(QStringLiteral("Запустити тренажер лише з цією вправою, в окремій теці: "
                                    "результати спроби ніде не збережуться."));
    save_ = new QPushButton;
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(try_);
    buttons->addWidget(save_);
    buttons->addStretch();

    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *openRow = new QHBoxLayout;
    openRow->addWidget(textLabel);
    openRow->addStretch();
    openRow->addWidget(open);
    leftLayout->addLayout(openRow);
    leftLayout->addWidget(text_, 1);
    leftLayout->addLayout(options);

    model_ = new PairModel(this);
    pairs_ = new QListView;
    pairs_->setObjectName(QStringLiteral("pairs"));
    pairs_->setAccessibleName(QStringLiteral("Пари, як їх побачить учень"));
    pairs_->setModel(model_);
    pairs_->setItemDelegate(new PairDelegate(pairs_));
    // Lets the view measure one row for all, which keeps a long exercise quick to lay out. The
    // delegate must therefore give each row the same size.
    pairs_->setUniformItemSizes(true);
    pairs_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto *pairsLabel = new QLabel(QStringLiteral("&Пари, як їх побачить учень:"));
    pairsLabel->setBuddy(pairs_);

    remarks_ = new QListWidget;
    remarks_->setObjectName(QStringLiteral("remarks"));
    remarks_->setAccessibleName(QStringLiteral("Зауваження"));
    remarks_->setWordWrap(true);
    auto *remarksLabel = new QLabel(QStringLiteral("&Зауваження перевірки:"));
    remarksLabel->setBuddy(remarks_);
    summary_ = new QLabel;
    summary_->setWordWrap(true);
    summary_->setAccessibleName(QStringLiteral("Підсумок перевірки"));
    mendLine_ = new QPushButton(QStringLiteral("Випр&авити рядок"));
    mendLine_->setToolTip(QStringLiteral("Виправити в тексті вправи рядок вибраного зауваження: "
                                         "пробіли, яких учень не побачить, і табуляції."));
    mendAll_ = new QPushButton(QStringLiteral("Виправити вс&і такі"));
    mendAll_->setToolTip(QStringLiteral("Виправити в тексті вправи всі пробіли, яких учень не "
                                        "побачить, і табуляції."));
    auto *mendRow = new QHBoxLayout;
    mendRow->addStretch();
    mendRow->addWidget(mendLine_);
    mendRow->addWidget(mendAll_);

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(pairsLabel);
    rightLayout->addWidget(pairs_, 3);
    rightLayout->addWidget(remarksLabel);
    rightLayout->addWidget(summary_);
    rightLayout->addWidget(remarks_, 1);
    rightLayout->addLayout(mendRow);

    auto *split = new QSplitter;
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setChildrenCollapsible(false);
    // The pupil's lines whole beside a text column of a useful width.
    split->setSizes({420, PairDelegate().sizeHint({}, {}).width() + 40});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    pause_ = new QTimer(this);
    pause_->setSingleShot(true);
    // A start while the timer runs begins the 300 ms again: keys 100 ms apart bring one rebuild,
    // 300 ms after the last of them.
    pause_->setInterval(300);
    connect(pause_, &QTimer::timeout, this, &ExercisePage::rebuild);
    connect(text_, &QPlainTextEdit::textChanged, this, &ExercisePage::changed);
    connect(kind_, &QComboBox::currentIndexChanged, this, &ExercisePage::changed);
    connect(open, &QPushButton::clicked, this, &ExercisePage::openFile);
    connect(try_, &QPushButton::clicked, this, &ExercisePage::tryOut);
    connect(save_, &QPushButton::clicked, this, &ExercisePage::save);
    // A remark shows its pair.
    connect(remarks_, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when nothing is selected, so each use of shown_ checks both ends. Only
        // entries marked true, the mechanical mends, enable the line button.
        const bool mendable =
            row >= 0 && row < int(shown_.size()) && shown_[std::size_t(row)].second;
        mendLine_->setEnabled(mendable);
        if (row < 0 || row >= int(shown_.size()))
            return;
        // Where no pair belongs to the remark's line the row is negative, and the selection among
        // the pairs stays.
        const int pair = model_->rowOfLine(shown_[std::size_t(row)].first.line);
        if (pair >= 0)
            pairs_->setCurrentIndex(model_->index(pair, 0));
    });
    connect(mendLine_, &QPushButton::clicked, this, [this] {
        const int row = remarks_->currentRow();
        if (row >= 0 && row < int(shown_.size()) && shown_[std::size_t(row)].second)
            mend(shown_[std::size_t(row)].first.line);
    });
    connect(mendAll_, &QPushButton::clicked, this, [this] { mend(0); });
    // With no text yet this makes an empty draft, disables trying and saving, and gives the save
    // button its first label.
    rebuild();
}

// Fills the classes, then the sets. showSets is called outright because the class box signals only
// when its index changes, and a refill may end on the same one.
void ExercisePage::showPlaces() {
    showClasses(class_, findWorkplace());
    showSets();
}

// The text now in the set box is read before the list is refilled and handed over with the class.
// The leading :: names the free function, which the member of the same name would otherwise hide.
void ExercisePage::showSets() {
    ::showSets(set_, class_->currentData().toString(), set_->currentText());
}

int ExercisePage::kind() const {
    return kind_->currentData().toInt();
}

// The label follows at once, while the costlier rebuild waits for a pause in typing. Until it
// comes, draft_ still holds the earlier text.
void ExercisePage::changed() {
    save_->setText(QStringLiteral("З&берегти як вправу %1").arg(kind()));
    pause_->start();
}

void ExercisePage::rebuild() {
    // A direct call makes the waiting one needless; without the stop the same draft would be built
    // again when the timer ends.
    pause_->stop();
    save_->setText(QStringLiteral("З&берегти як вправу %1").arg(kind()));
    DraftOptions options;
    options.kind = kind();
    options.paired = mode_->currentIndex() == 1;
    options.fewestFaults = fewest_->value();
    options.mostFaults = most_->value();
    options.seed = quint64(seed_->value());
    // Blank text gets an empty Draft, with no task and no problem text, so showDraft must test for
    // it before it shows draft_.problem.
    if (text_->toPlainText().trimmed().isEmpty())
        draft_ = Draft{};
    else {
        // Made at the first text, not at start: reading the keyboard layouts takes longer than
        // the window takes to show.
        if (!tools_)
            tools_ = std::make_unique<SystemTools>();
        draft_ = makeDraft(text_->toPlainText(), options, tools_->tools());
    }
    showDraft();
}

void ExercisePage::showDraft() {
    model_->setPairs(draft_.pairs);
    remarks_->clear();
    const bool made = !draft_.task.isEmpty();
    try_->setEnabled(made);
    save_->setEnabled(made);
    if (text_->toPlainText().trimmed().isEmpty())
        summary_->setText(QStringLiteral("Тексту ще немає."));
    else if (!made)
        summary_->setText(draft_.problem);
    else if (draft_.check.good())
        summary_->setText(
            QStringLiteral("Усе гаразд: пар у вправі — %1.").arg(draft_.check.shownPairs));
    else
        summary_->setText(QStringLiteral("Перевірка знайшла, що виправити: пар, які побачить "
                                         "учень, — %1.")
                              .arg(draft_.check.shownPairs));
    // The check's remarks and the mechanical mends together, in line order.
    shown_.clear();
    for (const TaskRemark &remark : draft_.check.remarks)
        shown_.emplace_back(remark, false);
    for (const TaskRemark &remark : draft_.mends)
        shown_.emplace_back(remark, true);
    // Stable, so on one line the check's own remarks stay ahead of the mends, each group in its
    // own order.
    std::stable_sort(shown_.begin(), shown_.end(),
                     [](const auto &a, const auto &b) { return a.first.line < b.first.line; });
    // shown_ is complete before the first item is added, and item n stands for shown_[n]; the row
    // handlers depend on both.
    for (const auto &[remark, mendable] : shown_)
        remarks_->addItem(
            remarkText(remark, draft_.check, false) +
            (mendable ? QStringLiteral(" Можна виправити одним натиском: «Виправити рядок».")
                      : QString()));
    // The refill drops the selection. Selecting a row turns this button on again if that remark
    // can be mended.
    mendLine_->setEnabled(false);
    // Mends come only with ready pairs; a made exercise leaves the list empty and this button off.
    mendAll_->setEnabled(!draft_.mends.empty());
}

void ExercisePage::mend(qint64 line) {
    const int row = remarks_->currentRow();
    // One edit, which Ctrl+Z takes back.
    QTextCursor all(text_->document());
    // Replacing the selection through a cursor keeps the undo history, which setPlainText would
    // clear.
    all.select(QTextCursor::Document);
    all.insertText(mendText(text_->toPlainText(), line));
    rebuild();
    // Keeps the teacher at the same place in the new list: with row 3 chosen before and three
    // remarks left, row 2 is selected; with none left the result is -1, no selection. Selecting
    // also sets the line button anew.
    remarks_->setCurrentRow(std::min(row, remarks_->count() - 1));
}

void ExercisePage::openFile() {
    const QString name = QFileDialog::getOpenFileName(
        this, QStringLiteral("Відкрити текст вправи"), QDir::homePath(),
        QStringLiteral("Текст (*.txt);;Усі файли (*)"));
    if (!name.isEmpty())
        openText(name);
}

void ExercisePage::openText(const QString &name) {
    // Opened without waiting, so that a FIFO put in the text's place cannot freeze the window.
    constexpr qint64 Most = qint64(4) << 20;
    const BoundedInput input = readBounded(name, Most);
    const QString why =
        input.tooBig ? QStringLiteral("файл більший за 4 МБ, а текст вправи набагато коротший")
                     : input.error;
    if (!why.isEmpty()) {
        QMessageBox::warning(
            this, Title,
            QStringLiteral("Не вдалося відкрити «%1»: %2. Виберіть інший файл.").arg(name, why));
        return;
    }
    const QByteArray &bytes = input.bytes;
    Utf8Check utf8;
    utf8.feed(bytes);
    // Bytes that are not valid UTF-8 are taken as Windows-1251. Plain ASCII passes the UTF-8 test
    // and reads the same in both. Unlike a mend, setPlainText clears the undo history, so Ctrl+Z
    // does not bring the former text back.
    text_->setPlainText(utf8.valid() ? QString::fromUtf8(bytes) : fromCp1251(bytes));
    rebuild();
}

void ExercisePage::tryOut() {
    // A change made less than 300 ms ago may still be waiting for the timer.
    rebuild();
    if (draft_.task.isEmpty())
        return;
    auto dir = std::make_unique<QTemporaryDir>();
    const QString name = dir->filePath(taskName(kind()));
    QString error = dir->isValid() ? QString() : dir->errorString();
    if (error.isEmpty())
        error = ReplaceFile(name, NewFileMode(), [&](QIODevice &device) {
            return device.write(draft_.task) == draft_.task.size();
        });
    if (!error.isEmpty()) {
        QMessageBox::critical(this, Title,
                              QStringLiteral("Не вдалося підготувати теку для спроби (%1): %2. "
                                             "Звільніть місце на диску й спробуйте ще раз.")
                                  .arg(QDir::tempPath(), error));
        return;
    }
    // The page owns the trial, and the trial owns the folder; from here on dir is empty.
    auto *trial = new Trial(this, std::move(dir));
    const QString program = trainerProgram();
    // Connected before start, so a failure to start is not missed. finished does not come in that
    // case, so the trial is deleted here. After a crash finished does come, and the early return
    // leaves the deletion to it.
    connect(trial->process(), &QProcess::errorOccurred, this,
            [this, trial, program](QProcess::ProcessError e) {
                if (e != QProcess::FailedToStart)
                    return;
                QMessageBox::critical(this, Title,
                                      QStringLiteral("Не вдалося запустити тренажер «%1»: %2. "
                                                     "Перевстановіть пакет lorvin.")
                                          .arg(program, trial->process()->errorString()));
                trial->deleteLater();
            });
    trial->process()->start(program, {});
}

void ExercisePage::save() {
    // Saving takes what the controls hold now, not the draft of the last pause.
    rebuild();
    if (draft_.task.isEmpty())
        return;
    const Workplace place = findWorkplace();
    if (!place.error.isEmpty()) {
        QMessageBox::critical(this, Title, place.error + QStringLiteral(" Вправу не збережено."));
        return;
    }
    // The class chosen, where this account may still write into it; the set typed, made now.
    QString classFolder = place.folder;
    // Only a path among the classes just found is taken; otherwise the workplace's own folder
    // stays.
    for (const launcher::Place &c : std::as_const(place.classes))
        if (c.path == class_->currentData().toString())
            classFolder = c.path;
    const QString typed = set_->currentText().trimmed();
    // The name that ownSetName() gives stands for no named set and turns into the empty name, the
    // same as a blank box.
    const QString set = typed == ExerciseSets::ownSetName() ? QString() : typed;
    QString setError;
    bool created = false;
    // created tells whether this call made the folder. Only then does a failed write below remove
    // it, and rmdir takes away only an empty one.
    const QString folder = ExerciseSets::setFolder(classFolder, set, true, setError, &created);
    if (folder.isEmpty()) {
        QMessageBox::critical(this, Title, setError + QStringLiteral(" Вправу не збережено."));
        return;
    }
    const QString name = QDir(folder).filePath(taskName(kind()));
    const QFileInfo info(name);
    // A link is asked about first, because the write below would put a plain file in its place
    // without a word.
    if (info.isSymLink()) {
        const auto answer = QMessageBox::question(
            this, Title,
            QStringLiteral("«%1» — посилання на «%2». Записати вправу замість посилання? Файл, "
                           "на який воно веде, лишиться як був.")
                .arg(name, info.symLinkTarget()));
        if (answer != QMessageBox::Yes)
            return;
    }
    // Written as a replacement, so the old exercise stays whole if the write fails. A short write
    // counts as a failure too.
    const QString error = ReplaceFile(name, exerciseFileMode(place), [&](QIODevice &device) {
        return device.write(draft_.task) == draft_.task.size();
    });
    if (!error.isEmpty()) {
        QMessageBox::critical(this, Title,
                              QStringLiteral("Не вдалося записати «%1»: %2. Файл лишився, яким "
                                             "був. Перевірте, чи можна записувати в теку «%3», і "
                                             "збережіть ще раз.")
                                  .arg(name, error, folder));
        // A set made for an exercise that is then not written goes again: no empty set stays.
        if (created)
            QDir().rmdir(folder);
        return;
    }
    if (created)
        showSets();
    // Each arg applies to its own literal. The path goes in last, so a %1 in a folder's name is
    // not taken for a placeholder.
    const QString saved =
        (created ? QStringLiteral("Створено набір вправ «%1». ").arg(set) : QString()) +
        QStringLiteral("Вправу %1 збережено: «%2». Учні отримають її, коли наступного разу "
                       "виберуть цю вправу.")
            .arg(kind())
            .arg(name);
    // Scores made on the old text would stay in the new exercise's table.
    if (!TableHoldsResults(folder, kind())) {
        QMessageBox::information(this, Title, saved);
        return;
    }
    const QString table = QDir(folder).filePath(QStringLiteral("res%1.dat").arg(kind()));
    // No is the default, so Enter pressed out of habit leaves the table alone. arg binds to the
    // second literal only, so saved, with its path, is not searched for placeholders.
    const auto answer = QMessageBox::question(
        this, Title,
        saved + QStringLiteral("\n\nУ таблиці результатів цієї вправи («%1») — результати, "
                               "здобуті на попередньому тексті. Почати нову таблицю? Стару буде "
                               "перенесено до архіву в цій теці, нічого не буде вилучено.")
                    .arg(table),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // The kind limits the move to this exercise's table. An error and a table left in place are
    // told apart, and only when neither occurred is the new table announced. The exercise itself
    // is saved by now, whatever happens here.
    const TermArchive done = ArchiveTerm(folder, QDate::currentDate(), kind());
    if (!done.error.isEmpty())
        QMessageBox::critical(this, Title,
                              QStringLiteral("Нову таблицю не почато: %1. Таблиця «%2» лишилася, "
                                             "якою була; перевірте, чи можна записувати в теку "
                                             "«%3», і спробуйте ще раз.")
                                  .arg(done.error, table, folder));
    else if (!done.left.isEmpty())
        QMessageBox::warning(this, Title,
                             QStringLiteral("Нову таблицю не почато: «%1» — не звичайний файл "
                                            "(може, посилання), його залишено на місці.")
                                 .arg(table));
    else
        QMessageBox::information(this, Title,
                                 QStringLiteral("Нову таблицю почато. Стара — у теці «%1».")
                                     .arg(QDir(folder).filePath(done.archive)));
}
