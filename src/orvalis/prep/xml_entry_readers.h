// Readers of the two XML entry files: the "XML (Qesta EntryList)" of an outside entry service
// (its "2008" layout and the older one) and the IOF XML 3.0 EntryList of PersonEntry
// elements. Each takes the parsed document and a runner with the new-runner defaults.
#pragma once
#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <string_view>

#include "orvalis/db/db_date.h"
#include "orvalis/prep/entry_file.h"
#include "orvalis/prep/xml_values.h"

namespace orv {

// A value that would be cut or changed on the way to its column refuses the file, naming the
// element and its line (lines: from LoadXml).
EntryFile ReadQestaEntryList(const pugi::xml_document& doc, const XmlLines& lines, const RunnerRow& base,
                             const Date& today);
EntryFile ReadIofEntryList(const pugi::xml_document& doc, const XmlLines& lines, const ImportOptions& options,
                           const RunnerRow& base);

// A money amount in hundredths from a decimal text with "." or "," ("150", "12.5", "7,25");
// nullopt when it is not one.
std::optional<int64_t> DecimalAmount(std::string_view text);

}  // namespace orv
