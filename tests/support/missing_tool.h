// A part a test takes from the machine (node, Chromium, the npm packages of tests/web) that is
// not there: on a developer's machine the test is skipped and says what is missing; under CI
// (CI=true) it fails, so a run cannot pass without ever opening the pages.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace orv::test {

inline bool UnderCi() {
    const char* ci = std::getenv("CI");
    if (!ci) return false;
    const std::string v(ci);
    return v == "true" || v == "TRUE" || v == "True" || v == "1";
}

// Use as `return test::MissingTool("...");` in a test body.
inline void MissingTool(const std::string& what) {
    if (UnderCi()) {
        ADD_FAILURE() << what << " (CI=true: a missing browser tool fails the run; ./do setup installs it)";
        return;
    }
    GTEST_SKIP() << what;
}

}  // namespace orv::test
