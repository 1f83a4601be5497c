// Readers of the rehearsal's outputs.
#include "orvalis/rehearsal/output_readers.h"

#include <cctype>
#include <cstring>
#include <sstream>

#include "orvalis/rehearsal/json_scan.h"

namespace orv::rehearsal {

namespace {

// Drops everything between '<' and '>' on this line only, then replaces entities. "&amp;" comes
// last, so "&amp;lt;" becomes "&lt;" rather than "<".
std::string StripTags(const std::string& line) {
    std::string out;
    bool inTag = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '<') inTag = true;
        else if (c == '>') inTag = false;
        else if (!inTag) out += c;
    }
    // The entities a list writes.
    const std::pair<const char*, const char*> entities[] = {{"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"},
                                                            {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities) {
        for (size_t p = out.find(from); p != std::string::npos; p = out.find(from, p + 1)) out.replace(p, std::strlen(from), to);
    }
    return out;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// "-" or digits followed by one dot: "12." fits, while "." and "1a." do not.
bool IsPlaceWord(const std::string& w) {
    if (w == "-") return true;
    if (w.size() < 2 || w.back() != '.') return false;
    for (size_t i = 0; i + 1 < w.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(w[i]))) return false;
    return true;
}

// An empty word is not a number.
bool AllDigits(const std::string& w) {
    if (w.empty()) return false;
    for (char c : w)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// A CR before each newline is removed, so CRLF text gives the same lines as LF text.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

}  // namespace

// A class header line sets the class and stops rows, a result header line starts them, and
// "</pre>" ends them. The class name is the text after the header's '>' up to the next '<', or to
// the line end when there is none.
std::vector<SeenRow> ReadListHtml(const std::string& html) {
    std::vector<SeenRow> rows;
    std::string cls;
    bool inRows = false;
    for (const std::string& line : Lines(html)) {
        const size_t h = line.find("class=\"classheader\">");
        if (h != std::string::npos) {
            const size_t from = h + std::strlen("class=\"classheader\">");
            cls = StripTags(line.substr(from, line.find('<', from) - from));
            inRows = false;
            continue;
        }
        if (line.find("class=\"resultheader\"") != std::string::npos) {
            inRows = true;
            continue;
        }
        if (line.find("</pre>") != std::string::npos) {
            inRows = false;
            continue;
        }
        if (!inRows) continue;
        std::vector<std::string> w = Words(StripTags(line));
        if (w.empty()) continue;
        SeenRow r;
        r.className = cls;
        size_t i = 0;
        // A leading place word is taken only when at least three words follow from it, leaving
        // room for the number and the result.
        if (IsPlaceWord(w[0]) && w.size() >= 3) r.place = NormalPlace(w[i++]);
        // Lines without a digits-only number followed by a result are skipped. "1. 101 41:05 Eva
        // Lõhmus" gives place "1", key "101" and result "0:41:05".
        if (i + 1 >= w.size() || !AllDigits(w[i])) continue;  // a leg line or other text
        r.key = w[i++];
        r.result = NormalResult(w[i]);
        rows.push_back(r);
    }
    return rows;
}

// Rows are read as an optional place, the number, and a result word, which must be there but is
// not kept; then come the cells. "1. 101 41:05 5:10 (2)" gives one cell with time "0:05:10" and
// place "2". When a number appears again, its cells are appended to the same list.
std::map<std::string, std::vector<SplitCell>> ReadSplitCells(const std::string& html) {
    std::map<std::string, std::vector<SplitCell>> out;
    bool inRows = false;
    for (const std::string& line : Lines(html)) {
        if (line.find("class=\"resultheader\"") != std::string::npos) {
            inRows = true;
            continue;
        }
        if (line.find("</pre>") != std::string::npos || line.find("class=\"classheader\"") != std::string::npos) {
            inRows = false;
            continue;
        }
        if (!inRows || line.find("class=\"split\"") != std::string::npos) continue;
        const std::string text = StripTags(line);
        // Place (optional), number and result, then the cells.
        size_t at = 0;
        auto word = [&]() {
            while (at < text.size() && text[at] == ' ') ++at;
            const size_t from = at;
            while (at < text.size() && text[at] != ' ') ++at;
            return text.substr(from, at - from);
        };
        std::string number = word();
        if (IsPlaceWord(number)) number = word();
        if (!AllDigits(number) || word().empty()) continue;
        std::vector<SplitCell>& cells = out[number];
        for (;;) {
            while (at < text.size() && text[at] == ' ') ++at;
            if (at >= text.size()) break;
            const size_t from = at;
            while (at < text.size() && text[at] != ' ' && text[at] != '(') ++at;
            SplitCell cell;
            const std::string time = text.substr(from, at - from);
            // "-" is kept as it stands, marking a control with no time; other times are normalised
            // like results.
            cell.time = time == "-" ? time : NormalResult(time);
            if (at < text.size() && text[at] == '(') {
                const size_t close = text.find(')', at);
                // When a '(' has no ')', the rest of the line is dropped along with this cell.
                if (close == std::string::npos) break;
                const std::vector<std::string> w = Words(text.substr(at + 1, close - at - 1));
                cell.place = w.empty() ? "" : w.front();
                at = close + 1;
            }
            cells.push_back(cell);
        }
    }
    return out;
}

// The answer needs "class" and "results" at the top, and every item needs "nr". One broken item
// discards the whole answer. All rows get the top-level class.
std::optional<std::vector<SeenRow>> ReadApiResults(const std::string& json) {
    const auto top = JsonObject(json);
    if (!top || !top->count("results") || !top->count("class")) return std::nullopt;
    const auto items = JsonArray(top->at("results"));
    if (!items) return std::nullopt;
    std::vector<SeenRow> rows;
    for (const std::string& item : *items) {
        const auto o = JsonObject(item);
        if (!o || !o->count("nr")) return std::nullopt;
        SeenRow r;
        r.className = top->at("class");
        r.key = o->at("nr");
        r.place = o->count("place") ? NormalPlace(o->at("place")) : "";
        r.result = o->count("result") ? NormalResult(o->at("result")) : "";
        rows.push_back(r);
    }
    return rows;
}

// Only the last board in the output counts: from the last "Metsas: " line, or from the start if
// there is none, rows follow "Tulemused" and end at an empty line or "Summa".
std::vector<SeenRow> ReadBoardResults(const std::string& boardOutput, const std::string& className) {
    const std::vector<std::string> lines = Lines(boardOutput);
    // The last board printed starts at the last "Metsas:" line; its results follow "Tulemused".
    size_t start = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("Metsas: ", 0) == 0) start = i;
    size_t i = start;
    while (i < lines.size() && lines[i] != "Tulemused") ++i;
    std::vector<SeenRow> rows;
    for (++i; i < lines.size() && !lines[i].empty() && lines[i] != "Summa"; ++i) {
        const std::string& l = lines[i];
        if (l.size() < 6) continue;
        // Mark (1), place "NN. " or four blanks, the name, then club, result and (for times) the time behind.
        SeenRow r;
        r.className = className;
        // Column 0 holds a mark and columns 1–3 the place ("12." or blanks). The name runs from
        // column 5 to the first double blank; these are byte offsets.
        r.place = NormalPlace(l.substr(1, 3));
        const std::string rest = l.substr(5);
        const size_t gap = rest.find("  ");
        r.key = rest.substr(0, gap);
        const std::vector<std::string> w = Words(gap == std::string::npos ? "" : rest.substr(gap));
        if (w.empty()) continue;
        // Placed rows end with the time behind, so their result is the next-to-last word; for
        // unplaced rows the last word is the status.
        r.result = NormalResult(r.place.empty() ? w.back() : (w.size() >= 2 ? w[w.size() - 2] : w.back()));
        rows.push_back(r);
    }
    return rows;
}

// Form feeds at a line's start are page breaks and are removed. A line "- N - …" sets the class to
// the text after the first " - " up to the first '(' after it, or to the line end. Rows before the
// first class line are skipped.
std::vector<SeenRow> ReadPrintedPages(const std::string& text) {
    std::vector<SeenRow> rows;
    std::string cls;
    for (const std::string& raw : Lines(text)) {
        std::string line = raw;
        while (!line.empty() && line.front() == '\f') line.erase(0, 1);
        const std::vector<std::string> w = Words(line);
        if (w.size() >= 3 && w[0] == "-" && AllDigits(w[1]) && w[2] == "-") {
            const size_t at = line.find(" - ") + 3;
            cls = line.substr(at, line.find('(', at) - at);
            continue;
        }
        if (cls.empty() || w.size() < 3) continue;
        SeenRow r;
        r.className = cls;
        size_t i = 0;
        // An optional place is followed by the result word; everything after it is the name and
        // club.
        if (IsPlaceWord(w[0])) r.place = NormalPlace(w[i++]);
        r.result = NormalResult(w[i++]);
        std::string name;
        for (size_t k = i; k < w.size(); ++k) name += (name.empty() ? "" : " ") + w[k];
        // The club stands in parentheses at the end, and may hold parentheses itself.
        size_t open = std::string::npos;
        if (!name.empty() && name.back() == ')') {
            int depth = 0;
            // Scans back from the final ')' and counts depth, so "Eva Lõhmus (OK (Tartu))" yields
            // the key "Eva Lõhmus".
            for (size_t k = name.size(); k-- > 0;) {
                if (name[k] == ')') ++depth;
                if (name[k] == '(' && --depth == 0) {
                    open = k;
                    break;
                }
            }
        }
        r.key = open == std::string::npos ? name : name.substr(0, open);
        while (!r.key.empty() && r.key.back() == ' ') r.key.pop_back();
        rows.push_back(r);
    }
    return rows;
}

// Only the first line holding " = " counts: the first word after it is normalised as the result.
// With no such line the result is "".
std::string TicketResult(const std::string& text) {
    for (const std::string& line : Lines(text)) {
        const size_t eq = line.find(" = ");
        if (eq == std::string::npos) continue;
        const std::vector<std::string> w = Words(line.substr(eq + 3));
        return w.empty() ? "" : NormalResult(w.front());
    }
    return "";
}

// JsonObject skips blanks, so "data: {...}" is read as well. "nr" is required, while "kind" and
// "time" are 0 when absent. "class" comes from the outer object, and a "runner" that is not an
// object leaves hasRunner false.
std::optional<StreamEvent> ReadStreamEvent(const std::string& dataLine) {
    if (dataLine.rfind("data:", 0) != 0) return std::nullopt;
    const auto o = JsonObject(dataLine.substr(5));
    if (!o || !o->count("nr")) return std::nullopt;
    StreamEvent e;
    e.number = std::atoi(o->at("nr").c_str());
    e.kind = o->count("kind") ? std::atoi(o->at("kind").c_str()) : 0;
    e.time = o->count("time") ? std::atoll(o->at("time").c_str()) : 0;
    if (o->count("runner")) {
        const auto r = JsonObject(o->at("runner"));
        if (r) {
            e.hasRunner = true;
            e.runner.key = std::to_string(e.number);
            e.runner.className = o->count("class") ? o->at("class") : "";
            e.runner.place = r->count("place") ? NormalPlace(r->at("place")) : "";
            e.runner.result = r->count("result") ? NormalResult(r->at("result")) : "";
        }
    }
    return e;
}

// Two forms are read. An error line is ERROR! "text", then the chip number after the first ';'
// past the closing quote; atol stops at the first non-digit. A result line starts with the card
// and the start number, both digits only, and needs at least one more word. Only the fact that a
// result came is recorded, not the result text.
std::optional<StationAnswer> ReadStationAnswer(const std::string& line) {
    StationAnswer a;
    if (line.rfind("ERROR! \"", 0) == 0) {
        const size_t close = line.find('"', 8);
        if (close == std::string::npos) return std::nullopt;
        a.error = line.substr(8, close - 8);
        const size_t semi = line.find(';', close);
        if (semi == std::string::npos) return std::nullopt;
        a.chip = static_cast<int32_t>(std::atol(line.c_str() + semi + 1));
        return a;
    }
    const std::vector<std::string> w = Words(line);
    // "%7d %5d %10s class name": card and number, then at least the result.
    if (w.size() < 3 || !AllDigits(w[0]) || !AllDigits(w[1])) return std::nullopt;
    a.chip = static_cast<int32_t>(std::atol(w[0].c_str()));
    a.number = std::atoi(w[1].c_str());
    a.result = true;
    return a;
}

}  // namespace orv::rehearsal
