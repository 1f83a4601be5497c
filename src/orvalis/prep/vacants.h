// Vacant places: n runners of a class named 1..n with the vacant name of the program settings
// as last name and the vacant start group, added in one transaction.
#pragma once
#include <string>

#include "orvalis/db/tdm_data.h"

namespace orv {

// Adds `count` vacant runners to the class; returns how many were added. Throws DbError.
int AddVacants(TdmData& data, const std::string& shortname, int count, const std::string& name = {});

}  // namespace orv
