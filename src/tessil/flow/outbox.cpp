// Outbox journal: "A id card line" adds a readout, "D id" marks it answered. The file is emptied when nothing
// waits and rewritten when it has grown long.
#include "tessil/flow/outbox.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orv {

namespace {

constexpr size_t kRewriteAfter = 4096;  // journal lines

std::string SystemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

void WriteAll(int fd, const std::string& text, const std::string& path) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw OutboxError(SystemError("cannot write", path));
        }
        done += static_cast<size_t>(n);
    }
}

std::string EntryText(const OutboxEntry& e) {
    return "A " + std::to_string(e.id) + " " + std::to_string(e.card) + " " + e.line + "\n";
}

}  // namespace

Outbox::Outbox(std::string path) : path_(std::move(path)) {
    // One station per working folder: a second one would replace the journal the first still writes to.
    const std::string lock = path_ + ".lock";
    lock_.Reset(::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!lock_.Valid()) throw OutboxError(SystemError("cannot open", lock));
    if (::flock(lock_.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            throw OutboxError("the outbox " + path_ +
                              " is in use by another Tessil: give each station its own working folder");
        throw OutboxError(SystemError("cannot lock", lock));
    }
    Load();
    fd_.Reset(::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (!fd_.Valid()) throw OutboxError(SystemError("cannot open", path_));
    // Start from a clean journal holding only what waits.
    Rewrite();
}

void Outbox::Load() {
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        if (std::filesystem::exists(path_)) throw OutboxError("cannot read " + path_);
        return;
    }
    std::string text;
    while (std::getline(in, text)) {
        // The last line without its line end was cut short by a crash: neither a readout nor a mark to trust.
        if (in.eof()) {
            if (!text.empty()) ++damaged_;
            break;
        }
        std::istringstream s(text);
        std::string kind;
        uint64_t id = 0;
        s >> kind >> id;
        if (kind == "A" && s) {
            OutboxEntry e;
            e.id = id;
            s >> e.card;
            s.get();  // the blank before the line
            std::getline(s, e.line);
            if (s.fail() && !s.eof()) {
                ++damaged_;
                continue;
            }
            if (e.line.rfind("s ", 0) != 0 || e.line.back() != ';') {
                ++damaged_;
                continue;
            }
            waiting_.push_back(std::move(e));
            nextId_ = std::max(nextId_, id + 1);
        } else if (kind == "D" && s) {
            std::erase_if(waiting_, [id](const OutboxEntry& e) { return e.id == id; });
            nextId_ = std::max(nextId_, id + 1);
        } else if (!text.empty()) {
            ++damaged_;
        }
    }
}

void Outbox::Rewrite() {
    std::string text;
    for (const OutboxEntry& e : waiting_) text += EntryText(e);
    const std::string temp = path_ + ".new";
    {
        const UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!fd.Valid()) throw OutboxError(SystemError("cannot write", temp));
        WriteAll(fd.Get(), text, temp);
        if (::fsync(fd.Get()) != 0) throw OutboxError(SystemError("cannot write", temp));
    }
    if (std::rename(temp.c_str(), path_.c_str()) != 0) throw OutboxError(SystemError("cannot replace", path_));
    // The appending handle must point at the new file.
    fd_.Reset(::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (!fd_.Valid()) throw OutboxError(SystemError("cannot open", path_));
    const std::string dir = std::filesystem::path(path_).parent_path().string();
    const UniqueFd dfd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dfd.Valid()) ::fsync(dfd.Get());
    journalLines_ = waiting_.size();
}

void Outbox::Append(const std::string& text, bool sync) {
    // A write that fails half way (a full disk) is taken back, so that the next line does not continue it.
    struct stat st {};
    const bool sized = ::fstat(fd_.Get(), &st) == 0;
    try {
        WriteAll(fd_.Get(), text, path_);
    } catch (...) {
        if (sized) {
            const int undone = ::ftruncate(fd_.Get(), st.st_size);
            static_cast<void>(undone);  // the write's own error is the one reported
        }
        throw;
    }
    if (sync && ::fdatasync(fd_.Get()) != 0) throw OutboxError(SystemError("cannot write", path_));
    ++journalLines_;
}

uint64_t Outbox::Add(int32_t card, const std::string& line) {
    OutboxEntry e{nextId_, card, line};
    ++nextId_;  // also when the write fails: an id is never given twice
    Append(EntryText(e), true);
    waiting_.push_back(std::move(e));
    return waiting_.back().id;
}

bool Outbox::Remove(uint64_t id) {
    const auto it = std::find_if(waiting_.begin(), waiting_.end(), [id](const OutboxEntry& e) { return e.id == id; });
    if (it == waiting_.end()) return false;
    waiting_.erase(it);
    // An answer mark lost in a crash only sends that readout once more, which does no harm: no disk flush here.
    if (waiting_.empty()) {
        if (::ftruncate(fd_.Get(), 0) != 0) throw OutboxError(SystemError("cannot write", path_));
        journalLines_ = 0;
    } else if (journalLines_ > kRewriteAfter) {
        Rewrite();
    } else {
        Append("D " + std::to_string(id) + "\n", false);
    }
    return true;
}

}  // namespace orv
