// Places of a race through the result engine's gathering and storing.
#include "orvalis/results/calc_places.h"

#include "orvalis/results/calculate_places.h"
#include "orvalis/results/db_report_data.h"

namespace orv {

size_t CalcAndStorePlaces(TdmData& data, int race) {
    DbReportData source(data);
    const auto places = ComputeStoredPlaces(source, source.ClassNames(), race);
    source.StorePlaces(race, places);
    return places.size();
}

}  // namespace orv
