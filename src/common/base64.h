// Base64 text of bytes (RFC 4648 alphabet, "=" padding).
#pragma once
#include <string>
#include <string_view>

namespace orv {

inline constexpr const char* kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// One line without breaks.
std::string EncodeBase64(std::string_view bytes);

}  // namespace orv
