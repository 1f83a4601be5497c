// Class board text.
#include "vocamo/cli/board_text.h"

#include "vocamo/model/speaker_time.h"

namespace orv {

namespace {

std::string Replace(std::string text, const std::string& mark, const std::string& value) {
    // Only the first occurrence of mark is replaced. Without the mark the text is returned
    // unchanged, and "(Day %D)" with day 3 gives "(Day 3)".
    const size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), value);
    return text;
}

void Section(std::string& out, const std::string& title, const std::vector<std::string>& lines) {
    // Each section is a blank line, its title, and then one line per entry.
    out += "\n" + title + "\n";
    for (const auto& l : lines) out += l + "\n";
}

}  // namespace

const BoardWords& BoardWordsFor(int language) {
    // Static word sets keep the returned reference valid for the whole program.
    static const BoardWords estonian{"Metsas",  "Stardiprotokoll", "Jooksvad", "Tulemused",
                                     "Summa",   "Koht",            "Aeg",      "Start",
                                     "Nr",      "Nimi",            "Klubi",    "Kaotus",
                                     "Aega tulla", "Aeg täna",     "[Rada: %L meetrit, %C KP]",
                                     "(Päev %D)", "Klassi %K stardiprotokoll on loosimata! Ei saa midagi näidata."};
    static const BoardWords english{"On course", "Start list", "Current",  "Results",
                                    "Total",     "Place",      "Time",     "Start",
                                    "No",        "Name",       "Club",     "Behind",
                                    "Time left", "Today",      "[Course: %L metres, %C controls]",
                                    "(Day %D)",  "The start list of class %K has not been drawn! Nothing to show."};
    // Language 1 selects English. Every other value, including 0 or unknown ones, falls back to
    // Estonian.
    return language == 1 ? english : estonian;
}

std::string CourseCaption(const BoardWords& w, int metres, int controls) {
    // "%L" is replaced before "%C". English with 4500 metres and 12 controls gives "[Course: 4500
    // metres, 12 controls]".
    return Replace(Replace(w.course, "%L", std::to_string(metres)), "%C", std::to_string(controls));
}

std::string DayCaption(const BoardWords& w, int day) { return Replace(w.day, "%D", std::to_string(day)); }

std::string NotDrawnText(const BoardWords& w, const std::string& className) {
    return Replace(w.notDrawn, "%K", className);
}

std::string BoardText(const ClassBoard& board, const std::string& heading, TimeValue now, const BoardWords& w) {
    std::string out = heading + "\n";
    // The count of runners in the forest is taken at the time passed as now.
    out += std::string(w.inForest) + ": " + std::to_string(board.InForest(now)) + "\n";
    Section(out, w.startList, board.StartList());
    const bool totals = board.Options().totalsMode;
    std::vector<std::string> running;
    // The heading widths match the cell widths used for each row. The three spaces stand over the
    // first cell, and totals mode adds the time-left and today columns.
    running.push_back("   " + Left(w.place, 5) + Left(w.time, 12) + Left(w.start, 9) + Left(w.number, 5) + Left(w.name, 21) +
                      Left(w.club, 16) + Left(w.behind, 8) +
                      (totals ? Left(w.timeLeft, 11) + w.today : std::string(w.timeLeft)));
    for (const auto& row : board.Rows()) {
        // c[9] is read only in totals mode. Otherwise c[8] is the last cell and is not padded.
        const auto c = RowCells(row, board.Event().digits, totals);
        running.push_back(Left(c[0], 3) + Left(c[1], 5) + Left(c[2], 12) + Left(c[3], 9) + Left(c[4], 5) + Left(c[5], 21) +
                          Left(c[6], 16) + Left(c[7], 8) + (totals ? Left(c[8], 11) + c[9] : c[8]));
    }
    // The best finishers go under the "running" title, followed by a blank line and then the
    // running table built above.
    Section(out, w.running, board.BestFinishers());
    out += "\n";
    for (const auto& l : running) out += l + "\n";
    Section(out, w.results, board.Results());
    // The totals section is added only from day 2 onward.
    if (board.Event().day >= 2) Section(out, w.totals, board.Totals());
    return out;
}

}  // namespace orv
