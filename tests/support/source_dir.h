// The source tree a test reads shipped files, sample data and expected pages from:
// $ORV_SOURCE_DIR, which every registered test gets; else the tree the test was built from.
#pragma once
#include <cstdlib>
#include <string>

namespace orv::test {

inline std::string SourceDir() {
    const char* d = std::getenv("ORV_SOURCE_DIR");
    if (d && *d) return d;
#ifdef ORV_TEST_SOURCE_DIR
    return ORV_TEST_SOURCE_DIR;
#else
    return ".";
#endif
}

}  // namespace orv::test
