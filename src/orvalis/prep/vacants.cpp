// Vacant places through the record rules.
#include "orvalis/prep/vacants.h"

#include "orvalis/db/transaction.h"
#include "orvalis/prep/text_fields.h"

namespace orv {

int AddVacants(TdmData& data, const std::string& shortname, int count, const std::string& name) {
    // A count of zero or less returns at once, without opening a transaction.
    if (count <= 0) return 0;
    // A vacant group setting that is not a whole number gives group 0.
    const auto group = WholeNumber(data.Settings().vacantGroup);
    Transaction tx(data.ResultsDb());
    for (int i = 1; i <= count; ++i) {
        RunnerRow r = data.NewRunner();
        r.class_ = shortname;
        // The runners are numbered from 1, so a count of 3 gives the first names "1", "2" and "3".
        r.firstname = std::to_string(i);
        r.lastname = name.empty() ? data.Settings().vacantName : name;
        r.group = group.value_or(0);
        data.InsertRunner(r);
    }
    // The commit comes after the last insert, so the count returned is always the count asked for.
    tx.Commit();
    return count;
}

}  // namespace orv
