// The competitors window's filter: runners whose chosen field equals the text, compared as a
// number for integer fields (a text that is not a number compares as 0) and as text without
// regard to case otherwise. The field is one of the Runner table's columns; the value is
// always bound, never put into the query text.
#pragma once
#include <string>
#include <vector>

#include "orvalis/db/tdm_data.h"

namespace orv {

// The Runner columns offered in the filter's field chooser, with their display names.
struct FilterField {
    std::string name, caption;
};
const std::vector<FilterField>& RunnerFilterFields();

// The ids of the runners the filter shows, ordered by number; all runners when the field or
// the text is empty. Throws DbError for a field that is not a Runner column.
std::vector<int> FilterRunners(TdmData& data, const std::string& field, const std::string& text);

}  // namespace orv
