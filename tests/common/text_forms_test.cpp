// Text forms: capitals of European names in UTF-8, blanks cut off the ends, and UTF-16 LE
// text without a byte-order mark, including characters outside the basic plane and broken UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/text_case.h"
#include "common/text_trim.h"
#include "common/utf16_text.h"

namespace orv {
namespace {

TEST(TextForms, CapitalsOfNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"tamm", "TAMM"},
        {"t\xC3\xB5nisson", "T\xC3\x95NISSON"},          // õ
        {"\xC5\xA1ostakovit\xC5\xA1", "\xC5\xA0OSTAKOVIT\xC5\xA0"},  // š
        {"\xC5\xBEuk", "\xC5\xBDUK"},                    // ž (odd capital in its block)
        {"m\xC3\xBCller-\xC3\x9F", "M\xC3\x9CLLER-\xC3\x9F"},  // ß stays
        {"\xD0\xBF\xD1\x80", "\xD0\xBF\xD1\x80"},        // Cyrillic untouched
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(Utf8ToUpper(in), want) << in;
}

TEST(TextForms, TrimCutsBlanksAtBothEndsOnly) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {"H21", "H21"},
        {"\t 8003 \r\n", "8003"},
        {"Tamm  Mari", "Tamm  Mari"},                   // inner blanks stay
        {" \xC3\xB5nne\xC2\xA0", "\xC3\xB5nne\xC2\xA0"},  // a no-break space is no blank
        {std::string_view("\0x ", 3), std::string_view("\0x", 2)},  // nor is a NUL
    };
    for (const auto& [in, want] : cases) {
        EXPECT_EQ(Trim(in), want);
        EXPECT_EQ(TrimView(in), want);
    }
    const std::string_view text = "  mid  ";
    EXPECT_EQ(TrimView(text).data(), text.data() + 2);  // a view into the text, no copy
}

TEST(TextForms, Utf16LittleEndianWithoutMark) {
    EXPECT_EQ(Utf8ToUtf16Le("A\xC3\xB5"), std::string("A\0\xF5\0", 4));
    EXPECT_EQ(Utf8ToUtf16Le("\xF0\x9F\x98\x80"), std::string("\x3D\xD8\x00\xDE", 4));  // surrogate pair
    EXPECT_EQ(Utf8ToUtf16Le("a\xFF" "b"), std::string("a\0\xFD\xFF" "b\0", 6));        // broken byte
    const auto path = (std::filesystem::temp_directory_path() / "orv_utf16_test.txt").string();
    WriteUtf16LeFile(path, "H21\r\n");
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, std::string("H\0" "2\0" "1\0\r\0\n\0", 10));
    std::filesystem::remove(path);
    EXPECT_THROW(WriteUtf16LeFile("/nonexistent-dir/x.txt", "x"), std::runtime_error);
}

}  // namespace
}  // namespace orv
