// Rental chip assignment.
#include "orvalis/prep/rental_chips.h"

#include <set>

#include "common/text_case.h"
#include "common/text_trim.h"
#include "orvalis/db/row_values.h"
#include "orvalis/db/schema.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/transaction.h"

namespace orv {

namespace {

bool Free(const std::string& line) {
    return !line.empty() && line[0] != '.' && line.find_first_not_of(" \t") != std::string::npos;
}

// A chip number as compared with the chips runners carry: trimmed, leading zeros dropped.
std::string ChipKey(const std::string& chip) {
    std::string key = Trim(chip);
    const size_t digits = key.find_first_not_of('0');
    if (key.find_first_not_of("0123456789") == std::string::npos && digits != std::string::npos && digits > 0)
        key.erase(0, digits);
    return key;
}

bool Rents(const RunnerRow& r) { return r.chipnr.empty() || EqualsNoCase(r.chipnr, "RENT"); }

}  // namespace

ChipsOutcome AssignRentalChips(TdmData& data, ListFile& chips) {
    ChipsOutcome out;
    std::vector<RunnerRow> runners;
    {
        Statement s = data.ResultsDb().Prepare("SELECT * FROM \"Runner\" ORDER BY \"id\"");
        while (s.Step()) runners.push_back(ReadRow<RunnerRow>(s, TableByName(kRunnerTable)));
    }
    // Chips runners already carry are never handed out a second time.
    std::set<std::string> inUse;
    for (const RunnerRow& r : runners)
        if (!Rents(r)) inUse.insert(ChipKey(r.chipnr));
    // The next free line from p whose chip nobody carries; p only moves forward, so each
    // passed-over line is counted once.
    auto nextFree = [&](size_t p) {
        for (; p < chips.lines.size(); ++p) {
            if (!Free(chips.lines[p])) continue;
            if (!inUse.count(ChipKey(chips.lines[p]))) break;
            ++out.skipped;
        }
        return p;
    };
    Transaction tx(data.ResultsDb());
    size_t p = 0;
    for (const RunnerRow& before : runners) {
        if (!Rents(before)) continue;
        p = nextFree(p);
        if (p >= chips.lines.size()) {
            ++out.missing;
            continue;
        }
        RunnerRow after = before;
        after.chipnr = Trim(chips.lines[p]);
        after.chip_rent = true;
        data.UpdateRunner(before, after);
        inUse.insert(ChipKey(after.chipnr));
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
    std::string text = "Assigned:" + std::to_string(o.assigned) + "\nMissing:" + std::to_string(o.missing);
    if (o.skipped > 0) text += "\nSkipped (carried by other runners):" + std::to_string(o.skipped);
    return text;
}

}  // namespace orv
