// The results tab: the class journal of the folder in use, a row per pupil and exercise as the
// teachers' command shows it, filtered by dates, one pupil's scores over time as a chart;
// exported for a spreadsheet, printed or saved as PDF, and a new term begun.
#pragma once

#include "Journal.h"
#include "JournalSummary.h"
#include "Workplace.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QIODevice;
class QLabel;
class QPageLayout;
class QPagedPaintDevice;
class QTableWidget;
class ScoreChart;

class ResultsTab : public QWidget {
    Q_OBJECT
public:
    explicit ResultsTab(QWidget *parent = nullptr);

    // Reads the journal of the folder in use again.
    void reload();
    // The table's rows as shown, the cells joined by '|'.
    QStringList shownRows() const;

public slots:
    void exportCsv();
    void exportCsvTo(const QString &fileName);
    void print();
    void savePdf();
    void savePdfTo(const QString &fileName);
    void newTerm();

private:
    // Reads the journal of the set chosen.
    void read();
    void summarize();
    void showChart();
    void render(QPagedPaintDevice &device) const;
    void savePdfTo(const QString &fileName, const QPageLayout &layout);
    QString filterText() const;
    QString askName(const QString &title, const QString &name, const QString &kind);
    // Writes a file whole or not at all; a failure is said, naming the file.
    void writeOrSay(const QString &fileName, const std::function<bool(QIODevice &)> &write);

    bool loaded_ = false;
    Workplace place_;
    QString folder_; // the class and set chosen: the class folder, or a set's folder in it
    JournalReading reading_;
    std::vector<PupilExercise> summary_;
    QLabel *state_ = nullptr;
    QComboBox *class_ = nullptr;
    QComboBox *set_ = nullptr;
    QCheckBox *fromOn_ = nullptr;
    QCheckBox *toOn_ = nullptr;
    QDateEdit *from_ = nullptr;
    QDateEdit *to_ = nullptr;
    QTableWidget *table_ = nullptr;
    ScoreChart *chart_ = nullptr;
};
