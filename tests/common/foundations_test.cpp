// Lenient numbers, field splitting, UTF-8 widths and the ini store.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/ini_file.h"
#include "common/lenient_int.h"
#include "common/line_split.h"
#include "common/utf8.h"

using namespace orv;

// Leading blanks are skipped, then one sign and digits up to the first other character; a blank
// after the sign or no digits gives 0, and values past the int32 range clamp to its limits.
TEST(LenientInt, ReadsLikeTheProtocol) {
    struct Case { const char* text; int32_t value; };
    const Case cases[] = {
        {"", 0}, {"abc", 0}, {"  42", 42}, {"-17x", -17}, {"+5", 5}, {"12;3", 12},
        {" - 3", 0}, {"007", 7}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(LenientInt(c.text), c.value) << c.text;
}

TEST(SplitCommandLine, LetterBlankArgument) {
    // A valid line is one letter, one blank and a non-empty argument; on failure letter becomes
    // '.' and argument is emptied.
    CommandLine cl;
    EXPECT_TRUE(SplitCommandLine("s 123;4", cl));
    EXPECT_EQ(cl.letter, 's');
    EXPECT_EQ(cl.argument, "123;4");
    EXPECT_FALSE(SplitCommandLine("s ", cl));
    EXPECT_EQ(cl.letter, '.');
    EXPECT_EQ(cl.argument, "");
    EXPECT_FALSE(SplitCommandLine("sx1", cl));
    EXPECT_FALSE(SplitCommandLine("quit", cl));
}

TEST(SplitFields, TrailingSeparatorAddsNoField) {
    // A trailing separator ends the last field instead of opening an empty one, so "a;;" gives two
    // fields and ";" one empty field.
    struct Case { const char* text; std::vector<std::string> fields; };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a;", {"a"}},
        {"a;;", {"a", ""}},
        {";", {""}},
        {"a;b;c", {"a", "b", "c"}},
        {";a", {"", "a"}},
    };
    std::vector<std::string> out;
    for (const auto& c : cases) {
        EXPECT_TRUE(SplitFields(c.text, out)) << c.text;
        EXPECT_EQ(out, c.fields) << c.text;
    }
}

TEST(SplitFields, FieldLimit) {
    std::string text;
    for (int i = 0; i < 301; ++i) text += "x;";
    // 301 fields are accepted and a 302nd is refused; with kFileMaxFields as the limit the call
    // fails but out still holds that many fields.
    std::vector<std::string> out;
    EXPECT_TRUE(SplitFields(text, out));
    EXPECT_EQ(out.size(), 301u);
    EXPECT_FALSE(SplitFields(text + "y", out));
    EXPECT_FALSE(SplitFields(text, out, kFileMaxFields));
    EXPECT_EQ(out.size(), kFileMaxFields);
}

TEST(Utf8, CountsCharacters) {
    // Lengths and cuts count characters, not bytes: õ and Š take two bytes each.
    EXPECT_EQ(Utf8Length("Tõnu Šmidt"), 10u);
    EXPECT_EQ(Utf8Left("Jõgeva", 2), "Jõ");
    EXPECT_EQ(Utf8Left("ab", 5), "ab");
    EXPECT_EQ(Latin1ToUtf8("\xF5"), "õ");
    EXPECT_TRUE(IsValidUtf8("Jõgeva"));
    EXPECT_FALSE(IsValidUtf8("J\xF5geva"));
    // Overlong forms, surrogates, values past U+10FFFF and cut sequences are not UTF-8.
    for (const char* bad : {"\xC0\x80", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\xC3\x28"})
        EXPECT_FALSE(IsValidUtf8(bad)) << bad;
    EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x8F\x83 \xE2\x82\xAC"));
}

TEST(IniFile, KeepsUnknownAndRoundTrips) {
    // The BOM and CRLF endings are accepted, section and key names match without regard to case,
    // and a value keeps everything after the first '='.
    const auto ini = IniFile::Parse("\xEF\xBB\xBF; comment\r\n[fSetup]\r\nseServerDataIn=6001\r\nOther=x=y\r\n[Mine]\r\nA=1\r\n");
    EXPECT_EQ(ini.GetInt("fsetup", "SESERVERDATAIN", 0), 6001);
    EXPECT_EQ(ini.GetString("fSetup", "Other"), "x=y");
    EXPECT_EQ(ini.GetInt("fSetup", "missing", 7), 7);
    IniFile copy = IniFile::Parse(ini.ToText());
    copy.Set("fSetup", "seServerDataIn", "6002");
    copy.SetBool("New", "flag", true);
    EXPECT_EQ(copy.GetInt("fSetup", "seServerDataIn"), 6002);
    EXPECT_EQ(copy.GetString("Mine", "A"), "1");
    EXPECT_TRUE(copy.GetBool("New", "flag"));
    // Comments survive ToText, and Sections lists names in first-seen order with a new section
    // added at the end.
    EXPECT_NE(copy.ToText().find("; comment"), std::string::npos);
    EXPECT_EQ(copy.Sections(), (std::vector<std::string>{"fSetup", "Mine", "New"}));
}

TEST(IniFile, SaveReplacesAtomically) {
    const auto dir = std::filesystem::temp_directory_path() / "orv_ini_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "setup.ini").string();
    std::filesystem::remove(path);
    // A missing file loads as empty; Save writes through path.tmp, which is gone afterwards, and a
    // missing folder throws IniError.
    EXPECT_TRUE(IniFile::Load(path).Sections().empty());
    IniFile ini;
    ini.Set("S", "k", "v");
    ini.Save(path);
    EXPECT_EQ(IniFile::Load(path).GetString("S", "k"), "v");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_THROW(ini.Save((dir / "no" / "such" / "x.ini").string()), IniError);
    std::filesystem::remove_all(dir);
}
