// Class board text.
#include "vocamo/cli/board_text.h"

#include "vocamo/model/speaker_time.h"

namespace orv::vocamo {

namespace {

void Section(std::string& out, const std::string& title, const std::vector<std::string>& lines) {
    out += "\n" + title + "\n";
    for (const auto& l : lines) out += l + "\n";
}

}  // namespace

std::string BoardText(const ClassBoard& board, const std::string& heading, TimeValue now) {
    std::string out = heading + "\n";
    out += "Metsas: " + std::to_string(board.InForest(now)) + "\n";
    Section(out, "Stardiprotokoll", board.StartList());
    const bool totals = board.Options().totalsMode;
    std::vector<std::string> running;
    running.push_back("   " + Left("Koht", 5) + Left("Aeg", 12) + Left("Start", 9) + Left("Nr", 5) + Left("Nimi", 21) +
                      Left("Klubi", 16) + Left("Kaotus", 8) + (totals ? Left("Aega tulla", 11) + "Aeg täna" : "Aega tulla"));
    for (const auto& row : board.Rows()) {
        const auto c = RowCells(row, board.Event().digits, totals);
        running.push_back(Left(c[0], 3) + Left(c[1], 5) + Left(c[2], 12) + Left(c[3], 9) + Left(c[4], 5) + Left(c[5], 21) +
                          Left(c[6], 16) + Left(c[7], 8) + (totals ? Left(c[8], 11) + c[9] : c[8]));
    }
    Section(out, "Jooksvad", board.BestFinishers());
    out += "\n";
    for (const auto& l : running) out += l + "\n";
    Section(out, "Tulemused", board.Results());
    if (board.Event().day >= 2) Section(out, "Summa", board.Totals());
    return out;
}

}  // namespace orv::vocamo
