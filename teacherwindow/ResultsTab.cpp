/*
 * Reads the journal of one class and set, sums it up by pupil and exercise, and shows a table with
 * a chart of the row chosen. Data runs one way: reload finds the workplace and fills the lists,
 * read loads the journal, summarize filters it into summary_ and the table, and showChart draws
 * the selected row. Each step ends by calling the next, so a change enters at the step it touches:
 * a date at summarize, a class or set at read. CSV, PDF and print work from summary_, so the date
 * filter holds for them too.
 */
#include "ResultsTab.h"

#include "PlaceChoice.h"
#include "Results.h"
#include "ResultsTable.h"
#include "ScoreChart.h"
#include "SharedFile.h"
#include "TermArchive.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("LORVIN — учителю");

// The login stands in for an empty full name, so that the chart's title still tells whose scores
// these are.
QString pupilName(const PupilExercise &p) {
    return p.fullName.isEmpty() ? p.login : p.fullName;
}

} // namespace

// Only builds the widgets and connects them; no journal is read until reload is called, and the
// label says so until then. The connections come last, so that filling in the widgets does not set
// off the slots. Widgets made without a parent get one from the layouts and the splitter.
ResultsTab::ResultsTab(QWidget *parent) : QWidget(parent) {
    state_ = new QLabel(QStringLiteral("Журнал ще не прочитано."));
    state_->setWordWrap(true);
    // Lets the teacher copy a path or an error out of the message.
    state_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    state_->setAccessibleName(QStringLiteral("Журнал"));

    fromOn_ = new QCheckBox(QStringLiteral("В&ід"));
    toOn_ = new QCheckBox(QStringLiteral("Д&о"));
    from_ = new QDateEdit(QDate::currentDate().addMonths(-1));
    to_ = new QDateEdit(QDate::currentDate());
    // Disabled at first because both boxes start unticked; the toggled connections below keep each
    // date in step with its box.
    for (QDateEdit *edit : {from_, to_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        edit->setEnabled(false);
    }
    from_->setAccessibleName(QStringLiteral("Від дати"));
    to_->setAccessibleName(QStringLiteral("До дати"));
    auto *again = new QPushButton(QStringLiteral("О&новити"));
    again->setShortcut(QKeySequence::Refresh);
    again->setToolTip(QStringLiteral("Прочитати журнал ще раз (F5): з'являться спроби, закінчені "
                                     "відтоді."));

    auto *filter = new QHBoxLayout;
    class_ = new QComboBox;
    class_->setAccessibleName(QStringLiteral("Клас"));
    auto *classLabel = new QLabel(QStringLiteral("К&лас:"));
    classLabel->setBuddy(class_);
    set_ = new QComboBox;
    set_->setAccessibleName(QStringLiteral("Набір"));
    auto *setLabel = new QLabel(QStringLiteral("На&бір:"));
    setLabel->setBuddy(set_);
    filter->addWidget(classLabel);
    filter->addWidget(class_);
    filter->addWidget(setLabel);
    filter->addWidget(set_);
    filter->addSpacing(12);
    filter->addWidget(new QLabel(QStringLiteral("Спроби:")));
    filter->addWidget(fromOn_);
    filter->addWidget(from_);
    filter->addWidget(toOn_);
    filter->addWidget(to_);
    filter->addStretch();
    filter->addWidget(again);

    const QStringList header = ResultsHeader();
    table_ = new QTableWidget(0, int(header.size()));
    table_->setObjectName(QStringLiteral("results"));
    table_->setAccessibleName(QStringLiteral("Результати учнів"));
    table_->setHorizontalHeaderLabels(header);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table for the next widget instead of walking through the cells, so the
    // buttons stay within reach of the keyboard.
    table_->setTabKeyNavigation(false);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);
    auto *tableLabel = new QLabel(QStringLiteral("Результати &учнів (рядок — учень і вправа; "
                                                 "бали: менше — краще):"));
    tableLabel->setBuddy(table_);

    chart_ = new ScoreChart;
    chart_->setFocusPolicy(Qt::NoFocus);
    auto *split = new QSplitter(Qt::Vertical);
    auto *top = new QWidget;
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(tableLabel);
    topLayout->addWidget(table_);
    split->addWidget(top);
    split->addWidget(chart_);
    // Spare height is shared three parts to the table and two to the chart.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);

    auto *csv = new QPushButton(QStringLiteral("Зберегти для електронної &таблиці…"));
    csv->setToolTip(QStringLiteral("Файл CSV, який відкривають LibreOffice Calc і Excel."));
    auto *print = new QPushButton(QStringLiteral("&Друкувати…"));
    auto *pdf = new QPushButton(QStringLiteral("&Зберегти як PDF…"));
    auto *term = new QPushButton(QStringLiteral("Новий &семестр…"));
    term->setToolTip(QStringLiteral("Перенести таблиці результатів і журнал до архіву в теці "
                                    "класу й почати з порожніми таблицями."));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(csv);
    buttons->addWidget(print);
    buttons->addWidget(pdf);
    buttons->addStretch();
    buttons->addWidget(term);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(state_);
    layout->addLayout(filter);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    connect(fromOn_, &QCheckBox::toggled, from_, &QWidget::setEnabled);
    connect(toOn_, &QCheckBox::toggled, to_, &QWidget::setEnabled);
    // The dates only choose among rows already in reading_, so a change sums them up again without
    // going back to the file.
    for (QCheckBox *box : {fromOn_, toOn_})
        connect(box, &QCheckBox::toggled, this, &ResultsTab::summarize);
    for (QDateEdit *edit : {from_, to_})
        connect(edit, &QDateEdit::dateChanged, this, &ResultsTab::summarize);
    connect(again, &QPushButton::clicked, this, &ResultsTab::reload);
    // showSets blocks the set list's signals, so the new set would not start a read by itself;
    // read is called here. The empty name to keep puts a newly chosen class on its first entry,
    // the class folder itself.
    connect(class_, &QComboBox::currentIndexChanged, this, [this] {
        showSets(set_, class_->currentData().toString(), QString());
        read();
    });
    connect(set_, &QComboBox::currentIndexChanged, this, &ResultsTab::read);
    connect(csv, &QPushButton::clicked, this, &ResultsTab::exportCsv);
    connect(print, &QPushButton::clicked, this, &ResultsTab::print);
    connect(pdf, &QPushButton::clicked, this, &ResultsTab::savePdf);
    connect(term, &QPushButton::clicked, this, &ResultsTab::newTerm);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &ResultsTab::showChart);
}

// Finds the workplace afresh and keeps the teacher's choice of class and set where they still
// exist. Both lists are refilled with their signals blocked, so the journal is read once, at the
// end.
void ResultsTab::reload() {
    loaded_ = true;
    place_ = findWorkplace();
    // The class in use is copied out as an argument before showClasses clears the box. The sets
    // come second because they depend on the class that ends up chosen, which may be another one
    // if the old is gone.
    showClasses(class_, place_, class_->currentData().toString());
    showSets(set_, class_->currentData().toString(), set_->currentText());
    read();
}

void ResultsTab::read() {
    // Each class, and each set of exercises in it, keeps its own journal.
    const QString base = class_->currentData().toString();
    const QString set = set_->currentData().toString();
    // The first entry of the set list carries empty data and means the class folder itself; a set
    // named «A» gives the folder A inside it. With no class the result is empty, and newTerm tests
    // for that.
    folder_ = set.isEmpty() || base.isEmpty() ? base : QDir(base).filePath(set);
    set_->setEnabled(set_->count() > 1);
    // Drops the former journal first, so that when the workplace has an error the table comes out
    // empty instead of showing another class's rows.
    reading_ = {};
    if (!place_.error.isEmpty()) {
        state_->setText(place_.error);
    } else {
        const QString journal = QDir(folder_).filePath(QString::fromLatin1(JournalFileName));
        reading_ = ReadJournal(journal);
        QString text;
        // A journal not there yet is told apart from one that could not be read to its end. After
        // such an error the rows that did come are still summed up below, and the message warns
        // that they are not all.
        if (reading_.missing)
            text = QStringLiteral("У теці «%1» журналу ще немає: жодної вправи там ще не "
                                  "закінчено.")
                       .arg(folder_);
        else if (!reading_.error.isEmpty())
            text = QStringLiteral("Журнал «%1» прочитано не весь: %2. Перевірте, чи можна "
                                  "читати цей файл, і натисніть «Оновити».")
                       .arg(journal, reading_.error);
        else
            text =
                QStringLiteral("Журнал «%1»: записів — %2.").arg(journal).arg(reading_.rows.size());
        // Added to whichever message was chosen above, since damaged lines are counted apart from
        // a reading error.
        if (!reading_.skippedLines.empty())
            text += QStringLiteral(" Пропущено пошкоджених рядків: %1 — мабуть, тренажер закрили "
                                   "чи диск заповнився, поки він їх записував.")
                        .arg(reading_.skippedLines.size());
        state_->setText(text);
    }
    summarize();
}

// Rebuilds summary_ and the table together, so that table row r is summary_[r]. showChart relies
// on this to find the pupil, so sorting the table by itself would show the wrong scores.
void ResultsTab::summarize() {
    // A date enters the filter only while its box is ticked; otherwise the filter keeps its
    // default for that end.
    JournalFilter filter;
    if (fromOn_->isChecked())
        filter.from = from_->date();
    if (toOn_->isChecked())
        filter.to = to_->date();
    summary_ = SummarizeJournal(reading_.rows, filter);
    // Clearing the contents drops the selection as well, so the showChart call at the end empties
    // the chart rather than leaving scores from before the filter changed.
    table_->clearContents();
    table_->setRowCount(int(summary_.size()));
    for (int r = 0; r < int(summary_.size()); ++r) {
        const PupilExercise &p = summary_[std::size_t(r)];
        const QStringList cells = ResultsCells(p);
        for (int c = 0; c < int(cells.size()); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (ResultsNumberColumn(c))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == 1)
                item->setToolTip(ExerciseName(p.exercise));
            // The table takes ownership of the item, and clearContents deletes it on the next run.
            table_->setItem(r, c, item);
        }
    }
    showChart();
}

// Selecting whole rows, one at a time, means that all the chosen items share a row, so the first
// is enough. The row is checked against summary_ because summarize replaces that before it touches
// the table; a row past its end clears the chart, as no selection does.
void ResultsTab::showChart() {
    const QList<QTableWidgetItem *> chosen = table_->selectedItems();
    if (chosen.isEmpty() || chosen.first()->row() >= int(summary_.size())) {
        chart_->setScores(QString(), {});
        return;
    }
    const PupilExercise &p = summary_[std::size_t(chosen.first()->row())];
    chart_->setScores(QStringLiteral("%1, вправа %2 — %3")
                          .arg(pupilName(p))
                          .arg(p.exercise)
                          .arg(ExerciseName(p.exercise)),
                      p.scores);
}

// Reads the cells back from the table itself, not from summary_, one string for each row. A cell
// without an item gives an empty string, so the columns keep their places, as in a||c.
QStringList ResultsTab::shownRows() const {
    QStringList rows;
    for (int r = 0; r < table_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table_->columnCount(); ++c)
            cells << (table_->item(r, c) ? table_->item(r, c)->text() : QString());
        rows << cells.join(u'|');
    }
    return rows;
}

// Says the date filter in words for the printed page. With neither box ticked it is empty, and
// render then leaves the paragraph out.
QString ResultsTab::filterText() const {
    QStringList said;
    if (fromOn_->isChecked())
        said << QStringLiteral("від %1").arg(from_->date().toString(QStringLiteral("dd.MM.yyyy")));
    if (toOn_->isChecked())
        said << QStringLiteral("до %1").arg(to_->date().toString(QStringLiteral("dd.MM.yyyy")));
    return said.join(QStringLiteral(", "));
}

void ResultsTab::exportCsv() {
    // An empty name means that the dialog was cancelled, and nothing is written.
    if (const QString name = askName(QStringLiteral("Зберегти результати для електронної таблиці"),
                                     QStringLiteral("результати.csv"), QStringLiteral("CSV"));
        !name.isEmpty())
        exportCsvTo(name);
}

void ResultsTab::exportCsvTo(const QString &fileName) {
    const QByteArray csv = ResultsCsv(summary_);
    // Fewer bytes taken than the table holds counts as a failure, so a cut-off file is reported
    // and not passed over.
    writeOrSay(fileName, [&](QIODevice &device) { return device.write(csv) == csv.size(); });
}

// The kind serves as both the label and the extension: CSV gives the filter «CSV (*.csv)». The
// dialog opens in the home folder with the name filled in.
QString ResultsTab::askName(const QString &title, const QString &name, const QString &kind) {
    return QFileDialog::getSaveFileName(this, title, QDir::home().filePath(name),
                                        QStringLiteral("%1 (*.%2)").arg(kind, kind.toLower()));
}

// The one way to disk for both CSV and PDF: ReplaceFile hands its device to the callback and
// returns the error as text, empty on success. The message promises that the old file stayed as it
// was, so a callback must write to the device it is given and not open fileName itself.
void ResultsTab::writeOrSay(const QString &fileName,
                            const std::function<bool(QIODevice &)> &write) {
    const QString error = ReplaceFile(fileName, NewFileMode(), write);
    if (!error.isEmpty())
        QMessageBox::critical(this, Title,
                              QStringLiteral("Не вдалося записати «%1»: %2. Файл лишився, яким "
                                             "був. Виберіть іншу теку чи ім'я й збережіть ще раз.")
                                  .arg(fileName, error));
}

// Builds one HTML document for both paper and PDF: the journal's state, the filter, the table and,
// if a pupil is chosen, the chart. Text from outside, such as names and folder paths, is escaped,
// or a < or & in it would be taken for markup.
void ResultsTab::render(QPagedPaintDevice &device) const {
    QString html =
        QStringLiteral("<h2>Результати учнів</h2><p>%1</p>").arg(state_->text().toHtmlEscaped());
    if (const QString filter = filterText(); !filter.isEmpty())
        html += QStringLiteral("<p>Відбір: %1.</p>").arg(filter.toHtmlEscaped());
    html += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" "
                           "cellpadding=\"3\"><tr>");
    const QStringList header = ResultsHeader();
    for (const QString &c : header)
        html += QStringLiteral("<th>%1</th>").arg(c.toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (const PupilExercise &p : summary_) {
        html += QStringLiteral("<tr>");
        const QStringList cells = ResultsCells(p);
        for (qsizetype c = 0; c < cells.size(); ++c)
            html +=
                QStringLiteral("<td style=\"white-space: nowrap\"%1>%2</td>")
                    .arg(ResultsNumberColumn(c) ? QStringLiteral(" align=\"right\"") : QString(),
                         cells[c].toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    QTextDocument document;
    QFont font = document.defaultFont();
    font.setPointSize(10);
    document.setDefaultFont(font);
    // The chart of the pupil chosen, drawn in dark ink on white whatever the desktop's theme.
    if (!chart_->empty()) {
        // Drawn at 1200 by 480 and shown at 600 by 240, so the chart has two pixels for each unit
        // of the page and stays sharp in print.
        QImage image(1200, 480, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPalette ink;
        ink.setColor(QPalette::WindowText, Qt::black);
        ink.setColor(QPalette::Mid, Qt::darkGray);
        ink.setColor(QPalette::Highlight, QColor(0x1f, 0x5f, 0xa8));
        QPainter painter(&image);
        QFont font = painter.font();
        font.setPixelSize(22);
        painter.setFont(font);
        chart_->draw(painter, image.rect().adjusted(10, 10, -10, -10), ink);
        painter.end();
        // The name chart.png is only a key inside the document, not a file. The image is
        // registered before setHtml, so that it is there when the img tag asks for it.
        document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("chart.png")),
                             image);
        html += QStringLiteral("<p><img src=\"chart.png\" width=\"600\" height=\"240\"/></p>");
    }
    document.setHtml(html);
    document.print(&device);
}

void ResultsTab::print() {
    QPrinter printer;
    // The table's eight columns fit across a page on its side.
    printer.setPageOrientation(QPageLayout::Landscape);
    // The dialog works on this printer object, so once accepted it carries the teacher's printer,
    // page layout and output file.
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Друкувати результати"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Printed into a file, the file is written whole or not at all, as «Зберегти як PDF».
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        // Passes on the page layout chosen in the dialog, which the button's fixed A4 would
        // otherwise override.
        savePdfTo(printer.outputFileName(), printer.pageLayout());
        return;
    }
    render(printer);
    // render returns nothing, so the printer's state afterwards is what tells that the job failed.
    if (printer.printerState() == QPrinter::Error)
        QMessageBox::critical(this, Title,
                              QStringLiteral("Не вдалося надрукувати результати на принтері "
                                             "«%1». Перевірте, чи він увімкнений і має папір, і "
                                             "надрукуйте ще раз — або збережіть їх як PDF.")
                                  .arg(printer.printerName()));
}

void ResultsTab::savePdf() {
    if (const QString name = askName(QStringLiteral("Зберегти результати як PDF"),
                                     QStringLiteral("результати.pdf"), QStringLiteral("PDF"));
        !name.isEmpty())
        savePdfTo(name);
}

void ResultsTab::savePdfTo(const QString &fileName) {
    // The button has no print dialog to take a layout from, so the page is A4 on its side with
    // page margins of zero.
    savePdfTo(fileName, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, {}));
}

void ResultsTab::savePdfTo(const QString &fileName, const QPageLayout &layout) {
    writeOrSay(fileName, [&](QIODevice &device) {
        QPdfWriter writer(&device);
        writer.setTitle(QStringLiteral("Результати учнів"));
        writer.setCreator(Title);
        // Set before render, because painting starts the first page and that page must already
        // have its size.
        writer.setPageLayout(layout);
        render(writer);
        return true;
    });
}

// Moves the results of the chosen folder to an archive after asking, then tells which of three
// things happened: an error, nothing to move, or all done.
void ResultsTab::newTerm() {
    // folder_ is set only by read, so without this a new term asked for before the first reload
    // would find it empty.
    if (!loaded_)
        reload();
    if (folder_.isEmpty()) {
        // With no folder there is nothing to archive, and the label already holds what read had to
        // say about it.
        QMessageBox::critical(this, Title, state_->text());
        return;
    }
    // No is the default button, so a hasty Enter moves nothing.
    const auto answer = QMessageBox::question(
        this, Title,
        QStringLiteral("Почати новий семестр у теці «%1»? Таблиці результатів усіх вправ і журнал "
                       "буде перенесено до архіву в цій теці (нічого не буде вилучено), а учні "
                       "почнуть з порожніх таблиць.")
            .arg(folder_),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    const TermArchive done = ArchiveTerm(folder_, QDate::currentDate());
    // Names the entries that were not moved; it stays empty when there are none and is added to
    // each of the three messages.
    QString left;
    if (!done.left.isEmpty())
        left = QStringLiteral(" Залишено на місці (це не звичайні файли — може, посилання): %1.")
                   .arg(done.left.join(QStringLiteral(", ")));
    const QString archive = QDir(folder_).filePath(done.archive);
    if (!done.error.isEmpty()) {
        QString text =
            QStringLiteral("Новий семестр не почато: %1. Нічого не вилучено.").arg(done.error);
        // An error can come after some files have moved. Those are listed with the archive's path,
        // so that the teacher can bring them back; if none moved, the advice is to check the
        // folder's permissions instead.
        if (!done.moved.isEmpty())
            text += QStringLiteral(" Уже перенесено до «%1»: %2 — поверніть їх, якщо треба, або "
                                   "спробуйте ще раз, коли причину усунете.")
                        .arg(archive, done.moved.join(QStringLiteral(", ")));
        else
            text += QStringLiteral(" Перевірте, чи можна записувати в теку «%1», і спробуйте ще "
                                   "раз.")
                        .arg(folder_);
        QMessageBox::critical(this, Title, text + left);
    } else if (done.moved.isEmpty()) {
        QMessageBox::information(this, Title,
                                 QStringLiteral("У теці «%1» немає ні таблиць результатів, ні "
                                                "журналу: переносити нічого.")
                                         .arg(folder_) +
                                     left);
    } else {
        QMessageBox::information(this, Title,
                                 QStringLiteral("Новий семестр почато. Перенесено до «%1»: %2. "
                                                "Тренажер почне з порожніх таблиць.")
                                         .arg(archive, done.moved.join(QStringLiteral(", "))) +
                                     left);
    }
    // Runs after an error too, since part of the files may have moved and the table must show what
    // is in the folder now.
    reload();
}
