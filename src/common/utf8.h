// UTF-8 text helpers: every width in the system counts characters, not bytes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

// Number of characters (code points) in a UTF-8 text; a stray byte counts as one.
size_t Utf8Length(std::string_view text);

// The first n characters of a UTF-8 text (never cuts a character in half).
std::string Utf8Left(std::string_view text, size_t n);

// Byte offset of character index n (text.size() when n is past the end).
size_t Utf8Offset(std::string_view text, size_t n);

// Latin-1 (or Windows-1252 where it differs) bytes to UTF-8, for older text files.
std::string Latin1ToUtf8(std::string_view text);

// True when the bytes form valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);

// The valid UTF-8 character at byte i: its code point and length in bytes; length 0 when none
// starts there.
struct Utf8Char {
    char32_t codePoint = 0;
    size_t length = 0;
};
Utf8Char Utf8CharAt(std::string_view text, size_t i);

// Length in bytes of the valid UTF-8 character at byte i, 0 when none starts there.
size_t Utf8SequenceAt(std::string_view text, size_t i);

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point of the character at byte i, advancing i past it; a byte that starts no valid
// character gives U+FFFD and advances i by one.
char32_t NextCodePoint(std::string_view text, size_t& i);

}  // namespace orv
