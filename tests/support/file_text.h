// The whole content of a file as bytes, for tests that compare what a writer left on disk;
// empty when the file cannot be read.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

namespace orv::test {

inline std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace orv::test
