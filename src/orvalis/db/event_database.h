// Opening the two databases of the main program: the event's "results.abs" and the program
// directory's "runners.abs". Missing files and tables are created; existing tables must
// have exactly the columns of the schema (the program never restructures a file).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "orvalis/db/database.h"
#include "orvalis/db/schema.h"

namespace orv {

// The text that leads every opening error shown to the operator.
inline constexpr std::string_view kOpenErrorText =
    "Database corrupted or structure is old. Please read from manual about error:";

// Path of a file inside a directory (adds the separator when missing).
std::string JoinPath(std::string_view dir, std::string_view file);

// Opens (creating when missing) the event directory's "results.abs": creates missing tables
// in the order Event, Class, ClassDay, Course, Runner, Result, checks the others, and gives
// an empty Event table `races` rows numbered 1..races. Throws DbError (kind Corrupt, message
// kOpenErrorText + the engine's text) on any failure.
Database OpenResultsDatabase(std::string_view eventDir, int races, DatabaseOptions options = {});

// Opens (creating when missing) the program directory's "runners.abs" with table Runnerdb.
Database OpenRunnersDatabase(std::string_view programDir, DatabaseOptions options = {});

// A further connection on an existing "results.abs" (data-server workers): no creation, no
// checks. Throws DbError when the file cannot be opened.
Database ConnectResultsDatabase(std::string_view eventDir, DatabaseOptions options = {});

// Creates the missing tables of the list and checks the columns of the existing ones.
// Throws DbError (Corrupt) naming the first table whose columns differ.
void EnsureTables(Database& db, const std::vector<TableDef>& tables);

}  // namespace orv
