// The two IOF XML document builders over the exported event data; both write through the
// streaming XML writer, so that what was written before an error stays in the file.
#pragma once
#include "orvalis/export/export_data.h"
#include "orvalis/export/iof_export.h"
#include "orvalis/export/xml_writer.h"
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

// Each document is written in two steps: the root element's start tag, whose attributes come
// from the options alone (so that even a failed reading of the event leaves a well-formed
// file), then the event and the classes into it. The root stays open: the caller closes it.
void StartIofV2(XmlWriter& xml, const IofExportOptions& o);
void WriteIofV2(XmlWriter& xml, ExportData& data, const IofExportOptions& o, IofScope scope);
void StartIofV3(XmlWriter& xml, const IofExportOptions& o);
void WriteIofV3(XmlWriter& xml, ExportData& data, const IofExportOptions& o, IofScope scope);

}  // namespace orv
