// A query's result columns, declared once: the SELECT list is written from the declaration
// and every read names its column, resolved to the column's place while compiling. Adding,
// dropping or moving a column cannot shift the reads of the others, and reading a column the
// list does not hold does not compile.
//
//   constexpr ColumnList kCols{"id", "r.totaltime", "count(*) AS n"};
//   Statement s = db.Prepare("SELECT " + kCols.Sql() + " FROM \"Result\" r ...");
//   while (s.Step()) Use(s.Int(kCols["totaltime"]), s.Int(kCols["n"]));
//
// An entry is a column name ("id", written "id" quoted), a column of a table alias
// ("r.totaltime", written r."totaltime", read as "totaltime") or any expression with a name
// ("count(*) AS n", written as it stands, read as "n"). Further columns generated after the
// list (the split triples) start at Count().
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

namespace column_list_detail {

// Not constexpr on purpose: reached while compiling, it stops the build with its name in the
// message.
inline void column_not_in_the_query() {}
inline void column_named_twice() {}

constexpr bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

constexpr bool IsName(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!IsNameChar(c)) return false;
    return true;
}

constexpr std::string_view kAs = " AS ";

// The name a read uses for the entry.
constexpr std::string_view KeyOf(std::string_view entry) {
    if (const size_t as = entry.rfind(kAs); as != std::string_view::npos) return entry.substr(as + kAs.size());
    if (const size_t dot = entry.find('.'); dot != std::string_view::npos && IsName(entry.substr(0, dot)) &&
                                            IsName(entry.substr(dot + 1)))
        return entry.substr(dot + 1);
    return entry;
}

// The entry as it stands in the SELECT list.
constexpr std::string SqlOf(std::string_view entry) {
    if (IsName(entry)) return "\"" + std::string(entry) + "\"";
    if (const size_t dot = entry.find('.'); entry.find(kAs) == std::string_view::npos &&
                                            dot != std::string_view::npos && IsName(entry.substr(0, dot)) &&
                                            IsName(entry.substr(dot + 1)))
        return std::string(entry.substr(0, dot + 1)) + "\"" + std::string(entry.substr(dot + 1)) + "\"";
    return std::string(entry);
}

}  // namespace column_list_detail

template <size_t N>
class ColumnList {
public:
    template <class... Entry>
    consteval explicit ColumnList(const Entry&... entries) : entries_{std::string_view(entries)...} {
        static_assert(sizeof...(Entry) == N);
        CheckNamesDiffer();
    }
    consteval explicit ColumnList(const std::array<std::string_view, N>& entries) : entries_(entries) {
        CheckNamesDiffer();
    }

    static constexpr int Count() { return static_cast<int>(N); }

    // The place of the named column in the result row.
    consteval int operator[](std::string_view name) const {
        for (size_t i = 0; i < N; ++i)
            if (column_list_detail::KeyOf(entries_[i]) == name) return static_cast<int>(i);
        column_list_detail::column_not_in_the_query();
        return -1;
    }

    // The comma-separated SELECT list.
    constexpr std::string Sql() const { return Sql({}); }
    // The same with each plain column name taken from the table alias, for a list that follows
    // another one in a join: kRunner.Sql("v") + "," + kResult.Sql("r"), the result's columns
    // then read from kRunner.Count() on.
    constexpr std::string Sql(std::string_view alias) const {
        std::string out;
        for (size_t i = 0; i < N; ++i) {
            if (i > 0) out += ',';
            if (!alias.empty() && column_list_detail::IsName(entries_[i])) out += std::string(alias) + ".";
            out += column_list_detail::SqlOf(entries_[i]);
        }
        return out;
    }

    constexpr const std::array<std::string_view, N>& Entries() const { return entries_; }

private:
    consteval void CheckNamesDiffer() const {
        for (size_t i = 0; i < N; ++i)
            for (size_t j = i + 1; j < N; ++j)
                if (column_list_detail::KeyOf(entries_[i]) == column_list_detail::KeyOf(entries_[j]))
                    column_list_detail::column_named_twice();
    }

    std::array<std::string_view, N> entries_;
};

template <class... Entry>
ColumnList(const Entry&...) -> ColumnList<sizeof...(Entry)>;

// "<before><the SELECT list of List><after>" as a text fixed while compiling, for a statement
// text that must be ready before any code runs: SelectText<kCols>("SELECT ", " FROM \"Runner\" ").
template <const auto& List, size_t B, size_t A>
consteval auto SelectText(const char (&before)[B], const char (&after)[A]) {
    constexpr size_t kListSize = List.Sql().size();
    std::array<char, B - 1 + kListSize + A> out{};
    const std::string text = std::string(before) + List.Sql() + after;
    for (size_t i = 0; i < text.size(); ++i) out[i] = text[i];
    return out;  // ends in a NUL: A counts the one of after
}

// The columns of a followed by those of b, in one SELECT list (reads of a keep their places).
template <size_t A, size_t B>
consteval ColumnList<A + B> operator+(const ColumnList<A>& a, const ColumnList<B>& b) {
    std::array<std::string_view, A + B> all{};
    for (size_t i = 0; i < A; ++i) all[i] = a.Entries()[i];
    for (size_t i = 0; i < B; ++i) all[A + i] = b.Entries()[i];
    return ColumnList<A + B>(all);
}

}  // namespace orv
