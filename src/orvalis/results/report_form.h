// The saved choices of the report dialog, "reportform<major>_<minor>.ini" in the event
// directory: per kind ("Start" or "Results") the field list entries (name/width), their tick
// marks and column identities.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "common/ini_file.h"
#include "orvalis/results/report_columns.h"

namespace orv {

// Version numbers that name the dialog's settings file.
inline constexpr int kReportFormMajor = 0;
inline constexpr int kReportFormMinor = 1;

// Event directory + "reportform" + major + "_" + minor + ".ini".
std::string ReportFormPath(const std::string& eventDir, int major = kReportFormMajor, int minor = kReportFormMinor);

// The field list of a kind as saved: keys "n", "1".."n", i + "chk", i + "nr". nullopt when
// the section has no entries. Identities default to the entry's position (0, 1, 2, ...);
// an identity outside 0..count-1 is dropped.
std::optional<std::vector<ReportColumn>> ReadSavedColumns(const IniFile& ini, const std::string& kind, int count);

// Start list columns in their fixed order, with the ticks and widths of saved or listed
// entries matched by identity.
std::vector<ReportColumn> StartColumnsByIdentity(const std::vector<ReportColumn>& entries);

// One entry of the dialog's field list: its text (name "/" width, as the operator typed it),
// tick mark and column identity.
struct FieldEntry {
    std::string text;
    bool ticked = false;
    int id = 0;
    friend bool operator==(const FieldEntry&, const FieldEntry&) = default;
};

// The dialog's options besides the field list (section "Start", "Common", "Results").
struct ReportFormOptions {
    int timeFormat = 0;  // rgHMSFormat
    bool pageBreak = false;
    int resultsBy = 0;  // rgResultsBy
    bool all = false;
    bool limit = false;
    std::string top = "0";
    bool subResults = false;
    std::string subId = "0";
    friend bool operator==(const ReportFormOptions&, const ReportFormOptions&) = default;
};

// Number of column identities of a kind: 13 for "Start", 21 for "Results".
int ColumnCountOf(const std::string& kind);
// The default field list of a kind: name "/" width, unticked, identities 0, 1, 2, ...
std::vector<FieldEntry> DefaultFieldEntries(const std::string& kind);

// Field list keys "n", "1".."n", i + "chk", i + "nr" of one section; nullopt when the section
// has no entries. Entries without a text, identities outside the kind's columns and repeated
// ones are dropped, and a count beyond the number of columns is cut, so a damaged file cannot
// make the list grow; columns the file lacks are appended unticked with their defaults.
std::optional<std::vector<FieldEntry>> ReadFieldEntries(const IniFile& ini, const std::string& section,
                                                        const std::string& kind);
// Writes the field list into a section (replacing it).
void WriteFieldEntries(IniFile& ini, const std::string& section, const std::vector<FieldEntry>& entries);

// The options of the settings file; values out of range fall back to the defaults.
ReportFormOptions ReadFormOptions(const IniFile& ini);
void WriteFormOptions(IniFile& ini, const ReportFormOptions& options);

// The section of a saved column selection ("rptcfg" file): kind + major + "_" + minor.
std::string SelectionSection(const std::string& kind, int major = kReportFormMajor, int minor = kReportFormMinor);

// An entry edited in the input box: "/1" is appended when the text has no "/".
std::string EditedEntryText(const std::string& answer);
// The columns of the field list in order: name before the first "/", width after it (0
// when it is not a number), tick and identity.
std::vector<ReportColumn> ColumnsOfEntries(const std::vector<FieldEntry>& entries);
// Drag and drop: exchanges two entries, texts, identities and tick marks (a ticked column
// stays ticked where it goes). Only result lists may be reordered: false, and nothing changed, for "Start".
bool ExchangeEntries(std::vector<FieldEntry>& entries, const std::string& kind, size_t from, size_t to);

}  // namespace orv
