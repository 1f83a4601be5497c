// A small reader of JSON text for the web service's answers: the fields of an object as raw values (strings
// decoded), the items of an array. Enough to read what the live pages read; not a general JSON library.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::rehearsal {

// The members of the object at the start of text (after blanks): name -> value. String values are decoded,
// other values (numbers, objects, arrays, literals) kept as their JSON text. Nothing when the text is no object.
std::optional<std::map<std::string, std::string>> JsonObject(std::string_view text);

// The items of the array at the start of text, each as its JSON text.
std::optional<std::vector<std::string>> JsonArray(std::string_view text);

}  // namespace orv::rehearsal
