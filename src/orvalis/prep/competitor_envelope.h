// The federation's competitor list as it arrives: either the list itself (an IOF XML 2.0
// competitor list) or a "CompressedData" envelope whose "Data" elements each hold one
// zlib stream in Base64; the inflated streams, in document order, make the list. A corrupt
// stream or a list that would grow beyond 200 MB is refused.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "common/base64.h"  // EncodeBase64, for the tests and their local service

namespace orv {

inline constexpr size_t kMaxCompetitorListBytes = 200u * 1024u * 1024u;

// Base64 (MIME: line breaks and blanks ignored) to bytes. Throws ImportError for other
// characters or a broken end.
std::string DecodeBase64(std::string_view text);

// One zlib stream inflated; throws ImportError when it is corrupt, truncated or the output
// would pass `limit` bytes.
std::string InflateZlib(std::string_view data, size_t limit);
// zlib stream of bytes.
std::string DeflateZlib(std::string_view bytes);

// The competitor list from what the service sent: an envelope is unpacked, anything else is
// returned as it is. Throws ImportError naming the failing "Data" element.
std::string UnpackCompetitorList(std::string_view document);

}  // namespace orv
