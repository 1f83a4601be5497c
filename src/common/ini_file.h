// The ini file store behind every settings file of the system ("setup.ini", "event.ini",
// the station's and the speaker's settings, report choices). Sections and keys keep their
// order, and whatever a program does not know is kept when it writes the file back.
// Section and key names compare without regard to (ASCII) case, as on the platform the
// files come from. Saving writes a temporary file and renames it over the old one, so a
// crash never leaves a half-written file.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class IniError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IniFile {
public:
    IniFile() = default;

    // Reads a file; a missing file gives an empty store. Throws IniError when it cannot be read.
    static IniFile Load(const std::string& path);
    // Parses ini text (UTF-8; a byte-order mark and CR LF line ends are accepted).
    static IniFile Parse(std::string_view text);

    // Writes the store atomically (temporary file + rename). Throws IniError on failure.
    void Save(const std::string& path) const;
    std::string ToText() const;

    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    std::string GetString(std::string_view section, std::string_view key, std::string_view def = {}) const;
    // Lenient integer reading; def when the key is missing or empty.
    int GetInt(std::string_view section, std::string_view key, int def = 0) const;
    // "1"/"true"/"-1" are true, "0"/"false" false; def otherwise.
    bool GetBool(std::string_view section, std::string_view key, bool def = false) const;

    void Set(std::string_view section, std::string_view key, std::string_view value);
    void SetInt(std::string_view section, std::string_view key, int value);
    void SetBool(std::string_view section, std::string_view key, bool value);

    bool HasSection(std::string_view section) const;
    void RemoveKey(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(std::string_view section) const;

private:
    struct Entry {
        std::string key;    // empty for a line kept as it stands (comment)
        std::string value;  // or the raw line of a comment
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    Section* FindSection(std::string_view name);
    const Section* FindSection(std::string_view name) const;

    std::vector<Section> sections_;  // the first may have an empty name: lines before any section
};

}  // namespace orv
