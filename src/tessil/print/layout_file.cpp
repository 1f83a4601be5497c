// Layout files: ini keys with defaults and range checks.
#include "tessil/print/layout_file.h"

#include <filesystem>

#include "common/code_page.h"
#include "common/ini_file.h"
#include "common/lenient_int.h"

namespace orv {

namespace {

// Upper limits on the byte sequences, feed lines and convert keys read from a raw layout file.
constexpr size_t kMaxSequence = 20;          // bytes of a font or cut sequence
constexpr size_t kMaxInitialize = 1024;      // bytes of the Initialize sequence
constexpr int kMaxFeedLines = 50;
constexpr int kMaxConvertEntries = 256;

// Uses the error_code overload so that a missing or unreadable path becomes LayoutError rather
// than a filesystem exception. A file that exists but fails to parse also becomes LayoutError,
// with the parser's text added.
IniFile LoadExisting(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) throw LayoutError(kLayoutMissing);
    try {
        return IniFile::Load(path);
    } catch (const IniError& e) {
        throw LayoutError(std::string(kLayoutMissing) + ": " + e.what());
    }
}

// Holds references to the ini and to the layout's problems list, so it must not outlive either.
// The Load functions build it on the stack next to both. Its methods are const, yet each still
// records a problem through the reference.
class Reader {
public:
    Reader(const IniFile& ini, std::vector<std::string>& problems) : ini_(ini), problems_(problems) {}

    std::string Text(const char* section, const char* key, const std::string& def) const {
        return ini_.GetString(section, key, def);
    }

    // An integer within [lo, hi]; def (and a problem) otherwise.
    template <typename T>
    T Number(const char* section, const char* key, T def, T lo, T hi) const {
        const auto raw = ini_.Get(section, key);
        // A missing key or an empty value takes the default silently; only a value out of range is
        // recorded as a problem.
        if (!raw || raw->empty()) return def;
        const int v = LenientInt(*raw);
        if (v < lo || v > hi) {
            // Limits and default are cast to int so small integer types print as numbers, giving
            // messages like "Size=500 is outside 4..300; 90 used".
            problems_.push_back(std::string(key) + "=" + *raw + " is outside " + std::to_string(static_cast<int>(lo)) +
                                ".." + std::to_string(static_cast<int>(hi)) + "; " +
                                std::to_string(static_cast<int>(def)) + " used");
            return def;
        }
        return static_cast<T>(v);
    }

    LayoutFont Font(const char* nameKey, const char* sizeKey, const LayoutFont& def) const {
        LayoutFont f;
        f.family = Text("Fonts", nameKey, def.family);
        // Every font size is limited to 4..96 points.
        f.size = Number("Fonts", sizeKey, def.size, 4, 96);
        return f;
    }

    // Comma-separated decimal bytes; empty on any fault, which is named.
    ByteSequence Bytes(const char* key, size_t limit) const {
        const auto raw = ini_.Get("Common", key);
        if (!raw) return {};
        ByteSequence out;
        size_t start = 0;
        const std::string& s = *raw;
        // The loop condition uses <= so the text after the last comma is still read. Blank items
        // are skipped, so "27, ,64," gives {27, 64}.
        while (start <= s.size()) {
            size_t comma = s.find(',', start);
            if (comma == std::string::npos) comma = s.size();
            const std::string item = s.substr(start, comma - start);
            start = comma + 1;
            if (item.find_first_not_of(' ') == std::string::npos) continue;
            int v = -1;
            if (!ParseByte(item, v)) {
                problems_.push_back(std::string(key) + ": \"" + Shorten(item) + "\" is not a byte value (0..255); sequence left out");
                return {};
            }
            // The limit is tested before each push, so with a limit of 20 the 21st byte rejects
            // the whole sequence.
            if (out.size() >= limit) {
                problems_.push_back(std::string(key) + " is longer than " + std::to_string(limit) + " bytes; sequence left out");
                return {};
            }
            out.push_back(static_cast<uint8_t>(v));
        }
        return out;
    }

    bool Flag(const char* key, bool def) const { return ini_.GetBool("Common", key, def); }

    // The convert table: keys "1", "2", ... each "a>b", read up to the first missing key.
    void Convert(std::array<uint8_t, 256>& table) const {
        // Keys are read from "1" upward and stop at the first missing one, so a gap hides all
        // later entries. A malformed entry is reported and skipped without stopping the loop.
        for (int n = 1; n <= kMaxConvertEntries; ++n) {
            const auto raw = ini_.Get("convert", std::to_string(n));
            if (!raw) return;
            const auto gt = raw->find('>');
            int a = -1;
            int b = -1;
            if (gt == std::string::npos || !ParseByte(raw->substr(0, gt), a) || !ParseByte(raw->substr(gt + 1), b)) {
                problems_.push_back("convert " + std::to_string(n) + "=" + Shorten(*raw) +
                                    " is not \"a>b\" with bytes 0..255; entry left out");
                continue;
            }
            // ParseByte has already limited a and b to 0..255, so the index stays inside the
            // table. The entry "142>196" makes byte 142 print as 196.
            table[a] = static_cast<uint8_t>(b);
        }
    }

    // The sample gives only the kinds and order of the values; a format that does not fit them
    // falls back to def, with a problem recorded.
    std::string Format(const char* key, const std::string& def, const std::vector<FormatValue>& sample) const {
        const std::string f = Text("Common", key, def);
        if (FormatFits(f, sample)) return f;
        problems_.push_back(std::string(key) + " \"" + Shorten(f) + "\" does not fit its values; default used");
        return def;
    }

private:
    // Spaces around the text are trimmed first. One to three digits are then required, so stoi
    // cannot overflow, and the value must be at most 255. "256" and "-1" fail.
    static bool ParseByte(const std::string& text, int& v) {
        const auto first = text.find_first_not_of(' ');
        const auto last = text.find_last_not_of(' ');
        if (first == std::string::npos) return false;
        const std::string t = text.substr(first, last - first + 1);
        if (t.empty() || t.size() > 3 || t.find_first_not_of("0123456789") != std::string::npos) return false;
        v = std::stoi(t);
        return v <= 255;
    }
    // Keeps problem messages readable by cutting a quoted value to its first 40 characters and
    // adding "...".
    static std::string Shorten(const std::string& s) { return s.size() > 40 ? s.substr(0, 40) + "..." : s; }

    const IniFile& ini_;
    std::vector<std::string>& problems_;
};

}  // namespace

// Only the speed texts come from a driver layout; the split and finish formats stay as
// SplitFormats builds them.
SplitFormats DriverLayout::Formats() const {
    SplitFormats f;
    f.kmhText = kmh;
    f.minkmText = minkm;
    return f;
}

RawLayout::RawLayout() {
    // The identity table lets every byte that the convert section does not name print unchanged.
    for (int i = 0; i < 256; ++i) convert[i] = static_cast<uint8_t>(i);
}

SplitFormats RawLayout::Formats() const {
    SplitFormats f;
    f.split = printSplitsFormat;
    f.finish = printFinishFormat;
    f.kmhText = kmh;
    f.minkmText = minkm;
    return f;
}

DriverLayout LoadDriverLayout(const std::string& path) {
    const IniFile ini = LoadExisting(path);
    DriverLayout l;
    const Reader r(ini, l.problems);
    l.description = r.Text("Common", "Description", l.description);
    l.kmh = r.Text("Common", "kmh", l.kmh);
    l.minkm = r.Text("Common", "minkm", l.minkm);
    l.leftMarginMm = r.Number("Common", "Left_Margin", 15, 0, 100);
    l.topMarginMm = r.Number("Common", "Top_Margin", 8, 0, 100);
    l.paperWidthMm = r.Number("Common", "Paper_Width", 80, 30, 300);
    l.header = r.Font("Header_font", "Header_size", l.header);
    l.name = r.Font("Name_font", "Name_size", l.name);
    l.result = r.Font("Result_font", "Result_size", l.result);
    l.splits = r.Font("Splits_font", "Splits_size", l.splits);
    l.info = r.Font("Info_font", "Info_size", l.info);
    return l;
}

RawLayout LoadRawLayout(const std::string& path) {
    const IniFile ini = LoadExisting(path);
    RawLayout l;
    const Reader r(ini, l.problems);
    l.description = r.Text("Common", "Description", l.description);
    l.initialize = r.Bytes("Initialize", kMaxInitialize);
    l.characterSet = r.Bytes("CharacterSet", kMaxSequence);
    l.normalFont = r.Bytes("NormalFont", kMaxSequence);
    l.bigFont = r.Bytes("BigFont", kMaxSequence);
    l.splitsFont = r.Bytes("SplitsFont", kMaxSequence);
    l.endCut = r.Bytes("EndCut", kMaxSequence);
    l.labelCut = r.Bytes("LabelCut", kMaxSequence);
    l.linesBeforeEnd = r.Number("Common", "LinesBeforeEnd", 0, 0, kMaxFeedLines);
    l.linesBeforeLabel = r.Number("Common", "LinesBeforeLabel", 0, 0, kMaxFeedLines);
    l.linesAfterLabel = r.Number("Common", "LinesAfterLabel", 0, 0, kMaxFeedLines);
    l.splitsColumns = r.Number("Common", "SplitsColums", 1, 1, 4);
    l.resultsInOneLine = r.Flag("ResultsInOneLine", false);
    l.kmh = r.Text("Common", "kmh", l.kmh);
    l.minkm = r.Text("Common", "minkm", l.minkm);
    // The samples match the value kinds of the default formats: an int, a string, an int and three
    // strings for a split line, three strings for the finish line.
    const std::string s;
    l.printSplitsFormat = r.Format("PrintSplitsFormat", l.printSplitsFormat, {0, s, 0, s, s, s});
    l.printFinishFormat = r.Format("PrintFinishFormat", l.printFinishFormat, {s, s, s});
    const std::string codepage = r.Text("Common", "Codepage", l.codepage);
    // An unknown code page keeps the default, and the rejected name is recorded as a problem.
    if (IsKnownCodePage(codepage)) l.codepage = codepage;
    else l.problems.push_back("Codepage " + codepage + " is not known; " + l.codepage + " used");
    r.Convert(l.convert);
    return l;
}

// There is no existence check here: any load error is turned into a problem, and the defaults are
// returned in place of LayoutError.
A5Settings LoadA5Settings(const std::string& path) {
    A5Settings a;
    IniFile ini;
    try {
        ini = IniFile::Load(path);
    } catch (const IniError& e) {
        a.problems.push_back(e.what());
        return a;
    }
    const Reader r(ini, a.problems);
    a.leftMarginMm = r.Number("TABLOO", "LeftMargin", 1, 0, 100);
    a.size = r.Number("TABLOO", "Size", 90, 4, 300);
    a.font = r.Text("TABLOO", "Font", a.font);
    a.miniTextSize = r.Number("TABLOO", "MiniTekstSize", 8, 4, 96);
    a.height = r.Number("TABLOO", "Height", 50, 5, 200);
    return a;
}

bool IsRawLayoutName(const std::string& fileName) {
    // Tests whether the file name alone starts with "APrint", case-sensitively. The directory part
    // plays no role, and "aprint.spd" counts as a driver layout.
    return std::filesystem::path(fileName).filename().string().rfind("APrint", 0) == 0;
}

}  // namespace orv
