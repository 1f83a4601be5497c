// Rental chip assignment.
#include "orvalis/prep/rental_chips.h"

#include "common/text_case.h"
#include "orvalis/db/row_values.h"
#include "orvalis/db/schema.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/transaction.h"

namespace orv {

namespace {

bool Free(const std::string& line) {
    return !line.empty() && line[0] != '.' && line.find_first_not_of(" \t") != std::string::npos;
}

std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    const size_t e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

ChipsOutcome AssignRentalChips(TdmData& data, ListFile& chips) {
    ChipsOutcome out;
    std::vector<RunnerRow> runners;
    {
        Statement s = data.ResultsDb().Prepare("SELECT * FROM \"Runner\" ORDER BY \"id\"");
        while (s.Step()) runners.push_back(ReadRow<RunnerRow>(s, TableByName(kRunnerTable)));
    }
    Transaction tx(data.ResultsDb());
    size_t p = 0;
    for (const RunnerRow& before : runners) {
        if (!before.chipnr.empty() && !EqualsNoCase(before.chipnr, "RENT")) continue;
        while (p < chips.lines.size() && !Free(chips.lines[p])) ++p;
        if (p >= chips.lines.size()) {
            ++out.missing;
            continue;
        }
        RunnerRow after = before;
        after.chipnr = Trim(chips.lines[p]);
        after.chip_rent = true;
        data.UpdateRunner(before, after);
        chips.lines[p].insert(0, ".");
        ++p;
        ++out.assigned;
    }
    tx.Commit();
    return out;
}

ChipsOutcome AssignRentalChipsFromFile(TdmData& data, const std::string& path) {
    ListFile chips = LoadListFile(path);
    const ChipsOutcome out = AssignRentalChips(data, chips);
    SaveListFile(path, chips);
    return out;
}

std::string ChipsMessage(const ChipsOutcome& o) {
    return "Assigned:" + std::to_string(o.assigned) + "\nMissing:" + std::to_string(o.missing);
}

}  // namespace orv
