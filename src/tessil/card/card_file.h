// The card file: a text form of a CardImage ("kind K" and "block N HEX" lines), read by
// tessil-cli decode and the station simulator.
#pragma once
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tessil/card/card_image.h"

namespace orv {

// A card file that cannot be read; the message names the line.
class CardFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses a card file. Throws CardFileError.
CardImage ParseCardFile(std::string_view text);
CardImage ReadCardFile(std::istream& in);

// Writes "kind K" and one "block N HEX" line per block (upper-case hex), in block order.
void WriteCardFile(std::ostream& out, const CardImage& image);
std::string CardFileText(const CardImage& image);

}  // namespace orv
