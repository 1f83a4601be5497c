// Where the rehearsal finds the IOF XML 3.0 schema when none is given: beside the programs' shared data
// ("share/iof" next to the executables) or in a "shared/iof" folder in the folders above the programs or above
// the working folder, as a source checkout keeps it beside itself. A file counts only when it is the IOF 3.0
// schema (its target namespace).
#pragma once
#include <string>
#include <vector>

namespace orv::rehearsal {

// The places looked at, in order, for programs in binDir run from workingDir.
std::vector<std::string> IofSchemaCandidates(const std::string& binDir, const std::string& workingDir);

// The first candidate that is the IOF 3.0 schema; "" when there is none.
std::string FindIofSchema(const std::string& binDir, const std::string& workingDir);

}  // namespace orv::rehearsal
