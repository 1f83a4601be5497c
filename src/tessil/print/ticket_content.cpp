// Ticket content: the order and texts of each layout's lines.
#include "tessil/print/ticket_content.h"

#include "common/si_time_text.h"

namespace orv {

namespace {

// Every line goes through here; newPage stays false except for the first blank line DriverTicket
// puts before the stand label.
void Add(std::vector<TicketLine>& out, TicketFont font, std::string text, bool newPage = false) {
    out.push_back({font, std::move(text), newPage});
}

// Control lines come first, in the order BuildSplitLines gave them. The finish and overall lines
// are added only when non-empty, so a record without a finish time, or an incomplete course,
// leaves no blank line behind.
void AddSplits(std::vector<TicketLine>& out, TicketFont font, const SplitLines& s) {
    for (const std::string& line : s.controls) Add(out, font, line);
    if (!s.finish.empty()) Add(out, font, s.finish);
    if (!s.overall.empty()) Add(out, font, s.overall);
}

std::string Clock(int32_t t) { return FormatClock(-1, t); }

}  // namespace

// The lines follow a fixed order: the rental banner, the title and the class/runner/card line,
// name and club, start, finish and result, then the status line and the note when they apply.
// After that come the rule, the splits, the footer, a blank line, the date and the advert block.
std::vector<TicketLine> TicketBody(const TicketInput& in, const SplitFormats& formats, const std::string& date) {
    const TicketRecord& r = in.record;
    std::vector<TicketLine> out;
    if (r.rentalCard) {
        Add(out, TicketFont::Info, "######### RENT #############");
        Add(out, TicketFont::Info, "######### CHIP #############");
    }
    Add(out, TicketFont::Header, in.header.title);
    // For example, class W21, runner 101 and card 2012345 give "W21/101/2012345".
    Add(out, TicketFont::Header, r.className + "/" + std::to_string(r.runnerNumber) + "/" + std::to_string(r.cardNumber));
    Add(out, TicketFont::Name, r.name);
    Add(out, TicketFont::Name, r.club);
    // The start and finish lines are printed even when the runner has no time; the text they then
    // show is whatever FormatClock returns.
    Add(out, TicketFont::Result, "S :" + Clock(r.startTime));
    Add(out, TicketFont::Result, "F :" + Clock(r.finishTime));
    Add(out, TicketFont::Result, "= :" + r.resultText);
    // The status code line appears only in event mode 3, as TicketHeader documents.
    if (in.header.eventMode == 3) Add(out, TicketFont::Result, "P :" + std::to_string(r.statusCode));
    if (!r.note.empty()) Add(out, TicketFont::Info, r.note);
    Add(out, TicketFont::Splits, "-----------------------");
    // BuildSplitLines throws FormatError when a format text does not fit its values, so no ticket
    // is returned at all.
    AddSplits(out, TicketFont::Splits, BuildSplitLines(in, formats));
    Add(out, TicketFont::Info, kTicketFooter);
    Add(out, TicketFont::Info, "");
    Add(out, TicketFont::Info, date);
    // The header-font blank line and the advert come together; an empty advert drops both.
    if (!in.header.advert.empty()) {
        Add(out, TicketFont::Header, "");
        Add(out, TicketFont::Header, in.header.advert);
    }
    return out;
}

std::vector<TicketLine> StandLabel(const TicketRecord& r) {
    std::vector<TicketLine> out;
    Add(out, TicketFont::Result, r.className);
    Add(out, TicketFont::Result, r.name);
    Add(out, TicketFont::Result, r.club);
    Add(out, TicketFont::Result, "==================");
    Add(out, TicketFont::Result, r.resultText);
    return out;
}

// Without labelForStand, the ticket is just the body. With it, seven blank lines follow the body;
// the first is flagged newPage, so the label starts on a fresh page after the blanks.
std::vector<TicketLine> DriverTicket(const TicketInput& in, const SplitFormats& formats, const std::string& date) {
    std::vector<TicketLine> out = TicketBody(in, formats, date);
    if (!in.header.labelForStand) return out;
    for (int i = 0; i < 7; ++i) Add(out, TicketFont::Result, "", i == 0);
    for (TicketLine& line : StandLabel(in.record)) out.push_back(std::move(line));
    return out;
}

// This copy differs from the defaults only in the texts set here. The unit words are written into
// the overall formats themselves rather than taken from kmhText and minkmText.
SplitFormats A5SplitFormats() {
    SplitFormats f;
    f.split = "%2d%s(%3d)%6s%6s %s";
    f.unreadable = "%2d%s(%3d)%s";
    f.finish = " F.     %6s%6s %s";
    f.overallKmh = "%5.2f km/h  ";
    f.overallMinKm = "%5s min/km";
    return f;
}

// Because withSpeed is false, no speed is printed whatever the station's speed option is. The
// overall formats are left at their defaults.
SplitFormats A4SplitFormats() {
    SplitFormats f;
    f.split = "%2d%s(%3d)%8s%6s  ";
    f.unreadable = "%2d%s(%3d)%s";
    f.finish = " F.     %8s%6s  ";
    f.withSpeed = false;
    return f;
}

// The A5 strip needs no date or caller formats and always uses A5SplitFormats. With the sample
// runner, the mini line starts "101 2012345 S:".
std::vector<TicketLine> A5Ticket(const TicketInput& in) {
    const TicketRecord& r = in.record;
    std::vector<TicketLine> out;
    Add(out, TicketFont::Name, in.header.title);
    Add(out, TicketFont::Name, r.name + "  " + r.className);
    Add(out, TicketFont::Big, r.resultText);
    Add(out, TicketFont::Mini,
        FormatFields("%d %-d S:%s F:%s = %-s", {r.runnerNumber, r.cardNumber, Clock(r.startTime), Clock(r.finishTime), r.resultText}));
    if (!r.note.empty()) Add(out, TicketFont::Mini, r.note);
    AddSplits(out, TicketFont::Splits, BuildSplitLines(in, A5SplitFormats()));
    return out;
}

// The A4 block has no title, footer or date; the page around it supplies those.
std::vector<TicketLine> A4Block(const TicketInput& in) {
    const TicketRecord& r = in.record;
    std::vector<TicketLine> out;
    Add(out, TicketFont::Name, r.name + "  " + r.className);
    Add(out, TicketFont::Splits, " SPORTident:" + std::to_string(r.cardNumber));
    Add(out, TicketFont::Splits,
        FormatFields("Start:%8s Finish:%8s = %-8s", {Clock(r.startTime), Clock(r.finishTime), r.resultText}));
    if (!r.note.empty()) Add(out, TicketFont::Splits, r.note);
    AddSplits(out, TicketFont::Splits, BuildSplitLines(in, A4SplitFormats()));
    return out;
}

// The finish is 1902 seconds after start, which is 31:42 and matches resultText. There are five
// punches and six leg lengths, the last one for the leg to the finish.
TicketInput SampleTicket() {
    TicketInput in;
    TicketRecord& r = in.record;
    r.name = "Mari Maasikas";
    r.className = "W21";
    r.club = "Test Club";
    r.resultText = "31:42";
    r.cardNumber = 2012345;
    r.runnerNumber = 101;
    r.startTime = 36000;
    r.finishTime = 36000 + 1902;
    r.punches = {{31, 36000 + 300, '+'}, {32, 36000 + 620, '+'}, {45, 36000 + 1010, '+'},
                 {33, 36000 + 1400, '+'}, {100, 36000 + 1850, '+'}};
    in.legLengths = {800, 650, 900, 700, 1100, 150};
    in.header.title = "Test print";
    in.header.advert = "Tessil test ticket";
    in.speed = SpeedOption::MinKm;
    return in;
}

}  // namespace orv
