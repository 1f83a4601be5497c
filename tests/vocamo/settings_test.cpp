// "speaker.ini": defaults without the section, values read, and where the file is looked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "vocamo/model/speaker_settings.h"

namespace orv {
namespace {

// The Port in another section is not read: with no [Seaded] section, every field keeps its
// default.
TEST(SpeakerSettings, DefaultsWithoutTheSection) {
    const SpeakerSettings s = ReadSpeakerSettings(IniFile::Parse("[Other]\nPort=7000\n"));
    EXPECT_EQ(s.serverIp, "127.0.0.1");
    EXPECT_EQ(s.port, "6001");
    EXPECT_FALSE(s.push);
    EXPECT_TRUE(s.clockReminder);
    EXPECT_EQ(s.bestCount, 8);
    EXPECT_EQ(s.tickSeconds, 0);
    EXPECT_TRUE(s.relayTimeAsSum);
}

// Nine keys are given, and each overrides its default.
TEST(SpeakerSettings, ValuesRead) {
    const SpeakerSettings s = ReadSpeakerSettings(IniFile::Parse(
        "[Seaded]\nServerIP=10.0.0.5\nPort=6100\nPush=1\nUuendaTabelit=15\nJooksevParimaid=260\nVormiKeel=1\n"
        "AjaKontrolliMeeldetuletus=0\nDebug=true\n"));
    EXPECT_EQ(s.serverIp, "10.0.0.5");
    EXPECT_EQ(s.port, "6100");
    EXPECT_TRUE(s.push);
    EXPECT_EQ(s.tickSeconds, 15);
    // The value 260 does not fit in one byte and wraps to 260 − 256 = 4.
    EXPECT_EQ(s.bestCount, 4);  // kept in one byte
    EXPECT_EQ(s.language, 1);
    EXPECT_FALSE(s.clockReminder);
    EXPECT_TRUE(s.debug);
}

// The pid in the directory name keeps test runs that happen at the same time apart.
TEST(SpeakerSettings, WhereTheFileIsLookedFor) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vocamo_dir_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // While the second directory holds no settings file, a given first entry is used as it is.
    // Without it, the third entry gets "/vocamo" appended, and if the third is empty,
    // ".local/share/vocamo" goes under the fourth.
    EXPECT_EQ(ChooseSpeakerDir({std::string("/x"), dir.string(), "/xdg", "/home/u"}), "/x");
    EXPECT_EQ(ChooseSpeakerDir({std::nullopt, dir.string(), "/xdg", "/home/u"}), "/xdg/vocamo");
    EXPECT_EQ(ChooseSpeakerDir({std::nullopt, dir.string(), "", "/home/u"}), "/home/u/.local/share/vocamo");
    // Once the settings file exists in the second directory, that directory is chosen ahead of the
    // "/xdg" one.
    std::ofstream(dir / kSettingsFile) << "[Seaded]\n";
    EXPECT_EQ(ChooseSpeakerDir({std::nullopt, dir.string(), "/xdg", "/home/u"}), dir.string());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace orv
