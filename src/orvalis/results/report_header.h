// The header template that starts every list page: a user HTML file whose lines
// "<%TITLE%>", "<%EVENT%>", "<%EDATE%>" and "<%INFO%>" are replaced by the page's title,
// the event name, the event date and the info text; "NON" stands for no template.
#pragma once
#include <string>
#include <string_view>

#include "orvalis/results/html_page.h"

namespace orv {

inline constexpr std::string_view kNoHeaderTemplate = "NON";
inline constexpr std::string_view kMissingHeaderMessage = "Can't find report header file";

struct HeaderTexts {
    std::string title;      // plain text
    std::string eventName;  // plain text (event settings)
    std::string eventDate;  // plain text (event settings)
    std::string info;       // HTML
};

// Starts a page from the template. Throws ResultsError(kMissingHeaderMessage) when the path
// names no existing file; the page must then not be written.
HtmlPage LoadReportHeader(const std::string& templatePath, const HeaderTexts& texts);

// Template file text as UTF-8: a UTF-8 or UTF-16 byte-order mark decides, text without one
// is taken as UTF-8 when valid, else as the Western code page.
std::string DecodeTemplateText(const std::string& bytes);

}  // namespace orv
