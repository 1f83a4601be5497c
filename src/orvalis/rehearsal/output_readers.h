// Readers of what the programs put out during a rehearsal, each turned into rows a comparison can use: the
// preformatted HTML lists (columns place, number, result), the web service's /api/results answer and its stream
// events, the speaker board's text and the station's log lines.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "orvalis/rehearsal/output_check.h"

namespace orv::rehearsal {

// A result, split or total list written with the columns "Pos.", "Nr" and "Result" (preformatted layout).
std::vector<SeenRow> ReadListHtml(const std::string& html);

// One split cell of a split list's row: "M:SS( n)", or "-" without place for an entry without time.
struct SplitCell {
    std::string time;   // ResultKey form, or "-"
    std::string place;  // digits as shown ("" none)
};
// The split cells of a split list's rows (not the leg lines) by start number, in order. The list has the
// columns "Pos.", "Nr", "Result" and "Splits".
std::map<std::string, std::vector<SplitCell>> ReadSplitCells(const std::string& html);

// The answer of /api/results?class=K; nothing when it is not the expected JSON.
std::optional<std::vector<SeenRow>> ReadApiResults(const std::string& json);

// The "Tulemused" section of the last board a `vocamo-cli board` printed (its whole output).
std::vector<SeenRow> ReadBoardResults(const std::string& boardOutput, const std::string& className);

// The text of automatic printing's pages (pdftotext -layout): "- N - CLASS(…)" headings, then rows
// "place. result   First LAST (club)"; runners keyed by name.
std::vector<SeenRow> ReadPrintedPages(const std::string& text);

// The "= result" of a split ticket's text (pdftotext -layout), normalised; "" when the ticket has none.
std::string TicketResult(const std::string& text);

// One "data:" line of the live stream.
struct StreamEvent {
    int number = 0;
    int kind = 0;
    long long time = 0;
    bool hasRunner = false;
    SeenRow runner;  // place and result as the event's runner entry gives them
};
std::optional<StreamEvent> ReadStreamEvent(const std::string& dataLine);

// A station's answer to a card, from its log line: a result line ("card number result class name") or an error
// reply of the data server ("ERROR! \"message\";card").
struct StationAnswer {
    int32_t chip = 0;
    bool result = false;
    int number = 0;
    std::string error;
};
std::optional<StationAnswer> ReadStationAnswer(const std::string& line);

}  // namespace orv::rehearsal
