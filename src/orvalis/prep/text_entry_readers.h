// Readers of the three ";"-separated entry text files: "Csv/Txt (Zarn)" (runners, or only
// start times), "Ostrel (startlist)" and "Entry File (CSV-Excel)". Each takes the file's
// lines in UTF-8 and a runner with the new-runner defaults to start every record from.
#pragma once
#include <string>
#include <vector>

#include "orvalis/prep/entry_file.h"

namespace orv {

EntryFile ReadZarnFile(const std::vector<std::string>& lines, const ImportOptions& options, const RunnerRow& base);
EntryFile ReadOstrelFile(const std::vector<std::string>& lines, const RunnerRow& base);
EntryFile ReadCsvEntryFile(const std::vector<std::string>& lines, const RunnerRow& base);

}  // namespace orv
