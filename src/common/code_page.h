// Text files of Windows programs come in an 8-bit code page (Baltic "CP1257" by default, a
// program setting). These helpers convert whole texts between such a code page and UTF-8 with
// iconv; a byte or character that has no counterpart is an error naming its position, never a
// silent substitute.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace orv {

inline constexpr const char* kDefaultCodePage = "CP1257";

// A text that cannot be converted, or a code page iconv does not know.
class CodePageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bytes in codePage (an iconv name such as "CP1257", "CP1252", "UTF-8") to UTF-8.
// Throws CodePageError naming the byte offset of the first byte that does not convert, counted
// from firstByte (the offset of text in its file, when text is one piece of a file).
std::string CodePageToUtf8(std::string_view text, const std::string& codePage, size_t firstByte = 0);

// UTF-8 to codePage. Throws CodePageError naming the character that has no counterpart in
// the code page (or the offset of invalid UTF-8).
std::string Utf8ToCodePage(std::string_view text, const std::string& codePage);

// True when iconv can convert between codePage and UTF-8.
bool IsKnownCodePage(const std::string& codePage);

// A text file's bytes to UTF-8: a UTF-8 byte order mark is dropped and the rest taken as is
// (it must be valid UTF-8); without a mark, valid UTF-8 is taken as is and anything else is
// read in codePage.
std::string TextFileToUtf8(std::string_view bytes, const std::string& codePage);

}  // namespace orv
