// The field filters of the competitor list and the runners database: the rows whose chosen
// column equals a text, compared as a number for integer columns (a text that is not a whole
// number compares as 0) and as text without regard to case otherwise. The column comes from
// the schema; the text is always bound, never put into the query text.
#pragma once
#include <string>

#include "orvalis/db/database.h"
#include "orvalis/db/schema.h"
#include "orvalis/db/statement.h"

namespace orv {

// The table's column of that name; throws DbError "<table> has no field <name>".
const ColumnDef& FilterColumn(const TableDef& table, const std::string& field);

// `select` + " WHERE <column> = ?1 ... ORDER BY " + `orderBy`, with the text bound.
Statement PrepareFieldFilter(Database& db, const std::string& select, const ColumnDef& column, const std::string& text,
                             const std::string& orderBy);

}  // namespace orv
