// Mapping of SQLite result codes onto the error kinds the operator messages are chosen by.
#include "orvalis/db/db_error.h"

#include <sqlite3.h>

namespace orv {

DbErrorKind KindOfEngineCode(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return DbErrorKind::TableLocked;
        case SQLITE_CONSTRAINT:
            return DbErrorKind::Constraint;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return DbErrorKind::Corrupt;
        default:
            return DbErrorKind::Other;
    }
}

}  // namespace orv
