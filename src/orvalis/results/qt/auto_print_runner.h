// One check of automatic result printing from start to paper: the rows read through its own
// database connection, the plan, and the job drawn on a printer or into a PDF file in the
// fixed-width font. Synchronous and free of widgets, so it runs on a worker thread of the
// window, in the command line and in the benchmark alike.
#pragma once
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "orvalis/db/database.h"
#include "orvalis/results/auto_print.h"

class QPrinter;

namespace orv {

// Where a job goes: a named printer, or a PDF file in a folder (pdfDir not empty).
struct AutoPrintTarget {
    QString printerName;  // empty: the default printer
    QString pdfDir;
};

struct AutoCheckResult {
    CheckPlan plan;
    LocalDateTime now;
    bool printed = false;  // the job (if any) reached the printer or the file
    QString error;         // a printer or database problem; the due classes stay due
    QString pdfFile;       // the written file of a PDF target
};

class AutoPrintRunner {
public:
    // Opens "results.abs" of the event (read-only use). Throws DbError.
    AutoPrintRunner(const std::string& eventDir, int timeFracLen);

    // Reads the rows of the day, plans with the config and prints the due classes.
    // Database and printer errors come back in the result, never as exceptions.
    AutoCheckResult Check(const AutoPrintConfig& config, int day, bool force, const LocalDateTime& now,
                          const AutoPrintTarget& target);
    // The class list of the event (for a new settings file).
    std::vector<TAutoPrint> Classes() { return AutoPrintClasses(db_); }
    int ZeroTime(int day);

private:
    Database db_;
    int timeFracLen_;
    int pdfCount_ = 0;
};

// Draws a job (job title "OV auto results"); an empty text when it went well, else the
// printer's trouble.
QString PrintAutoJob(QPrinter& printer, const AutoPrintJob& job);
// The class list table (job title "OV auto results table", portrait, size 10).
QString PrintAutoTable(QPrinter& printer, const QStringList& lines);
// Sets up a printer for a target: the named or default printer, or a PDF file in the folder
// (created when missing). Empty text when ready, else why not.
QString PrepareTarget(QPrinter& printer, const AutoPrintTarget& target, const QString& pdfName);

}  // namespace orv
