// Port list entries, device names from entries, and the terminator text form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "tessil/link/com_error.h"
#include "tessil/link/port_list.h"
#include "tessil/link/terminator.h"

namespace orv {
namespace {
namespace fs = std::filesystem;

TEST(PortList, ScansDeviceFolderAndAddsPtys) {
    // The process id in the folder name keeps concurrent runs from sharing a folder.
    const fs::path dir = fs::temp_directory_path() / ("orv_ports_" + std::to_string(::getpid()));
    fs::create_directories(dir / "dev");
    // Five files are created, and only four entries come back: ttyACM0, ttyUSB0 and ttyUSB1 sorted
    // by name, then the pty from the extra list; tty1 and null are not listed.
    for (const char* n : {"ttyUSB1", "ttyACM0", "ttyUSB0", "tty1", "null"}) std::ofstream(dir / "dev" / n);
    const auto ports = ListSerialPorts((dir / "dev").string(), "", {"/dev/pts/7"});
    ASSERT_EQ(ports.size(), 4u);
    EXPECT_EQ(ports[0].device, (dir / "dev" / "ttyACM0").string());
    EXPECT_EQ(ports[2].device, (dir / "dev" / "ttyUSB1").string());
    // The entry text is the device, then "@ ", then the description, here "pseudo-terminal".
    EXPECT_EQ(PortEntryText(ports[3]), "/dev/pts/7@ pseudo-terminal");
    fs::remove_all(dir);
}

TEST(PortList, DeviceFromEntry) {
    // The device is the text before "@", or the whole entry when it has no "@".
    EXPECT_EQ(PortDeviceFromEntry("/dev/ttyUSB0@ FT232R USB UART"), "/dev/ttyUSB0");
    EXPECT_EQ(PortDeviceFromEntry("/dev/pts/3"), "/dev/pts/3");
}

TEST(PortList, ByIdNamesDescribeTheirDevices) {
    const fs::path dir = fs::temp_directory_path() / ("orv_byid_" + std::to_string(::getpid()));
    fs::create_directories(dir / "dev");
    fs::create_directories(dir / "by-id");
    for (const char* n : {"ttyUSB0", "ttyUSB1"}) std::ofstream(dir / "dev" / n);
    // The by-id link named after the station points at ttyUSB1, so ttyUSB1 takes the link name as
    // its description; ttyUSB0, which has no link, is left with an empty description.
    fs::create_symlink("../../ttyUSB1", dir / "by-id" / "usb-SPORTident_BSM8-USB-if00-port0");
    const auto ports = ListStationPorts((dir / "dev").string(), "", (dir / "by-id").string());
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].description, "");
    EXPECT_EQ(PortEntryText(ports[1]), (dir / "dev" / "ttyUSB1").string() + "@ usb-SPORTident_BSM8-USB-if00-port0");
    fs::remove_all(dir);
}

TEST(PortList, DeviceNameRule) {
    const std::pair<const char*, const char*> cases[] = {
        {"COM3@ USB Serial Port (COM3)", "COM3"},
        {"COM12@ SPORTident USB", "\\\\.\\COM12"},
        {"COM10", "\\\\.\\COM10"},
        {"/dev/ttyUSB0@ usb-SPORTident", "/dev/ttyUSB0"},
        {"/dev/pts/4", "/dev/pts/4"},
        {"COMX@ odd", "COMX"},
        {"COM123456789012@ long", "COM123456789012"},
    };
    for (const auto& [entry, device] : cases) EXPECT_EQ(PortDeviceName(entry), device) << entry;
}

TEST(PortList, DefinedListReplacesProbedPorts) {
    const std::vector<SerialPortEntry> probed{{"/dev/ttyUSB0", "FT232R"}};
    // With an empty defined list, the probed ports are offered as entry text.
    EXPECT_EQ(PortChoices("", probed), (std::vector<std::string>{"/dev/ttyUSB0@ FT232R"}));
    // A comma-separated defined list replaces the probed ports; blanks are trimmed and empty items
    // are dropped.
    EXPECT_EQ(PortChoices(" /dev/ttyS1 ,,/dev/pts/4", probed), (std::vector<std::string>{"/dev/ttyS1", "/dev/pts/4"}));
    // A list of only blanks and commas counts as empty, so the single probed port comes back.
    EXPECT_EQ(PortChoices(" , ", probed).size(), 1u);
}

TEST(Terminator, TakesCompletePiecesOnly) {
    Bytes buf{'a', 13, 10, 'b', 'c', 13};
    // Only "a" ends in a complete 13 10 pair; the trailing "b c 13" waits in buf for the rest of
    // its terminator.
    EXPECT_EQ(TakeTerminated(buf, {13, 10}), (std::vector<Bytes>{{'a'}}));
    EXPECT_EQ(buf, (Bytes{'b', 'c', 13}));
    buf.push_back(10);
    buf.push_back(13);
    buf.push_back(10);
    // Now buf is "b c 13 10 13 10": it yields "bc" and then an empty piece for the back-to-back
    // terminator, and nothing is left over.
    EXPECT_EQ(TakeTerminated(buf, {13, 10}), (std::vector<Bytes>{{'b', 'c'}, {}}));
    EXPECT_TRUE(buf.empty());
}

TEST(Terminator, ParseAndFormat) {
    // Each "#" introduces a decimal byte code, so "#13#10" gives CR LF.
    EXPECT_EQ(ParseTerminator("#13#10"), (Bytes{13, 10}));
    EXPECT_EQ(FormatTerminator({13}), "#13");
    EXPECT_THROW(ParseTerminator("#13#x"), ComError);
    // 300 does not fit in a byte, so it throws like the non-numeric "#x".
    EXPECT_THROW(ParseTerminator("#300"), ComError);
    try {
        ParseTerminator("");
        FAIL();
    } catch (const ComError& e) {
        EXPECT_STREQ(e.what(), "Terminator AnsiString cannot be empty!");
    }
}

}  // namespace
}  // namespace orv
