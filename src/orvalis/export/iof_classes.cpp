// The classes of an IOF XML list, written by two threads: while one class goes into the file,
// the next is written into memory by a second thread and spliced in after it.
#include <future>

#include "orvalis/export/iof_builder.h"

namespace orv {
namespace {

// A class whose text would pass this is written straight into the file instead.
constexpr size_t kPieceLimit = size_t{64} << 20;

}  // namespace

void WriteIofClasses(XmlWriter& xml, ExportData& data, const IofExportOptions& o, const IofClassWriter& write) {
    std::vector<const ClassRow*> classes;
    for (const std::string& klass : o.classes)
        if (const ClassRow* cls = data.Class(klass)) classes.push_back(cls);
    // What the second thread needs of the file's writer, taken before it starts.
    const XmlCharset charset = xml.Charset();
    const size_t depth = xml.Depth();
    std::string piece;  // the next class's text; its memory serves one class after the other
    auto inMemory = [&](const ClassRow* cls) {
        MemorySink sink(piece, kPieceLimit);
        XmlWriter writer(sink, charset, depth);
        write(writer, *cls);
        sink.Finish();
    };
    for (size_t i = 0; i < classes.size(); i += 2) {
        std::future<void> next;
        if (i + 1 < classes.size()) next = std::async(std::launch::async, inMemory, classes[i + 1]);
        if (o.onClass) o.onClass(classes[i]->shortname);
        write(xml, *classes[i]);
        if (!next.valid()) continue;
        if (o.onClass) o.onClass(classes[i + 1]->shortname);
        try {
            next.get();
            xml.Splice(piece);
        } catch (const MemorySink::TooLarge&) {
            piece = std::string();  // not held any longer than needed
            write(xml, *classes[i + 1]);
        }
    }
}

}  // namespace orv
