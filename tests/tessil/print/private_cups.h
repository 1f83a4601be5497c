// A private CUPS scheduler for tests: its own configuration, spool and socket in a temporary folder, and a
// raw queue "rawq" whose device is a small backend that appends every job's bytes to a file.
#pragma once
#include <string>

namespace orv::test {

class PrivateCups {
public:
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // False (with the reason in Why()) when cupsd is not installed or does not come up.
    bool Start();
    void Stop();
    const std::string& Why() const { return why_; }
    // The scheduler's socket, to pass as the server.
    std::string Server() const { return dir_ + "/cups.sock"; }
    // The bytes the queue received so far; waits up to timeoutMs for at least minBytes.
    std::string Received(size_t minBytes, int timeoutMs = 10000) const;

private:
    std::string dir_;
    std::string why_;
    int pid_ = -1;
};

}  // namespace orv::test
