// The class link bar of the lists.
#include "orvalis/results/class_navigation.h"

#include "common/html_escape.h"
#include "orvalis/results/result_list_writer.h"

namespace orv {

namespace {

// An empty class name yields '\0', so it forms its own letter group.
char FirstLetter(const std::string& k) { return k.empty() ? '\0' : k[0]; }

}  // namespace

std::string ClassNavigationBar(const std::vector<std::string>& classes) {
    std::string nav = "<div id=\"noprint\">";
    for (size_t i = 0; i < classes.size(); ++i) {
        const std::string& k = classes[i];
        // Only neighbouring names are compared; A1, A2, B1 puts B1 on a new line, while an
        // unsorted list can start one letter on several lines.
        if (i > 0 && FirstLetter(k) != FirstLetter(classes[i - 1])) nav += "<br>";
        nav += "<a href=\"#" + UrlEncode(k) + "\">" + HtmlEscape(k) + "</a>&nbsp;";
    }
    return nav + "</div><br>";
}

}  // namespace orv
