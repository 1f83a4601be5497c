// Where a document's bytes go: a buffer that the writer fills directly, and that the sink
// empties (into a file, or into memory) whenever it is full.
#pragma once
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class ByteSink {
public:
    explicit ByteSink(size_t bufferSize) : fill_(bufferSize) {}
    virtual ~ByteSink() = default;
    ByteSink(const ByteSink&) = delete;
    ByteSink& operator=(const ByteSink&) = delete;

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

protected:
    // Takes the used part of the buffer away and leaves it empty.
    virtual void Flush() = 0;
    void WriteThrough(std::string_view bytes);

    std::vector<char> fill_;
    size_t used_ = 0;
};

// A sink in memory, for a piece of a document made apart from the rest (by another thread).
// The piece goes into a string of the caller's, emptied first, so that its memory serves
// piece after piece.
class MemorySink : public ByteSink {
public:
    // A piece that would grow past limit bytes is refused.
    class TooLarge : public std::runtime_error {
    public:
        TooLarge() : std::runtime_error("the piece is too large to be kept in memory") {}
    };
    MemorySink(std::string& text, size_t limit) : ByteSink(1 << 16), limit_(limit), text_(text) { text_.clear(); }
    // Puts what is buffered into the string. Throws TooLarge.
    void Finish() { Flush(); }

protected:
    void Flush() override;

private:
    size_t limit_;
    std::string& text_;
};

}  // namespace orv
