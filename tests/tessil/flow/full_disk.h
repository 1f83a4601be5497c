// A full disk for the length of a scope: files of this process cannot grow beyond a size, and a write that would
// fails (EFBIG, the signal ignored) after writing what still fits, as a write on a full disk does.
#pragma once
#include <signal.h>
#include <sys/resource.h>

#include <cstdint>

namespace orv::test {

class FullDisk {
public:
    explicit FullDisk(uint64_t maxFileSize) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = static_cast<rlim_t>(maxFileSize);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit old_{};
    sighandler_t oldHandler_ = SIG_DFL;
};

}  // namespace orv::test
