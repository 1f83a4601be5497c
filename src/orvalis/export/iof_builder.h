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

// The document is written piece by piece: the builders put the root's attributes and one
// child at a time (the event, a class) on Root(), and Flush() moves the finished children into
// the text, so that a large list never lives as one tree.
class IofSink {
public:
    explicit IofSink(const char* rootName);
    pugi::xml_node Root() { return root_; }
    // Serializes the children built so far (indented below the root) and frees them.
    void Flush();
    // The whole document text in UTF-8, without XML declaration.
    std::string Text();

private:
    std::string rootName_;
    std::string startTag_;
    std::string body_;
    pugi::xml_document doc_;
    pugi::xml_node root_;
};

void BuildIofV2(IofSink& sink, ExportData& data, const IofExportOptions& o, IofScope scope);
void BuildIofV3(IofSink& sink, ExportData& data, const IofExportOptions& o, IofScope scope);

}  // namespace orv
