// The typed error of the database layer. Every failure of the SQLite engine, of the schema
// check and of the record rules' concurrency checks is thrown as a DbError whose kind tells
// the window layer which operator message and action apply.
#pragma once
#include <stdexcept>
#include <string>

namespace orv {

enum class DbErrorKind {
    TableLocked,    // another connection holds the write lock (busy / locked)
    RecordLocked,   // a single row is held by someone else
    RecordDeleted,  // the row being saved or deleted no longer exists
    RecordChanged,  // the row was saved by someone else since it was read
    Constraint,     // a unique index or NOT NULL column rejected the row
    Corrupt,        // not a database, damaged, or tables of another structure
    Other,          // any other engine error
};

class DbError : public std::runtime_error {
public:
    DbError(DbErrorKind kind, const std::string& message, int engineCode = 0)
        : std::runtime_error(message), kind_(kind), engineCode_(engineCode) {}
    DbErrorKind Kind() const { return kind_; }
    // The SQLite result code behind the error, 0 when the error is the program's own.
    int EngineCode() const { return engineCode_; }

private:
    DbErrorKind kind_;
    int engineCode_;
};

// Maps an SQLite result code (extended or primary) to an error kind.
DbErrorKind KindOfEngineCode(int code);

}  // namespace orv
