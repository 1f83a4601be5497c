// The part of a result row a readout writes (check time, start, finish, time, total,
// penalty, status and the split entries) as one value: read from the row before a readout
// is saved, kept in the readout's journal entry as text, and written back by an undo.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvalis/db/statement.h"
#include "orvalis/server/readout_evaluation.h"

namespace orv {

struct ResultSnapshot {
    int64_t checktime = 0;
    int64_t start = -1, finish = -1, time = -1, total = -1;
    int penalty = 0;
    int status = 9;
    std::vector<SplitValue> splits;  // the entries before the first unused one

    bool operator==(const ResultSnapshot&) const = default;
};

// "checktime;start;finish;time;total;penalty;status;n;code;time;status;..." (n triples).
std::string EncodeSnapshot(const ResultSnapshot& s);
// nullopt when the text is not one EncodeSnapshot wrote.
std::optional<ResultSnapshot> DecodeSnapshot(std::string_view text);

// SELECT of a result row's snapshot columns by id (one parameter), and the row read from it.
const std::string& SnapshotSelectSql();
ResultSnapshot ReadSnapshotRow(const Statement& st);

// The snapshot as the values a readout saves (for writing it back).
Evaluation EvaluationOf(const ResultSnapshot& s);
// The snapshot a saved evaluation leaves in the row.
ResultSnapshot SnapshotOf(const Evaluation& ev);

}  // namespace orv
