// One SQLite connection (RAII). A Database belongs to one thread at a time: it may be moved,
// never shared. Opening sets WAL journaling, synchronous=FULL and a busy timeout so that
// several connections (user interface, data-server workers) can work on the same file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;

namespace orv {

class Statement;

struct DatabaseOptions {
    bool create = true;        // create the file when it is missing
    int busyTimeoutMs = 3000;  // how long a write waits for another connection's lock
};

class Database {
public:
    Database() = default;
    // Opens (and, with options.create, creates) the file. Throws DbError.
    explicit Database(const std::string& path, DatabaseOptions options = {});
    Database(Database&&) noexcept = default;
    Database& operator=(Database&&) noexcept = default;
    ~Database() = default;

    bool IsOpen() const { return db_ != nullptr; }
    const std::string& Path() const { return path_; }
    void Close() { db_.reset(); }

    // Runs SQL text that takes no values (schema statements, pragmas, BEGIN/COMMIT).
    void Exec(std::string_view sql);
    Statement Prepare(std::string_view sql);
    int64_t LastInsertId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int Changes() const;
    void SetBusyTimeout(int ms);

    sqlite3* Handle() const { return db_.get(); }
    // Throws the DbError that belongs to the result code, with the connection's message.
    [[noreturn]] void ThrowError(int code, std::string_view context = {}) const;

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Closer> db_;
    std::string path_;
};

}  // namespace orv
