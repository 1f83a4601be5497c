/*
 * Parses settings text into an ordered list of named sections, each holding an ordered list of
 * entries, and writes them back in that same order. Parse and Load build the store, the getters
 * and setters find sections through FindSection with a case-insensitive scan, and ToText and Save
 * render the result. Lines that are not key=value pairs are kept as keyless entries holding the
 * trimmed raw line, so they survive a rewrite. Keys that come before any header go into an unnamed
 * section, which is created when it is first needed.
 */
#include "common/ini_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "common/lenient_int.h"
#include "common/replace_file.h"
#include "common/text_case.h"
#include "common/text_trim.h"

namespace orv {

IniFile IniFile::Parse(std::string_view text) {
    IniFile ini;
    // Drops a UTF-8 byte-order mark so that the first header still starts with '['.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Section* current = nullptr;
    size_t pos = 0;
    // The <= and the breaks at end == text.size() let a last line with no newline be read, then
    // end the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        std::string_view line = TrimView(raw);
        if (line.empty()) {
            // Blank lines are never stored; ToText writes one blank line after each section
            // instead.
            if (end == text.size()) break;
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            const std::string name(TrimView(line.substr(1, line.size() - 2)));
            // A repeated header, in any case, continues the first section of that name rather than
            // adding a second one.
            current = ini.FindSection(name);
            if (!current) {
                ini.sections_.push_back({name, {}});
                // push_back may move the vector, but current is always set again right after it,
                // so it never dangles.
                current = &ini.sections_.back();
            }
            continue;
        }
        if (!current) {
            ini.sections_.push_back({"", {}});
            current = &ini.sections_.back();
        }
        const size_t eq = line.find('=');
        // Comments, lines without '=', and lines starting with '=' are kept verbatim as keyless
        // entries.
        if (line.front() == ';' || line.front() == '#' || eq == std::string_view::npos || eq == 0) {
            current->entries.push_back({"", std::string(line)});
            continue;
        }
        const std::string key(TrimView(line.substr(0, eq)));
        // Only the line as a whole is trimmed, so "a = b" stores the key "a" and the value " b";
        // GetString returns the blank, while GetInt and GetBool trim it.
        std::string value(line.substr(eq + 1));
        bool replaced = false;
        // A key repeated in one section keeps the position of its first entry but takes the value
        // of its last one.
        for (auto& e : current->entries)
            if (!e.key.empty() && EqualsNoCase(e.key, key)) {
                e.value = value;
                replaced = true;
            }
        if (!replaced) current->entries.push_back({key, std::move(value)});
        if (end == text.size()) break;
    }
    return ini;
}

IniFile IniFile::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Only a file that does not exist gives an empty store; one that exists but cannot be
        // opened throws.
        if (access(path.c_str(), F_OK) != 0) return IniFile{};
        throw IniError("Cannot read settings file " + path);
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str());
}

std::string IniFile::ToText() const {
    std::string out;
    for (const auto& s : sections_) {
        if (!s.name.empty()) out += "[" + s.name + "]\n";
        // The unnamed section gets no header line, and keyless entries are written back as their
        // raw lines.
        for (const auto& e : s.entries) out += e.key.empty() ? e.value + "\n" : e.key + "=" + e.value + "\n";
        out += "\n";
    }
    return out;
}

// Only FileWriteError is turned into IniError; any other exception passes through unchanged.
void IniFile::Save(const std::string& path) const {
    try {
        ReplaceFile(path, ToText());
    } catch (const FileWriteError& e) {
        throw IniError(e.what());
    }
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
    for (auto& s : sections_)
        if (EqualsNoCase(s.name, name)) return &s;
    return nullptr;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    for (const auto& s : sections_)
        if (EqualsNoCase(s.name, name)) return &s;
    return nullptr;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    if (const Section* s = FindSection(section))
        for (const auto& e : s->entries)
            if (!e.key.empty() && EqualsNoCase(e.key, key)) return e.value;
    return std::nullopt;
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view def) const {
    auto v = Get(section, key);
    return v ? *v : std::string(def);
}

int IniFile::GetInt(std::string_view section, std::string_view key, int def) const {
    auto v = Get(section, key);
    // A blank value gives def, but non-numeric text gives LenientInt's result, so "abc" reads as
    // 0, not def.
    if (!v || TrimView(*v).empty()) return def;
    return LenientInt(*v);
}

bool IniFile::GetBool(std::string_view section, std::string_view key, bool def) const {
    auto v = Get(section, key);
    if (!v) return def;
    const std::string_view t = TrimView(*v);
    // Any other text, for example "yes", falls back to def.
    if (t == "1" || t == "-1" || EqualsNoCase(t, "true")) return true;
    if (t == "0" || EqualsNoCase(t, "false")) return false;
    return def;
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    Section* s = FindSection(section);
    if (!s) {
        // A missing section is appended at the end; an existing key keeps its position and has
        // only its value replaced.
        sections_.push_back({std::string(section), {}});
        s = &sections_.back();
    }
    for (auto& e : s->entries)
        if (!e.key.empty() && EqualsNoCase(e.key, key)) {
            e.value = std::string(value);
            return;
        }
    s->entries.push_back({std::string(key), std::string(value)});
}

void IniFile::SetInt(std::string_view section, std::string_view key, int value) {
    Set(section, key, std::to_string(value));
}

void IniFile::SetBool(std::string_view section, std::string_view key, bool value) {
    // Writes "1" and "0", which GetBool reads back as true and false.
    Set(section, key, value ? "1" : "0");
}

bool IniFile::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

void IniFile::RemoveKey(std::string_view section, std::string_view key) {
    if (Section* s = FindSection(section))
        std::erase_if(s->entries, [&](const Entry& e) { return !e.key.empty() && EqualsNoCase(e.key, key); });
}

void IniFile::EraseSection(std::string_view section) {
    // Removes every section matching the name; an empty name removes the unnamed section.
    std::erase_if(sections_, [&](const Section& s) { return EqualsNoCase(s.name, section); });
}

std::vector<std::string> IniFile::Sections() const {
    std::vector<std::string> out;
    for (const auto& s : sections_)
        if (!s.name.empty()) out.push_back(s.name);
    return out;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
    std::vector<std::string> out;
    if (const Section* s = FindSection(section))
        for (const auto& e : s->entries)
            if (!e.key.empty()) out.push_back(e.key);
    return out;
}

}  // namespace orv
