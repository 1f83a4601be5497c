// The streaming XML writer and its output file: escaping of text and attribute values in
// UTF-8 and ISO-8859-1 (markup characters, line breaks in attributes, control characters,
// stray bytes, characters past Latin-1), the layout, closing what is open after an error, and
// write failures that must not pass unnoticed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "../../support/file_text.h"
#include "orvalis/export/output_file.h"
#include "orvalis/export/xml_writer.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

std::string TempPath(const std::string& name) {
    return (fs::temp_directory_path() / ("orv_xml_writer_" + std::to_string(getpid()) + "_" + name)).string();
}

// What the writer puts into a file.
std::string Written(XmlCharset charset, const std::function<void(XmlWriter&)>& write) {
    const std::string path = TempPath("out.xml");
    {
        OutputFile file(path);
        XmlWriter xml(file, charset);
        write(xml);
        file.Close();
    }
    std::string bytes = test::FileText(path);
    fs::remove(path);
    return bytes;
}

TEST(XmlWriter, EscapesTextsAndAttributeValues) {
    using namespace std::string_literals;
    struct Case {
        XmlCharset charset;
        std::string value, text, attribute;
    } cases[] = {
        {XmlCharset::Utf8, "a<b&c>d \"q\" 'r'", "a&lt;b&amp;c&gt;d \"q\" 'r'", "a&lt;b&amp;c>d &quot;q&quot; 'r'"},
        // Line breaks and tabs stay in text; in an attribute they would be read back as spaces.
        {XmlCharset::Utf8, "x\ty\nz\r", "x\ty\nz\r", "x&#09;y&#10;z&#13;"},
        // XML 1.0 cannot hold other control characters at all, not even as references.
        {XmlCharset::Utf8, "a\x01"s + "b\x1f" + "c\0d"s, "abcd", "abcd"},
        {XmlCharset::Utf8, "Žanna Õun 😀", "Žanna Õun 😀", "Žanna Õun 😀"},
        // A stray byte is the Latin-1 character it stands for, also at the very end.
        {XmlCharset::Utf8, "\xE9t\xE9 a\xC3", "\xC3\xA9t\xC3\xA9 a\xC3\x83", "\xC3\xA9t\xC3\xA9 a\xC3\x83"},
        {XmlCharset::Utf8, "a\xEF\xBF\xBE" "b", "ab", "ab"},  // U+FFFE is no XML character
        {XmlCharset::Latin1, "Õun Šilla € 😀 <", "\xD5un &#352;illa &#8364; &#128512; &lt;",
         "\xD5un &#352;illa &#8364; &#128512; &lt;"},
        {XmlCharset::Latin1, "\xE9t\xE9", "\xE9t\xE9", "\xE9t\xE9"},
    };
    for (const Case& c : cases) {
        const std::string out = Written(c.charset, [&](XmlWriter& xml) {
            xml.Start("A");
            xml.Attribute("v", c.value);
            xml.Text(c.value);
            xml.End();
        });
        EXPECT_EQ(out, "<A v=\"" + c.attribute + "\">" + c.text + "</A>\n") << c.value;
        // The same text through the one-piece element.
        const std::string element = Written(c.charset, [&](XmlWriter& xml) { xml.Element("T", c.value); });
        EXPECT_EQ(element, "<T>" + c.text + "</T>\n") << c.value;
    }
}

TEST(XmlWriter, LayoutAndClosingAfterAnError) {
    const std::string out = Written(XmlCharset::Latin1, [](XmlWriter& xml) {
        xml.Declaration();
        xml.Start("List");
        xml.Attribute("n", int64_t{-42});
        xml.Start("Empty");
        xml.Attribute("a", "1");
        xml.End();
        xml.Element("Blank", "");
        xml.Element("Number", int64_t{7});
        xml.Start("Deep");
        xml.Start("Deeper");
        xml.Element("Leaf", "x");
        xml.Start("Open");  // the writing stops here: EndAll closes what is open
        xml.EndAll();
    });
    EXPECT_EQ(out,
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
              "<List n=\"-42\">\n"
              "  <Empty a=\"1\" />\n"
              "  <Blank></Blank>\n"
              "  <Number>7</Number>\n"
              "  <Deep>\n"
              "    <Deeper>\n"
              "      <Leaf>x</Leaf>\n"
              "      <Open />\n"
              "    </Deeper>\n"
              "  </Deep>\n"
              "</List>\n");
}

TEST(OutputFile, KeepsEveryByteAcrossTheBuffer) {
    const std::string path = TempPath("big.bin");
    std::string expected;
    {
        OutputFile file(path);
        const std::string chunk(300000, 'x');
        for (int i = 0; i < 7; ++i) {
            std::string piece = chunk;
            piece[0] = static_cast<char>('a' + i);
            file.Write(piece);
            expected += piece;
            file.Put(static_cast<char>('0' + i));
            expected += static_cast<char>('0' + i);
        }
        file.Write(std::string(3000000, 'y'));  // larger than the buffer
        expected += std::string(3000000, 'y');
        file.Close();
    }
    EXPECT_EQ(test::FileText(path), expected);
    fs::remove(path);
}

TEST(OutputFile, FailuresAreReported) {
    const std::string missing = TempPath("no/such/dir/x.xml");
    try {
        OutputFile file(missing);
        FAIL() << "no error";
    } catch (const OutputFileError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot write " + missing + ": ", 0), 0u) << e.what();
    }
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    OutputFile full("/dev/full");
    EXPECT_THROW(full.Write(std::string(4 << 20, 'x')), OutputFileError);  // the first failed write
    EXPECT_TRUE(full.Failed());
    EXPECT_NO_THROW(full.Write("more"));  // dropped, not thrown again while closing up
    try {
        full.Close();
        FAIL() << "closing a short file succeeded";
    } catch (const OutputFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write /dev/full: " + std::string(std::strerror(ENOSPC)));
    }
}

}  // namespace
}  // namespace orv
