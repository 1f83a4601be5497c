// Competitor filter over the Runner table.
#include "orvalis/prep/runner_filter.h"

#include "orvalis/db/schema.h"
#include "orvalis/db/statement.h"
#include "orvalis/prep/field_filter.h"

namespace orv {

// Built once on first call. The order is the chooser's order, and `name` is the column name that
// FilterColumn is later given.
const std::vector<FilterField>& RunnerFilterFields() {
    static const std::vector<FilterField> fields = {
        {"number", "Number"},   {"firstname", "Firstname"}, {"lastname", "Lastname"}, {"codenr", "CodeNr"},
        {"codestr", "Code (str)"}, {"chipnr", "ChipNr"},   {"class", "Class"},        {"club", "Club"},
        {"country", "Country"}, {"group", "Start groupe"}, {"sex", "Sex"},           {"startdays", "Days"},
        {"resultlevel", "Result"}, {"organization", "Organization"}, {"email", "E-mail"}, {"id", "ID"},
    };
    return fields;
}

std::vector<int> FilterRunners(TdmData& data, const std::string& field, const std::string& text) {
    std::vector<int> out;
    // An empty field or text shows every runner. Ordering by number and then id keeps runners with
    // the same bib, or none, in a fixed order.
    if (field.empty() || text.empty()) {
        Statement s = data.ResultsDb().Prepare("SELECT id FROM Runner ORDER BY number, id");
        while (s.Step()) out.push_back(s.Int(0));
        return out;
    }
    // The field is resolved against the Runner table before any SQL is built. PrepareFieldFilter
    // adds the condition with the text bound and uses the same ordering as the unfiltered list.
    const ColumnDef& col = FilterColumn(TableByName(kRunnerTable), field);
    Statement s = PrepareFieldFilter(data.ResultsDb(), "SELECT id FROM Runner", col, text, "number, id");
    while (s.Step()) out.push_back(s.Int(0));
    return out;
}

}  // namespace orv
