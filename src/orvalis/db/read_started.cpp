// Start-check file reading: chip -> runner -> result row of the race.
#include "orvalis/db/read_started.h"

#include "common/line_split.h"
#include "orvalis/db/column_list.h"
#include "orvalis/db/statement.h"

namespace orv {

std::vector<std::string> ReadStarted(Database& db, int eday, std::istream& in) {
    // Each statement is prepared once and reset before every use for each line of the file.
    Statement findRunner = db.Prepare("SELECT number FROM \"Runner\" WHERE chipnr = ?1 LIMIT 1");
    static constexpr ColumnList kResultCols{"id", "checktime"};
    Statement findResult =
        db.Prepare("SELECT " + kResultCols.Sql() + " FROM \"Result\" WHERE number = ?1 AND eday = ?2 LIMIT 1");
    // The WHERE condition leaves rows that are already marked unchanged.
    Statement mark = db.Prepare("UPDATE \"Result\" SET checktime = 1 WHERE id = ?1 AND (checktime = 0 OR checktime IS NULL)");
    std::vector<std::string> listing;
    std::string line;
    std::vector<std::string> fields;
    while (std::getline(in, line)) {
        // A trailing carriage return is removed so that files with CRLF line ends give clean chip
        // numbers.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        SplitFields(line, fields, 6);
        // Blank lines are skipped without a listing line.
        if (fields.empty() || line.empty()) continue;
        const std::string& chip = fields[0];
        // The time is used only in the "No chip in DB" line.
        const std::string time = fields.size() > 1 ? fields[1] : std::string();
        findRunner.Reset(true);
        findRunner.Bind(1, chip);
        // With LIMIT 1, the first runner found with the chip is used.
        if (!findRunner.Step()) {
            listing.push_back("No chip in DB :: " + chip + " " + time);
            continue;
        }
        const int number = findRunner.Int(0);
        findResult.Reset(true);
        findResult.Bind(1, number).Bind(2, eday);
        // A runner with no result row for this race is skipped with no listing line.
        if (!findResult.Step()) continue;
        const int64_t id = findResult.Int64(kResultCols["id"]);
        // A NULL checktime counts as 0, that is, not yet seen.
        const bool unseen = findResult.Int64Or(kResultCols["checktime"], 0) == 0;
        // The read is reset before the UPDATE so the two statements do not overlap.
        findResult.Reset(true);
        if (unseen) {
            mark.Reset(true);
            mark.Bind(1, id);
            mark.Run();
        }
        // "OK" is listed both for a newly marked runner and for one already marked.
        listing.push_back(chip + " " + std::to_string(number) + " OK");
    }
    return listing;
}

}  // namespace orv
