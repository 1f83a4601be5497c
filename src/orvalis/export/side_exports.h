// The side exports, plain text files other tools read: "Base file for drawing" (one value per
// runner of the race, the multi-day total, or the split into A, B and C finals), "Number
// bibs" (runner and start data of every race, for printing bibs) and "Zarn start" (the start
// list of the race for the Zarn result program). The texts are built in UTF-8 with CR LF line
// ends; WriteSideExport writes them in the code page (8-bit files) or as UTF-8 with a BOM.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "orvalis/db/tdm_data.h"

namespace orv {

class SideExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class DrawBaseVariant { Number = 0, StartTime = 1, DayResult = 2, FinishTime = 3, Total = 4, AbcFinal = 5 };

// "Base file for drawing" of the race. finalists: runners per final for "AB+C Final"
// (at least 1, else SideExportError).
std::string DrawBaseText(TdmData& tdm, int race, DrawBaseVariant variant, int finalists = 6);

// "Number bibs" of the classes (in the given order) for races 1..races.
std::string NumberBibsText(TdmData& tdm, const std::vector<std::string>& classes, int races, int startFracLen);

// "Zarn start" of the race; no classes: every runner with a start time. idChoice 0 number,
// 1 id, 2 codenr.
std::string ZarnStartText(TdmData& tdm, int race, const std::vector<std::string>& classes, int idChoice);

// km (metres) as kilometres in the shortest decimal form: 4500 -> "4.5", 12000 -> "12".
std::string KilometreText(int64_t metres);

enum class SideFileEncoding { CodePage, Utf8WithBom };

// Writes the file whole, or leaves the one there as it was. Throws SideExportError ("Cannot
// write …", or a character the code page cannot hold).
void WriteSideExport(const std::string& path, const std::string& text, SideFileEncoding encoding,
                     const std::string& codePage);

}  // namespace orv
