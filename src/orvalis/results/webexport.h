// "webexport.txt" of the event directory: name=value lines with runner details that the
// HTML index pages set (split data per race, totals), kept across pages and runs.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orv {

class WebExport {
public:
    // Reads the file when it exists (a missing file gives an empty list).
    void Load(const std::string& path);
    // Writes every line back, in the order the keys were first set or read.
    void Save(const std::string& path) const;
    // Sets a key, replacing an existing line with that key.
    void Set(const std::string& key, std::string value);
    const std::string* Get(const std::string& key) const;
    size_t Size() const { return lines_.size(); }

private:
    std::vector<std::pair<std::string, std::string>> lines_;
    std::unordered_map<std::string, size_t> index_;
};

}  // namespace orv
