// Query strings and paths of web requests: percent-decoding, splitting into name=value
// parts, and looking up one parameter.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// Replaces every "%XY" (two hexadecimal digits) by its byte; a "%" not followed by two hex
// digits stays as it is. With plusAsSpace a "+" becomes a space first (form encoding), so an
// escaped "%2B" stays a plus.
std::string PercentDecode(std::string_view text, bool plusAsSpace);

struct QueryPart {
    std::string name;   // decoded text before the first "="
    std::string value;  // decoded text after it (empty when there is no "=")
};

// Splits at "&" into at most maxParts parts (the rest is left off), then decodes the name
// and the value of each part (form encoding). Splitting before decoding keeps an escaped
// "&" or "=" inside a value.
std::vector<QueryPart> SplitQuery(std::string_view query, size_t maxParts);

// The decoded value of the first part called name, nullopt when there is none.
std::optional<std::string> QueryValue(std::string_view query, std::string_view name);

}  // namespace orv
