// Comparison of an output's rows with the expectation.
#include "orvalis/rehearsal/output_check.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "common/text_trim.h"

namespace orv::rehearsal {

namespace {

// Only this many difference texts are kept; differenceCount still counts every one.
constexpr size_t kKeptDifferences = 12;

// Place 0 becomes "", the same form NormalPlace gives for an output's missing place.
std::string ExpectedPlace(const Expected& e) { return e.place > 0 ? std::to_string(e.place) : ""; }

// Number keys must match the start number's text exactly. Name keys match when the shown text,
// trimmed and case-folded, is a prefix of the folded name: "Eva LÕH" fits "Eva Lõhmus". An empty
// shown name never fits.
bool KeyFits(const Expected& e, const SeenRow& row, KeyKind kind) {
    if (kind == KeyKind::Number) return std::to_string(e.number) == row.key;
    // Boards cut long names; printed pages write the last name in capitals.
    const std::string shown = FoldCase(Trim(row.key)), name = FoldCase(e.name);
    return !shown.empty() && name.compare(0, shown.size(), shown) == 0;
}

std::string Describe(const Expected& e) {
    return "nr " + std::to_string(e.number) + " (" + e.className + ")";
}

std::string Shown(const SeenRow& r) {
    return "place \"" + r.place + "\" result \"" + r.result + "\"";
}

std::string Wanted(const Expected& e) {
    return "place \"" + ExpectedPlace(e) + "\" result \"" + (e.HasResult() ? e.ResultKey() : std::string("none")) + "\"";
}

// Tells which runners an output must contain: those with a result that is OK, or with any status
// when the rules list statuses.
bool Listed(const Expected& e, const ListRules& rules) {
    if (!e.HasResult()) return false;
    return e.status == kOk || rules.statusesListed;
}

}  // namespace

// A single difference makes the check unmatched; only the first kKeptDifferences texts are kept.
void OutputCheck::Differ(const std::string& what) {
    matched = false;
    ++differenceCount;
    if (differences.size() < kKeptDifferences) differences.push_back(what);
}

void OutputCheck::NotChecked(const std::string& why) {
    checked = false;
    note = why;
}

// Only ASCII capitals and two-byte sequences led by 0xC3–0xC5 change; every other byte is copied
// as it is. For "Õ" (C3 95) cp is (3 << 6) | 0x15 = 0xD5, which folds to 0xF5 and is written back
// as C3 B5, "õ".
std::string FoldCase(const std::string& text) {
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 32);
        } else if ((c == 0xC3 || c == 0xC4 || c == 0xC5) && i + 1 < out.size()) {
            // Two-byte letters U+00C0..U+017F: Latin-1 capitals are 0x20 below their small letters (not U+00D7),
            // Latin Extended-A pairs a capital (even) with its small letter (odd), with a few exceptions left as
            // they are.
            const unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(out[i + 1]) & 0x3Fu);
            unsigned folded = cp;
            if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) folded = cp + 0x20;
            else if (cp >= 0x100 && cp <= 0x137 && cp % 2 == 0) folded = cp + 1;
            else if (cp >= 0x14A && cp <= 0x177 && cp % 2 == 0) folded = cp + 1;
            else if ((cp == 0x179 || cp == 0x17B || cp == 0x17D)) folded = cp + 1;
            out[i] = static_cast<char>(0xC0 | (folded >> 6));
            out[i + 1] = static_cast<char>(0x80 | (folded & 0x3F));
            // Steps over the continuation byte just rewritten.
            ++i;
        }
    }
    return out;
}

// "2." and " 2 " both give "2"; "-" gives "".
std::string NormalPlace(const std::string& text) {
    std::string t = Trim(text);
    if (!t.empty() && t.back() == '.') t.pop_back();
    if (t == "-") return "";
    return t;
}

// "00:41.05" gives groups 0, 41, 5, that is 2465 s; "41:05" gives 41 * 60 + 5 = 2465 as well, and
// both turn into the same SecondsText. A lone number, a trailing separator ("41:") or any other
// character returns the trimmed text unchanged.
std::string NormalResult(const std::string& text) {
    std::string t = Trim(text);
    const size_t comma = t.find(',');
    if (comma != std::string::npos) t = t.substr(0, comma);
    std::vector<int> groups;
    int value = 0;
    bool inNumber = false;
    for (char c : t) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            value = value * 10 + (c - '0');
            inNumber = true;
        } else if ((c == ':' || c == '.') && inNumber) {
            groups.push_back(value);
            value = 0;
            inNumber = false;
        } else {
            return t;  // a status word
        }
    }
    if (inNumber) groups.push_back(value);
    int seconds = 0;
    if (groups.size() == 3) seconds = groups[0] * 3600 + groups[1] * 60 + groups[2];
    else if (groups.size() == 2) seconds = groups[0] * 60 + groups[1];
    else return t;
    return SecondsText(seconds * 100);
}

// Each matched row takes its runner out of the class pool, so a runner answers at most one row.
// Runners still in a pool at the end are reported missing if they must be listed.
OutputCheck CompareList(const std::string& name, const Expectation& expected, const std::vector<SeenRow>& seen,
                        const ListRules& rules) {
    OutputCheck check;
    check.name = name;
    std::map<std::string, std::vector<const Expected*>> open;  // class -> runners not yet seen
    for (const auto& [n, e] : expected.runners) open[e.className].push_back(&e);
    std::map<std::string, bool> unplacedSeen;  // class -> a runner without place was listed before
    std::map<std::string, int> lastPlace;
    for (const SeenRow& row : seen) {
        // A class the expectation does not know gets an empty pool here, so every row of it is
        // reported as a difference.
        std::vector<const Expected*>& pool = open[row.className];
        // Among runners that fit the key, one that also fits place and result (names may repeat on boards).
        auto fits = [&](const Expected* e) { return KeyFits(*e, row, rules.key); };
        // A full match is tried first so that repeated shortened names on a board pair with the
        // right runners. If there is none, the first key match is taken and its difference
        // reported.
        auto it = std::find_if(pool.begin(), pool.end(), [&](const Expected* e) {
            return fits(e) && ExpectedPlace(*e) == row.place && e->HasResult() && e->ResultKey() == row.result;
        });
        if (it == pool.end()) it = std::find_if(pool.begin(), pool.end(), fits);
        if (it == pool.end()) {
            check.Differ(row.className + ": \"" + row.key + "\" listed (" + Shown(row) +
                         ") but not expected there (unknown, another class, or twice)");
            continue;
        }
        const Expected& e = **it;
        pool.erase(it);
        ++check.compared;
        // A runner without a result is a difference unless the rules allow him, and even then he
        // must be unplaced. He also marks the class, so a placed row after him is reported.
        if (!e.HasResult()) {
            if (!rules.noResultAllowed) check.Differ(Describe(e) + " has no result but is listed: " + Shown(row));
            else if (!row.place.empty()) check.Differ(Describe(e) + " has no result but is placed: " + Shown(row));
            unplacedSeen[row.className] = true;
            continue;
        }
        if (ExpectedPlace(e) != row.place || e.ResultKey() != row.result)
            check.Differ(Describe(e) + ": " + Shown(row) + ", expected " + Wanted(e));
        // Within a class places must not fall, and none may follow an unplaced row. lastPlace
        // starts at 0, so 1, 2, 2, 4 passes, while 1, 3, 2 reports "placed 2 is listed after place
        // 3".
        if (!row.place.empty()) {
            if (unplacedSeen[row.className])
                check.Differ(Describe(e) + " placed " + row.place + " is listed after a runner without place");
            const int p = std::atoi(row.place.c_str());
            if (p < lastPlace[row.className])
                check.Differ(Describe(e) + " placed " + row.place + " is listed after place " +
                             std::to_string(lastPlace[row.className]));
            lastPlace[row.className] = p;
        } else {
            unplacedSeen[row.className] = true;
        }
    }
    // Runners without a result, or with a status the rules do not list, may be absent without a
    // difference.
    for (const auto& [cls, pool] : open)
        for (const Expected* e : pool)
            if (Listed(*e, rules)) check.Differ(Describe(*e) + " missing, expected " + Wanted(*e));
    return check;
}

}  // namespace orv::rehearsal
