// The in-memory runner search.
#include "orvalis/web/runner_search_index.h"

#include <stdexcept>

#include "common/lenient_int.h"
#include "orvalis/db/statement.h"
#include "orvalis/web/runner_commands.h"

namespace orv {
namespace {

// SQLite's data_version changes when another connection commits to the database, but not after
// writes through this same connection, which is why Invalidate exists for the service's own
// updates. A missing row gives -1.
int64_t DataVersion(Database& db) {
    Statement s = db.Prepare("PRAGMA data_version");
    return s.Step() ? s.Int64(0) : -1;
}

}  // namespace

// All three lookups are emptied before the rows are read again, so no stored position can point
// into an earlier objects_.
void RunnerSearchIndex::Load(Database& db) {
    objects_.clear();
    byNumber_.clear();
    for (auto& m : byText_) m.clear();
    // Hit lists are filled in row order, so every list is already in start-number order (ties by
    // id) and Search never sorts.
    Statement st = db.Prepare(kRunnerSearchSelect + " ORDER BY \"number\", \"id\"");
    while (st.Step()) {
        const int index = static_cast<int>(objects_.size());
        objects_.push_back(RunnerSearchObject(st));
        // A NULL never equals the search value, as in the statement.
        constexpr const auto& c = kRunnerSearchColumns;
        if (!st.IsNull(c["number"])) byNumber_[st.Int(c["number"])].push_back(index);
        const int columns[4] = {c["lastname"], c["chipnr"], c["club"], c["class"]};
        for (int k = 0; k < 4; ++k)
            if (!st.IsNull(columns[k])) byText_[k][SearchValue(st.Text(columns[k]))].push_back(index);
    }
    // The version is stored only after every row is in, and it is compared on each Search to
    // decide whether to reload.
    version_ = DataVersion(db);
    loaded_ = true;
}

std::string RunnerSearchIndex::Search(Database& db, char field, std::string_view rawValue) {
    if (field < '1' || field > '5') throw std::invalid_argument("unknown search field");
    // A reload happens on the first search and whenever another connection has changed the data
    // since the last load.
    if (!loaded_ || DataVersion(db) != version_) Load(db);
    const std::string value = SearchValue(rawValue);
    const std::vector<int>* hits = nullptr;
    if (field == '1') {
        // The start number is looked up as an integer key, matching how byNumber_ was filled from
        // the number column.
        auto it = byNumber_.find(LenientInt(value));
        if (it != byNumber_.end()) hits = &it->second;
    } else {
        // Fields '2' to '5' map to byText_[0] to [3] in the column order used by Load; for
        // example, '4' (club) reads byText_[2].
        const auto& map = byText_[field - '2'];
        auto it = map.find(value);
        if (it != map.end()) hits = &it->second;
    }
    std::string out = "[";
    if (hits) {
        for (int i : *hits) {
            // Once anything follows "[", each later object is preceded by a comma, so no hits
            // yields "[]".
            if (out.size() > 1) out += ",";
            out += objects_[static_cast<size_t>(i)];
        }
    }
    return out + "]";
}

}  // namespace orv
