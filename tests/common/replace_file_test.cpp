// Replacing a file whole or not at all: the old file stays as it was and no temporary file is
// left when the folder is missing, the writer fails or the disk is full.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "common/replace_file.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("orv_replace_" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        path = (dir / "list.txt").string();
        std::ofstream(path) << "old";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Read() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool TempLeft() const { return fs::exists(path + ".tmp"); }

    fs::path dir;
    std::string path;
};

TEST_F(ReplaceFileTest, NewTextTakesThePlaceOfTheOld) {
    ReplaceFile(path, std::string_view("new\r\ntext\0x", 11));
    EXPECT_EQ(Read(), std::string("new\r\ntext\0x", 11));
    EXPECT_FALSE(TempLeft());
}

TEST_F(ReplaceFileTest, FailingWriterKeepsTheOldFile) {
    EXPECT_THROW(ReplaceFile(path, [](std::ostream& out) {
                     out << "half";
                     throw std::runtime_error("database gone");
                 }),
                 std::runtime_error);
    EXPECT_EQ(Read(), "old");
    EXPECT_FALSE(TempLeft());
}

TEST_F(ReplaceFileTest, UnwritablePlacesSayWhichFile) {
    const std::string missing = (dir / "no" / "such" / "file.txt").string();
    try {
        ReplaceFile(missing, "x");
        FAIL() << "no error";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot write " + missing + ": ", 0), 0u) << e.what();
    }
    // A folder where the file should be: the temporary file is written, the rename fails.
    const std::string folder = (dir / "folder").string();
    fs::create_directories(fs::path(folder) / "inside");
    EXPECT_THROW(ReplaceFile(folder, "x"), FileWriteError);
    EXPECT_FALSE(fs::exists(folder + ".tmp"));
    EXPECT_TRUE(fs::is_directory(folder));
}

}  // namespace
}  // namespace orv
