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

namespace orv {

// "Cannot write FILE: reason".
class OutputFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class OutputFile {
public:
    // Creates or empties the file. Throws OutputFileError.
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(std::string_view bytes) {
        if (bytes.size() <= fill_.size() - used_) {
            std::memcpy(fill_.data() + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
        } else {
            WriteThrough(bytes);
        }
    }
    void Put(char c) {
        if (used_ == fill_.size()) Flush();
        fill_[used_++] = c;
    }
    // Room for n bytes (at most a buffer's size): the caller fills some of it and says how
    // many with Advance().
    char* Room(size_t n) {
        if (n > fill_.size() - used_) Flush();
        return fill_.data() + used_;
    }
    void Advance(size_t n) { used_ += n; }
    // Writes what is buffered and closes the file. Throws OutputFileError when any write or
    // the closing failed.
    void Close();
    bool Failed();

private:
    void WriteThrough(std::string_view bytes);
    // Hands the filled buffer to the writing thread (after the one before is written).
    void Flush();
    // Waits until the writing thread has written what it was handed; throws its failure once.
    void AwaitWritten();
    void WriteLoop();
    void StopThread();

    std::string path_;
    int fd_ = -1;
    std::vector<char> fill_;     // being filled
    std::vector<char> writing_;  // handed to the thread
    size_t used_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t pending_ = 0;  // bytes of writing_ still to write; guarded by mutex_
    bool stop_ = false;   // guarded by mutex_
    std::string error_;   // the first failure; guarded by mutex_
    bool thrown_ = false;
    std::thread thread_;
};

}  // namespace orv
