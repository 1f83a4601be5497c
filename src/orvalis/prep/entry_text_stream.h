// The lines of an entry text file, read as a stream so that memory does not grow with the
// file: a first pass over the bytes finds a zero byte (not a text file) and whether the file
// is UTF-8 (with or without its mark); the second hands out one line at a time in UTF-8,
// converting an 8-bit file from the configured code page line by line.
#pragma once
#include <fstream>
#include <string>
#include <string_view>

namespace orv {

class EntryTextStream {
public:
    // Opens the file and makes the first pass. Throws ImportError for a file that cannot be
    // read, holds a zero byte, or starts with a UTF-8 mark and is not UTF-8.
    EntryTextStream(const std::string& path, const std::string& codePage);

    // The next line without its line end ("\n" or "\r\n"); false after the last one (a last
    // line break adds no empty line). Throws ImportError for a byte the code page does not know
    // or for an XML file (a first line of text that starts with "<").
    bool Next(std::string& line);
    // The index (from 0) of the line Next gave last.
    size_t Index() const { return index_ - 1; }

private:
    std::ifstream in_;
    std::string codePage_;
    bool utf8_ = true;
    bool sawText_ = false;
    size_t index_ = 0;
    size_t offset_ = 0;  // of the next line in the file
    std::string raw_;
};

}  // namespace orv
