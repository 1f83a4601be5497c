// Rental chips from a chips file: one chip number per line, a used line marked by a leading
// ".". Runners without a chip, or with the chip "RENT" (any case), get the next unused chip in
// table order and are marked as renting it. A chip that a runner already carries is skipped
// (left unmarked in the file, so it is offered again once nobody carries it).
#pragma once
#include <string>

#include "orvalis/db/tdm_data.h"
#include "orvalis/prep/list_file.h"

namespace orv {

struct ChipsOutcome {
    int assigned = 0;
    int missing = 0;
    int skipped = 0;  // free lines passed over because a runner carries that chip
};

// Assigns and marks the used lines in `chips`; the caller saves the file.
ChipsOutcome AssignRentalChips(TdmData& data, ListFile& chips);

// The same with the chips file at `path`: read, assigned from, and saved with the used lines
// marked. Throws what reading, assigning or saving throws.
ChipsOutcome AssignRentalChipsFromFile(TdmData& data, const std::string& path);

// "Assigned:" n, a line break, "Missing:" m; when chips were skipped, a line break and
// "Skipped (carried by other runners):" k.
std::string ChipsMessage(const ChipsOutcome& o);

}  // namespace orv
