// The SQL text export of the event database ("DataExport.sql"): for each of the six event
// tables, in the order Event, Class, ClassDay, Course, Result, Runner, its CREATE statements
// followed by one INSERT statement per row.
#pragma once
#include <ostream>
#include <string>

#include "orvalis/db/database.h"

namespace orv {

inline constexpr const char* kSqlExportFileName = "DataExport.sql";

// Writes the export of every table to out. Throws DbError on database errors.
void WriteSqlExport(Database& db, std::ostream& out);

// Writes the export into the file at path (replaced as a whole). Throws std::runtime_error
// when the file cannot be written, DbError on database errors.
void ExportSqlFile(Database& db, const std::string& path);

}  // namespace orv
