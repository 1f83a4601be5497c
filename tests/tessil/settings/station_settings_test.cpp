// SIseaded.ini: defaults, a round trip of every key, lenient reading, list indexes and the folder rule.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tessil/settings/station_settings.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Each process gets its own folder named after its pid, so separate test processes do not share
// one settings file.
class StationSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tessil_settings_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    // remove_all without an error_code throws if the folder cannot be removed.
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path() const { return (dir_ / kSettingsFile).string(); }
    fs::path dir_;
};

// With no file at all, the result must equal a default-constructed StationSettings, and these are
// the default values.
TEST_F(StationSettingsTest, MissingFileGivesDefaults) {
    const StationSettings s = LoadStationSettings(Path());
    EXPECT_EQ(s, StationSettings{});
    EXPECT_EQ(s.server, "127.000.000.001:6001");
    EXPECT_EQ(s.readTime, 2000);
    EXPECT_EQ(s.printer, -1);
}

// The file starts with an unknown key in [Seaded] and a second section. Both must still be in the
// file after saving, next to every saved key.
TEST_F(StationSettingsTest, EveryKeyRoundTripsAndOtherKeysStay) {
    std::ofstream(Path()) << "[Seaded]\nMine=kept\n[Other]\nx=1\n";
    StationSettings s;
    s.server = "192.168.001.010:6001";
    s.highSpeed = s.printResults = s.zarn = s.autoStart = s.labelForStand = s.multiChip = true;
    s.printSpeed = 2;
    s.advert = "Sauna at the lake";
    s.printer = 3;
    s.layout = 4;
    s.com = 5;
    s.readTime = 3500;
    s.traceFile = "station.trace";
    SaveStationSettings(Path(), s);
    EXPECT_EQ(LoadStationSettings(Path()), s);
    std::ifstream in(Path());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The keys as written in the file, several of them under names that differ from the fields
    // they hold.
    for (const char* key : {"Server=", "kiirelugemine=1", "Tryki=1", "SIT2Kres=1", "AutoStart=1", "PrintSpeed=2",
                            "Reklaam=", "LabelForStand=1", "EnableMultiChip=1", "Printer=3", "Draiver=4", "COM=5",
                            "ReadTime=3500", "TraceFile=station.trace", "Mine=kept", "[Other]"})
        EXPECT_NE(text.find(key), std::string::npos) << key;
}

// Out-of-range values are adjusted: PrintSpeed 7 reads as 2, and ReadTime -5 falls back to the
// default 2000. "True" counts as set, and " 2x" yields 2 from its leading digits.
TEST_F(StationSettingsTest, OddValuesAreReadLeniently) {
    std::ofstream(Path()) << "[Seaded]\nPrintSpeed=7\nReadTime=-5\nTryki=True\nCOM= 2x\n";
    const StationSettings s = LoadStationSettings(Path());
    EXPECT_EQ(s.printSpeed, 2);
    EXPECT_EQ(s.readTime, 2000);
    EXPECT_TRUE(s.printResults);
    EXPECT_EQ(s.com, 2);
}

// Maps a stored index to a list position. A negative or too-large index gives 0, and an empty list
// gives -1.
TEST(StationSettings, ChoiceIndex) {
    EXPECT_EQ(ChoiceIndex(-1, 3), 0);
    EXPECT_EQ(ChoiceIndex(2, 3), 2);
    EXPECT_EQ(ChoiceIndex(3, 3), 0);  // a stored printer beyond the list selects the first
    EXPECT_EQ(ChoiceIndex(0, 0), -1);
}

// The second input is dir_. While it has no settings file, XDG_DATA_HOME/tessil wins, or
// HOME/.local/share/tessil when that is empty. Once even an empty settings file exists in dir_,
// dir_ is chosen.
TEST_F(StationSettingsTest, FolderRule) {
    SettingsDirInputs in{std::nullopt, dir_.string(), "/xdg", "/home/op"};
    EXPECT_EQ(ChooseSettingsDir(in), "/xdg/tessil");
    in.xdgDataHome.clear();
    EXPECT_EQ(ChooseSettingsDir(in), "/home/op/.local/share/tessil");
    std::ofstream(Path()) << "";
    EXPECT_EQ(ChooseSettingsDir(in), dir_.string());
}

}  // namespace
}  // namespace orv
