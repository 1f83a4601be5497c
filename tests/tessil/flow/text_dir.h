// A fresh temporary folder (see tests/support/temp_dir.h) whose files a test writes and reads as text.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

#include "../../support/temp_dir.h"

namespace orv::test {

class TextDir : public TempDir {
public:
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(File(name), std::ios::binary) << text;
    }
};

}  // namespace orv::test
