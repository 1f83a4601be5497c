// A decoded card as JSON text (tessil-cli decode).
#pragma once
#include <string>

#include "common/si_records.h"

namespace orv {

// Object with CardKind, CardNumber, AltNumber, Raw8, Raw9, PunchCount, OwnerText1..11,
// Clear, Start, Check, Finish and Punches (the valid punches), one punch per line.
std::string CardToJson(const TSIKaart& card);

}  // namespace orv
