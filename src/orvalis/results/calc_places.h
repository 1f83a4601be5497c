// "Calc. place" as the main window starts it: the places of a race computed class by class
// and stored in the result rows. Kept apart from the window code so that the result
// engine's record types stay inside this one file.
#pragma once
#include <cstddef>

namespace orv {

class TdmData;

// Computes and stores the places of race `race`; returns the number of runners placed.
// Throws DbError on database errors.
size_t CalcAndStorePlaces(TdmData& data, int race);

}  // namespace orv
