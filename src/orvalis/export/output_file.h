// A file written through a buffer, for documents far larger than one wants to hold in memory:
// the bytes go to the file in large blocks as they are produced. A filled block is written by a
// thread of the file's own while the next one fills, so the copying into the system's cache
// does not hold up the producer. The first failed write is kept: it is thrown once (at the
// next block handed over), later writes are dropped, and Close() throws it again, so that a
// caller who goes on closing what it opened still learns that the file is short.
#pragma once
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "orvalis/export/byte_sink.h"

namespace orv {

// "Cannot write FILE: reason".
class OutputFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class OutputFile : public ByteSink {
public:
    // Creates or empties the file. Throws OutputFileError.
    explicit OutputFile(const std::string& path);
    ~OutputFile() override;

    // Writes what is buffered and closes the file. Throws OutputFileError when any write or
    // the closing failed.
    void Close();
    bool Failed();

protected:
    // Hands the filled buffer to the writing thread (after the one before is written).
    void Flush() override;

private:
    // Waits until the writing thread has written what it was handed; throws its failure once.
    void AwaitWritten();
    void WriteLoop();
    void StopThread();

    std::string path_;
    int fd_ = -1;
    std::vector<char> writing_;  // handed to the thread while fill_ fills
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t pending_ = 0;  // bytes of writing_ still to write; guarded by mutex_
    bool stop_ = false;   // guarded by mutex_
    std::string error_;   // the first failure; guarded by mutex_
    bool thrown_ = false;
    std::thread thread_;
};

}  // namespace orv
