// Readers of the three ";"-separated entry text files: "Csv/Txt (Zarn)" (runners, or only
// start times), "Ostrel (startlist)" and "Entry File (CSV-Excel)". Each takes the file's
// lines in UTF-8, one at a time, and a runner with the new-runner defaults to start every
// record from; a file that gives more records than kMaxEntryRecords is refused on the way.
#pragma once
#include <string>
#include <vector>

#include "orvalis/prep/entry_file.h"
#include "orvalis/prep/entry_text_stream.h"

namespace orv {

EntryFile ReadZarnFile(EntryTextStream& lines, const ImportOptions& options, const RunnerRow& base);
EntryFile ReadOstrelFile(EntryTextStream& lines, const RunnerRow& base);
EntryFile ReadCsvEntryFile(EntryTextStream& lines, const RunnerRow& base);

}  // namespace orv
