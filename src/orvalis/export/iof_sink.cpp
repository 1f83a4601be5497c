// Piecewise writing of the IOF XML document.
#include <sstream>

#include "orvalis/export/iof_builder.h"

namespace orv {

// The root node in doc_ only collects the root's attributes and the children not yet flushed.
// Flush and Text write the root's own start and end tags.
IofSink::IofSink(const char* rootName) : rootName_(rootName) { root_ = doc_.append_child(rootName); }

// Moves the root's current children into body_ as indented text and empties the root, so the
// document is held piece by piece. The start tag is built once, on the first call, from the
// attributes the root has at that moment.
void IofSink::Flush() {
    if (startTag_.empty()) {
        pugi::xml_document head;
        pugi::xml_node r = head.append_child(rootName_.c_str());
        for (pugi::xml_attribute a : root_.attributes()) r.append_attribute(a.name()) = a.value();
        std::ostringstream s;
        head.save(s, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
        std::string tag = s.str();
        // Saved alone, the empty root prints as a self-closing tag ending in "/>", possibly after
        // a space. Cutting at the last slash and the trailing spaces leaves the open part, which
        // gets ">".
        const size_t slash = tag.rfind('/');
        tag = tag.substr(0, slash);
        while (!tag.empty() && tag.back() == ' ') tag.pop_back();
        startTag_ = tag + ">\n";
    }
    std::ostringstream s;
    // Depth 1 indents each child one level under the root, and print writes each child with its
    // whole subtree.
    for (pugi::xml_node child : root_.children()) child.print(s, "  ", pugi::format_default, pugi::encoding_utf8, 1);
    body_ += s.str();
    root_.remove_children();
}

std::string IofSink::Text() {
    Flush();
    // Flushes the remaining children first so body_ is complete. If nothing was flushed before,
    // this also builds the start tag.
    return startTag_ + body_ + "</" + rootName_ + ">\n";
}

}  // namespace orv
