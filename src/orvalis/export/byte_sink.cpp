// Filling a sink's buffer past its end, and the sink in memory.
#include "orvalis/export/byte_sink.h"

#include <algorithm>

namespace orv {

void ByteSink::WriteThrough(std::string_view bytes) {
    while (!bytes.empty()) {
        const size_t n = std::min(bytes.size(), fill_.size() - used_);
        std::memcpy(fill_.data() + used_, bytes.data(), n);
        used_ += n;
        bytes.remove_prefix(n);
        if (used_ == fill_.size()) Flush();
    }
}

void MemorySink::Flush() {
    if (text_.size() + used_ > limit_) throw TooLarge();
    text_.append(fill_.data(), used_);
    used_ = 0;
}

}  // namespace orv
