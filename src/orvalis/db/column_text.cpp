// Checking texts against the control-character rule before they are stored.
#include "orvalis/db/column_text.h"

#include "common/control_chars.h"
#include "common/utf8.h"
#include "orvalis/db/db_error.h"

namespace orv {

void CheckColumnText(const TableDef& table, const ColumnDef& column, std::string_view text) {
    // Memo columns accept line breaks and tabs; every other column type refuses them too.
    const LineBreaks breaks = column.type == ColumnType::Memo ? LineBreaks::Allowed : LineBreaks::Refused;
    const auto at = FindControlCharacter(text, breaks);
    if (!at) return;
    // The position is 1-based in characters, not bytes. For "Ab\tc" the tab at byte 2 is reported
    // as character 3.
    const size_t position = Utf8Length(text.substr(0, *at)) + 1;
    throw DbError(DbErrorKind::Constraint, table.name + "." + column.name + ": a " + ControlCharacterName(text, *at) +
                                               " at character " + std::to_string(position) +
                                               " is not allowed in this text");
}

std::string StorableText(const TableDef& table, const ColumnDef& column, std::string_view text) {
    // The check runs on the whole text before cutting. A control character past the column's width
    // is still refused.
    CheckColumnText(table, column, text);
    return FitToColumn(column, text);
}

}  // namespace orv
