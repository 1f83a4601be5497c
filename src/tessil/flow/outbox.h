// Outbox: the durable list of readouts the data server has not answered yet, kept in a journal file in the
// working folder. A readout is appended and flushed to disk before it is sent; it is marked answered when the
// server replied for it. Opening the file again (after a crash) gives back every readout not yet answered, in
// reading order. Format: docs/tessil-files.md.
#pragma once
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>

#include "common/unique_fd.h"

namespace orv {

class OutboxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OutboxEntry {
    uint64_t id = 0;
    int32_t card = 0;
    std::string line;  // the readout line as sent
};

class Outbox {
public:
    static constexpr const char* kFileName = "tessil_outbox.txt";

    // Opens (creates) the journal and loads what waits, holding the lock file "<path>.lock" while it lives.
    // Throws OutboxError when it cannot be read or written, or when another station holds it.
    explicit Outbox(std::string path);
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    const std::string& Path() const { return path_; }
    const std::deque<OutboxEntry>& Waiting() const { return waiting_; }
    size_t Size() const { return waiting_.size(); }
    // Journal lines that could not be read when the file was opened (a write cut short by a crash).
    int DamagedLines() const { return damaged_; }

    // Appends a readout and flushes it to disk; returns its id. Throws OutboxError when it cannot be written.
    uint64_t Add(int32_t card, const std::string& line);
    // Marks a readout answered; false when it was not waiting. Throws OutboxError when it cannot be written.
    bool Remove(uint64_t id);

private:
    void Load();
    void Rewrite();
    void Append(const std::string& text, bool sync);

    std::string path_;
    UniqueFd lock_;  // holds the lock file's lock while the outbox lives
    UniqueFd fd_;
    std::deque<OutboxEntry> waiting_;
    uint64_t nextId_ = 1;
    size_t journalLines_ = 0;
    int damaged_ = 0;
};

}  // namespace orv
