// The serial port's text terminator in its settings form "#13#10": "#" and a decimal byte value, repeated.
#pragma once
#include <string>
#include <vector>

#include "tessil/link/bytes.h"

namespace orv {

inline const Bytes kDefaultTerminator{13, 10};

// Parses the "#"-separated decimal values. Throws ComError on a part that is not a number or a value above 255
// (out is then reset to the default "\r\n"), and on an empty result.
Bytes ParseTerminator(const std::string& text);

// Takes every complete piece (without its terminator) off the front of buffer; the rest stays for later.
std::vector<Bytes> TakeTerminated(Bytes& buffer, const Bytes& terminator);

// "#" and the decimal value of each byte.
std::string FormatTerminator(const Bytes& terminator);

}  // namespace orv
