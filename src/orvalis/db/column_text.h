// The rule every text passes on its way into a table, whoever writes it (windows, importers,
// the check-in desk, protocol updates, the table editor): no control characters. A line
// break, tab or NUL in a name would later split protocol replies, list rows and tickets. Note
// columns (Memo) may hold line breaks and tabs, never other control characters.
#pragma once
#include <string>
#include <string_view>

#include "orvalis/db/schema.h"

namespace orv {

// Throws DbError (Constraint) naming the table, the column and the character when the text
// holds a control character the column cannot take.
void CheckColumnText(const TableDef& table, const ColumnDef& column, std::string_view text);

// The text as it is stored: checked, then cut to the column's width.
std::string StorableText(const TableDef& table, const ColumnDef& column, std::string_view text);

}  // namespace orv
