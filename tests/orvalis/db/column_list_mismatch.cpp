// Must not compile: it reads a column its list does not declare (built by the column list
// test, which expects the compiler to refuse it and name the cause).
#include "orvalis/db/column_list.h"

namespace orv {

constexpr ColumnList kCols{"id", "lastname"};
int Read() { return kCols["firstname"]; }

}  // namespace orv
