// An event of N races in a temporary directory with its data module, a few classes, and
// helpers to write files and read runners back.
#pragma once
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../../support/file_text.h"
#include "../../support/temp_dir.h"
#include "orvalis/db/tdm_data.h"

namespace orv::test {

// Holds a test event: a temporary directory with a TdmData opened for the given number of races on
// a fixed clock, plus one class row per name given, whose name doubles as its short name. Helpers
// write raw bytes into that directory, read files back, list the runners and insert runners
// surnamed Tamm.
class PrepEvent {
public:
    explicit PrepEvent(int races = 2, std::vector<std::string> classes = {"M21", "W21"})
        : data_(TdmData::Open(dir_.Path(), dir_.Path(), races, clock_, {true, 2000})) {
        for (const std::string& name : classes) {
            ClassRow c;
            c.name = name;
            c.shortname = name;
            data_.InsertClass(c);
        }
    }
    TdmData& Data() { return data_; }
    const orv::Clock& Clk() const { return clock_; }
    std::string Dir() const { return dir_.Path(); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = dir_.File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Read(const std::string& name) const { return FileText(dir_.File(name)); }
    std::vector<RunnerRow> Runners() { return data_.ReadRunners(); }
    // The number and chip default to 0 and empty. The row returned is the local copy after
    // InsertRunner has run on it.
    RunnerRow AddRunner(const std::string& first, const std::string& cls, int number = 0, std::string chip = {}) {
        RunnerRow r = data_.NewRunner();
        r.firstname = first;
        r.lastname = "Tamm";
        r.class_ = cls;
        r.number = number;
        r.chipnr = std::move(chip);
        data_.InsertRunner(r);
        return r;
    }

private:
    // Declared before clock_ and data_ because members initialise in declaration order, and data_
    // is opened on this directory with this clock.
    TempDir dir_;
    FixedClock clock_{LocalDateTime{2024, 5, 17, 9, 0, 0, 0}};
    TdmData data_;
};

}  // namespace orv::test
