// The data server on a small event (tests/orvalis/server's fixture) on a port the system chooses, running on
// the test's thread. Kept apart from the station headers, which name some constants as the server does.
#pragma once
#include <memory>

namespace orv::test {

class TestDataServer {
public:
    TestDataServer();  // throws std::runtime_error when it cannot listen
    ~TestDataServer();
    int Port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace orv::test
