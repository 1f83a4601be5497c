// Conversion between the plain records and the stored values of a row, column by column in
// the schema's order. The generic table writer and the "changed by another user" check work
// on these value lists.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "orvalis/db/rows.h"
#include "orvalis/db/schema.h"

namespace orv {

class Statement;

// One stored value: NULL, an integer (also bool, currency, TimeValue) or a text (also date
// and time forms).
using DbValue = std::variant<std::monostate, int64_t, std::string>;
using RowValues = std::vector<DbValue>;

RowValues ValuesOf(const EventRow& r);
RowValues ValuesOf(const ClassRow& r);
RowValues ValuesOf(const ClassDayRow& r);
RowValues ValuesOf(const CourseRow& r);
RowValues ValuesOf(const RunnerRow& r);
RowValues ValuesOf(const ResultRow& r);
RowValues ValuesOf(const RunnerdbRow& r);

void FromValues(const RowValues& v, EventRow& r);
void FromValues(const RowValues& v, ClassRow& r);
void FromValues(const RowValues& v, ClassDayRow& r);
void FromValues(const RowValues& v, CourseRow& r);
void FromValues(const RowValues& v, RunnerRow& r);
void FromValues(const RowValues& v, ResultRow& r);
void FromValues(const RowValues& v, RunnerdbRow& r);

// The values of the current row of a "SELECT * FROM <table>" statement.
RowValues ReadValues(const Statement& s, const TableDef& table);

// The record of the current row of a "SELECT * FROM <table>" statement.
template <class Row>
Row ReadRow(const Statement& s, const TableDef& table) {
    Row r;
    FromValues(ReadValues(s, table), r);
    return r;
}

// The schema column types a record's fields map onto, in order (for the layout check).
std::vector<ColumnType> FieldKinds(const EventRow&);
std::vector<ColumnType> FieldKinds(const ClassRow&);
std::vector<ColumnType> FieldKinds(const ClassDayRow&);
std::vector<ColumnType> FieldKinds(const CourseRow&);
std::vector<ColumnType> FieldKinds(const RunnerRow&);
std::vector<ColumnType> FieldKinds(const ResultRow&);
std::vector<ColumnType> FieldKinds(const RunnerdbRow&);

}  // namespace orv
