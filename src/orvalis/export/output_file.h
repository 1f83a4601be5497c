// A file written through a buffer, for documents far larger than one wants to hold in memory:
// the bytes go to the file in large blocks as they are produced. The first failed write is
// kept: it is thrown once, later writes are dropped, and Close() throws it again, so that a
// caller who goes on closing what it opened still learns that the file is short.
#pragma once
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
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
        if (bytes.size() <= buffer_.size() - used_) {
            std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
        } else {
            WriteThrough(bytes);
        }
    }
    void Put(char c) {
        if (used_ == buffer_.size()) Flush();
        buffer_[used_++] = c;
    }
    // Room for n bytes (at most a buffer's size): the caller fills some of it and says how
    // many with Advance().
    char* Room(size_t n) {
        if (n > buffer_.size() - used_) Flush();
        return buffer_.data() + used_;
    }
    void Advance(size_t n) { used_ += n; }
    // Writes what is buffered and closes the file. Throws OutputFileError when any write or
    // the closing failed.
    void Close();
    bool Failed() const { return !error_.empty(); }

private:
    void WriteThrough(std::string_view bytes);
    void Flush();
    void WriteAll(const char* data, size_t size);

    std::string path_;
    int fd_ = -1;
    std::vector<char> buffer_;
    size_t used_ = 0;
    std::string error_;
};

}  // namespace orv
