// The two IOF XML document builders over the exported event data; both write through the
// streaming XML writer, so that what was written before an error stays in the file.
#pragma once
#include <functional>

#include "orvalis/export/export_data.h"
#include "orvalis/export/iof_export.h"
#include "orvalis/export/xml_writer.h"
#include "orvalis/results/result_record.h"

namespace orv {

// One class of the list: its totals list over races 1..last, sorted by total, with the day
// places. fn gets each runner's record, total place (ties share, -1 for a status-coded total)
// and row, in list order.
using PersonResultFn = std::function<void(const tResult& rec, int totalPlace, const RunnerRow& runner)>;
void ForEachPersonResult(ExportData& data, const std::string& klass, int lastDay, const PersonResultFn& fn);

struct IofScope {
    int firstDay = 1;
    int lastDay = 1;
};

// Each document is written in two steps: the root element's start tag, whose attributes come
// from the options alone (so that even a failed reading of the event leaves a well-formed
// file), then the event and the classes into it. The root stays open: the caller closes it.
// Writes one class of the list with the given writer.
using IofClassWriter = std::function<void(XmlWriter& xml, const ClassRow& cls)>;
// Writes the chosen classes in order (one not in the Class table skipped; onClass told of each
// before it is written). While one class goes into the file, the next is written into memory
// by a second thread and spliced in after it, so that two cores share the work; a class too
// large to be kept in memory is written straight into the file. The event data is only read
// meanwhile.
void WriteIofClasses(XmlWriter& xml, ExportData& data, const IofExportOptions& o, const IofClassWriter& write);

void StartIofV2(XmlWriter& xml, const IofExportOptions& o);
void WriteIofV2(XmlWriter& xml, ExportData& data, const IofExportOptions& o, IofScope scope);
void StartIofV3(XmlWriter& xml, const IofExportOptions& o);
void WriteIofV3(XmlWriter& xml, ExportData& data, const IofExportOptions& o, IofScope scope);

}  // namespace orv
