// Owner data stored on cards: the fixed layout (kind 6, unknown series) and the layout of
// fields separated by ";" (kinds 8, 9, 15, 40, 60). Bytes are Windows-1252 text.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/si_records.h"

namespace orv {

// Card bytes to a UTF-8 text: stops at the first NUL byte; each byte is one character.
std::string CardText(std::span<const uint8_t> bytes);

// Fixed layout (1-based): 1-20 OwnerText1, 21-40 OwnerText2, 41-44 OwnerText5,
// 45-80 OwnerText4, 81-96 OwnerText6, 97-112 OwnerText7. Each field stops at a NUL byte and
// loses trailing blanks; fields past the end of bytes stay empty.
void DecodeFixedOwnerTexts(std::span<const uint8_t> bytes, TSIKaart& card);

// Separated layout: fields split at ";" (text from the first NUL byte on is ignored).
// Field 1 -> OwnerText2, 2 -> OwnerText1, 3 -> OwnerText3, 5 -> OwnerText4, 11 -> OwnerText5.
void DecodeSeparatedOwnerTexts(std::span<const uint8_t> bytes, TSIKaart& card);

// The fields of the separated layout: an empty field between two separators counts, text
// after the last separator counts when not empty.
std::vector<std::string> SplitOwnerFields(std::span<const uint8_t> bytes);

}  // namespace orv
