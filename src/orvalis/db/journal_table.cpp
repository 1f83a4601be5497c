// Definition and creation of the readout journal's table.
#include "orvalis/db/journal_table.h"

#include "orvalis/db/event_database.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/transaction.h"

namespace orv {

const TableDef& ReadoutJournalTable() {
    using T = ColumnType;
    // The function-local static is built once. Column order matters, because EnsureTables compares
    // the file's columns by position.
    static const TableDef table{
        std::string(kReadoutJournalTable),
        {{"id", T::AutoInc},           {"received", T::DateTime}, {"eday", T::Int16},   {"station", T::Memo},
         {"address", T::Memo},         {"chipnr", T::Memo},       {"raw", T::Memo},     {"data_key", T::Memo},
         {"runner_id", T::Int32},      {"result_id", T::Int32},   {"number", T::Int32}, {"action", T::Text, 10},
         {"reason", T::Memo},          {"ref_id", T::Int32},      {"before", T::Memo}},
        {{"idxId", {}, true},
         {"idxCard", {"chipnr", "eday"}, false},
         {"idxResult", {"result_id"}, false},
         {"idxRef", {"ref_id"}, false}}};
    return table;
}

void EnsureReadoutJournal(Database& db) {
    EnsureTables(db, {ReadoutJournalTable()});
    // The triggers are named by this prefix plus "UPDATE" or "DELETE", and the LIKE count looks
    // for both.
    const std::string prefix = std::string(kReadoutJournalTable) + "_no_";
    Statement count = db.Prepare("SELECT COUNT(*) FROM sqlite_master WHERE type='trigger' AND name LIKE ?1");
    count.Bind(1, prefix + "%");
    count.Step();
    // The count is read before any transaction, so an already complete file takes no write lock.
    if (count.Int(0) == 2) return;  // nothing to write: no write lock taken
    count.Reset();
    Transaction tx(db);
    for (const char* op : {"UPDATE", "DELETE"}) {
        // IF NOT EXISTS creates only the trigger that is missing. RAISE(ABORT) makes any UPDATE or
        // DELETE of the table fail with this text.
        db.Exec("CREATE TRIGGER IF NOT EXISTS " + Quoted(prefix + op) + " BEFORE " + op + " ON " +
                Quoted(kReadoutJournalTable) + " BEGIN SELECT RAISE(ABORT, 'the readout journal is append-only'); END");
    }
    tx.Commit();
}

}  // namespace orv
