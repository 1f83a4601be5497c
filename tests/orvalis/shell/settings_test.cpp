// Program settings loading steps and round trip, event settings, the program directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/status_text.h"
#include "orvalis/shell/event_settings.h"
#include "orvalis/shell/program_dir.h"
#include "orvalis/shell/program_settings.h"
#include "../../support/temp_dir.h"

namespace orv {
namespace {

// Binary mode keeps the CR LF line ends the settings files are written with here.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class SettingsTest : public ::testing::Test {
protected:
    // Loading settings changes the status texts for the whole process, as the 'Katk' in
    // LoadingSteps shows; resetting after each test keeps that out of later tests.
    void TearDown() override { ResetStatusTextTable(); }
    test::TempDir event_, program_;
};

TEST_F(SettingsTest, DefaultsWithoutFiles) {
    ProgramSettings s = ProgramSettings::Load(event_.Path(), program_.Path());
    // Without setup.ini or countrys.txt each value checked is its default, and so is the status
    // text for 3.
    EXPECT_EQ(s.seServerDataIn, 6001);
    EXPECT_EQ(s.seMaxConnections, 6);
    EXPECT_EQ(s.seWebServicePort, 8081);
    EXPECT_EQ(s.cbDefCountry, "EST");
    EXPECT_EQ(s.leVacantGrp, "9");
    EXPECT_TRUE(s.cbSI_CheckCourse);
    EXPECT_TRUE(s.cbSplitPosLen);
    EXPECT_EQ(s.eTransDayResult, "Race result");
    EXPECT_EQ(s.eTextCodePage, "CP1257");
    EXPECT_EQ(StatusText(3), "DNF");
}

TEST_F(SettingsTest, LoadingSteps) {
    Write(event_.File("setup.ini"),
          "[fSetup]\r\nseServerDataIn=1024\r\nleVacantGrp=\r\neTextCodePage=\r\neTransDNF=Katk\r\neTransDNS=Ei st\r\n"
          "seTimeFracLen=7\r\ncbSI_CheckCourse=0\r\ncbDefCountry=1\r\nseDefInterval=60\r\n");
    std::filesystem::create_directories(program_.File("common"));
    Write(program_.File("common/countrys.txt"), "EST=Estonia\r\nFIN=Finland\r\nLAT=Latvia\r\n");
    ProgramSettings s = ProgramSettings::Load(event_.Path(), program_.Path());
    // The 1024 in the file is not kept; the default 6001 comes back.
    EXPECT_EQ(s.seServerDataIn, 6001);
    // An empty vacancy group becomes '0', not the default '9'.
    EXPECT_EQ(s.leVacantGrp, "0");
    EXPECT_EQ(s.eTextCodePage, "CP1257");  // an empty code page falls back to the Baltic one
    EXPECT_EQ(s.seTimeFracLen, 2);  // a spin edit holds only its range
    EXPECT_FALSE(s.cbSI_CheckCourse);
    EXPECT_EQ(s.seDefInterval, 60);
    EXPECT_EQ(s.CountryChoices(), (std::vector<std::string>{"EST", "FIN", "LAT"}));
    // cbDefCountry holds an index into the country list: 1 picks FIN, the second of EST, FIN, LAT.
    EXPECT_EQ(s.cbDefCountry, "FIN");
    // The file's eTransDNF and eTransDNS replace the texts for statuses 3 and 7, while 4 keeps its
    // default.
    EXPECT_EQ(StatusText(3), "Katk");
    EXPECT_EQ(StatusText(7), "Ei st");
    EXPECT_EQ(StatusText(4), "MP");
    // The data settings carry the chosen country code, not the index.
    EXPECT_EQ(s.ToDataSettings().defCountry, "FIN");
}

TEST_F(SettingsTest, SaveAndLoadRoundTripKeepsOtherSections) {
    // A section that Save does not write must survive it.
    Write(event_.File("setup.ini"), "[fOnline]\r\neUser=abc\r\n");
    ProgramSettings s;
    s.vleCountrys = {{"EST", "Estonia"}, {"SWE", "Sweden"}};
    s.vleClubs = {{"OK", "Orienteering Club"}};
    s.cbDefCountry = "SWE";
    s.seMaxConnections = 12;
    s.cbSendToClient = true;
    s.eResultHeader = "head.htm";
    s.rgRunnerPageID = 2;
    s.Save(event_.Path(), program_.Path());
    ProgramSettings back = ProgramSettings::Load(event_.Path(), program_.Path());
    EXPECT_EQ(back.cbDefCountry, "SWE");
    EXPECT_EQ(back.seMaxConnections, 12);
    EXPECT_TRUE(back.cbSendToClient);
    EXPECT_EQ(back.eResultHeader, "head.htm");
    EXPECT_EQ(back.rgRunnerPageID, 2);
    EXPECT_EQ(back.vleClubs, s.vleClubs);
    IniFile ini = IniFile::Load(event_.File("setup.ini"));
    EXPECT_EQ(ini.GetString("fOnline", "eUser"), "abc");
    EXPECT_EQ(ini.GetString("fSetup", "cbDefCountry"), "1");  // the item index, as the dialog stores it
}

TEST_F(SettingsTest, EventSettingsRacesAndTexts) {
    // Without event.ini there are no races yet, and the active race is 1.
    EventSettings e = EventSettings::Load(event_.Path());
    EXPECT_EQ(e.days, 0);
    EXPECT_EQ(e.activeDay, 1);
    e.days = 3;
    e.activeDay = 2;
    e.eEventName = "Spring Cup";
    e.vleClassGroups = {{"G1", "H21;D21;"}};
    e.Save(event_.Path());
    EventSettings back = EventSettings::Load(event_.Path());
    EXPECT_EQ(back.days, 3);
    EXPECT_EQ(back.activeDay, 2);
    EXPECT_EQ(back.eEventName, "Spring Cup");
    EXPECT_EQ(back.vleClassGroups, e.vleClassGroups);
    // Days is stored in event.ini under EventSetup.
    EXPECT_EQ(IniFile::Load(event_.File("event.ini")).GetString("EventSetup", "Days"), "3");
}

TEST(ProgramDir, Choice) {
    test::TempDir work, xdg;
    ProgramDirInputs in{std::nullopt, work.Path(), xdg.Path(), "/home/nobody"};
    // Without an override or a runners.abs in the working directory, the XDG data directory with
    // 'orvalis' appended wins; once it is empty, the home directory's .local/share/orvalis is
    // used.
    EXPECT_EQ(ChooseProgramDir(in), xdg.Path() + "/orvalis");
    in.xdgDataHome.clear();
    EXPECT_EQ(ChooseProgramDir(in), "/home/nobody/.local/share/orvalis");
    // A runners.abs in the working directory makes it the program directory, and an override beats
    // even that.
    Write(work.File("runners.abs"), "");
    EXPECT_EQ(ChooseProgramDir(in), work.Path());
    in.override_ = "/opt/x";
    EXPECT_EQ(ChooseProgramDir(in), "/opt/x");
}

TEST(ProgramDir, PreparedOnFirstUseAndKeepsTheLastEvent) {
    test::TempDir work, xdg;
    ProgramDirInputs in{std::nullopt, work.Path(), xdg.Path(), ""};
    const std::string dir = PrepareProgramDir(in);
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/temp"));
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/common"));
    // Before any event is stored, the last event is the program directory itself.
    EXPECT_EQ(LastEventDir(dir), dir);
    StoreLastEventDir(dir, "/events/cup");
    EXPECT_EQ(LastEventDir(dir), "/events/cup");
}

}  // namespace
}  // namespace orv
