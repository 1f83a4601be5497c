// "XML IOF ResultList": the results of chosen classes as an IOF XML result list, 2.0.3 (with
// or without the federation's EOL extension) or 3.0, for the current race or overall, and
// the optional compressed copy (FILE + "zip.xml").
#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/clock.h"
#include "orvalis/db/tdm_data.h"

namespace orv {

struct EventSettings;
struct ProgramSettings;

struct IofExportOptions {
    std::vector<std::string> classes;  // class short names, in the order to write
    int currentDay = 1;
    bool overall = false;     // "Overall": races 1..current, else "Active race": the current race only
    bool iof3 = true;         // "IOF XML 3", else 2.0.3
    bool eol = true;          // "EOF version": the federation's extension of 2.0.3
    bool compressed = false;  // "Compressed"
    std::string idManager = "EST";
    std::string idManagerInt = "IOF";
    bool codenrFromCountry = false;  // "ID Manager for CodeNR": "From Country field"
    int timeFracLen = 0;             // seTimeFracLen
    int startFracLen = 0;            // seStartFracLen
    // Event settings.
    std::string eventId, eventName, organizer, homepage;
    std::string programVersion = "1.0";  // major "." minor
    LocalDateTime createTime{};          // the 3.0 list's createTime
    // Called with each class before it is written (the window's status line).
    std::function<void(const std::string& klass)> onClass;
};

// The export could not be finished; what() says so, e.g. "The file is incomplete: …" when the
// document built so far was saved, or "Cannot write …".
class IofExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Takes the time layouts from the program's settings and the event's id, name, organiser and
// home page from the event's settings.
void TakeSettings(IofExportOptions& options, const ProgramSettings& program, const EventSettings& event);

// Writes the list to path (and the compressed copy when asked). Throws IofExportError.
void WriteIofResultList(TdmData& tdm, const IofExportOptions& options, const std::string& path);

// The compressed copy's name: path + "zip.xml".
std::string CompressedCopyPath(const std::string& path);

}  // namespace orv
