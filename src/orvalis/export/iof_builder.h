// The two IOF XML document builders over the exported event data; both append to a pugixml
// document, so that what was built before an error can still be saved.
#pragma once
#include <pugixml.hpp>

#include "orvalis/export/export_data.h"
#include "orvalis/export/iof_export.h"
#include "orvalis/results/result_record.h"

namespace orv {

// One class of the list: its totals list over races 1..last, sorted by total, with the day
// places and the total places (ties share, -1 for a status-coded total).
struct IofClassList {
    ResultList list;
    std::vector<int> totalPlaces;
};
IofClassList GatherIofClass(ExportData& data, const std::string& klass, int lastDay);

struct IofScope {
    int firstDay = 1;
    int lastDay = 1;
};

void BuildIofV2(pugi::xml_document& doc, ExportData& data, const IofExportOptions& o, IofScope scope);
void BuildIofV3(pugi::xml_document& doc, ExportData& data, const IofExportOptions& o, IofScope scope);

}  // namespace orv
