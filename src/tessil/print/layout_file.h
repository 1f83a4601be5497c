// Reading ticket layout files: the driver layout ("*.spd", fonts and margins for the printer driver) and the
// raw-printer layout ("APrint*.spd", byte sequences, a convert table and the split formats). A value that is
// missing takes its default; a value that makes no sense (negative margin, byte above 255, an over-long
// sequence, a format that does not fit its values) takes its default too and is named in `problems`, so the
// window can show what was wrong. Only a missing file is an error.
#pragma once
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tessil/print/split_lines.h"

namespace orv {

class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kLayoutMissing = "Layout driver not exists";

struct LayoutFont {
    std::string family;
    int size = 10;  // points
};

struct DriverLayout {
    std::string description = "*";
    std::string kmh = "km/h";
    std::string minkm = "min/km";
    double leftMarginMm = 15;
    double topMarginMm = 8;
    double paperWidthMm = 80;  // the width of a ticket printed to a PDF file (a printer knows its own paper)
    LayoutFont header{"Courie New", 10};
    LayoutFont name{"Verdana", 10};
    LayoutFont result{"Verdana", 12};
    LayoutFont splits{"Courier New", 10};
    LayoutFont info{"Verdana", 8};
    std::vector<std::string> problems;

    SplitFormats Formats() const;
};

using ByteSequence = std::vector<uint8_t>;

struct RawLayout {
    std::string description = "*";
    ByteSequence initialize, characterSet, normalFont, bigFont, splitsFont, endCut, labelCut;
    int linesBeforeEnd = 0;
    int linesBeforeLabel = 0;
    int linesAfterLabel = 0;
    int splitsColumns = 1;
    bool resultsInOneLine = false;
    std::string kmh = "km/h";
    std::string minkm = "min/km";
    std::string printSplitsFormat = "%2d%s(%3d) %8s%6s %s ";
    std::string printFinishFormat = " F.      %8s%6s %s";
    std::string codepage = "WINDOWS-1252";  // the printer's character set for text
    std::array<uint8_t, 256> convert{};     // byte a is printed as convert[a]
    std::vector<std::string> problems;

    RawLayout();
    SplitFormats Formats() const;
};

// Settings of the A5 strip ("A5_Liistakule.ini", section TABLOO).
struct A5Settings {
    int leftMarginMm = 1;
    int size = 90;  // font size of the big result
    std::string font = "Courier New";
    int miniTextSize = 8;
    int height = 50;
    std::vector<std::string> problems;
};

// Throw LayoutError(kLayoutMissing) when the file does not exist.
DriverLayout LoadDriverLayout(const std::string& path);
RawLayout LoadRawLayout(const std::string& path);
// A missing file gives the defaults.
A5Settings LoadA5Settings(const std::string& path);

// A layout file whose name starts with "APrint" drives a raw printer.
bool IsRawLayoutName(const std::string& fileName);

}  // namespace orv
