// The classes an entry file names: each is matched to a class of the event by its code or
// its full name (without regard to case) and gets that class's code; a name no class has
// becomes a new class (code = the name cut to the column, full name = the name as written),
// created through the data module's record rules with its class days.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "orvalis/db/tdm_data.h"

namespace orv {

class EntryClasses {
public:
    // Reads the event's classes.
    explicit EntryClasses(TdmData& data);

    // The code of the class an entry names; creates the class when the event has none of
    // that name. An empty name stays empty. Throws DbError.
    std::string Resolve(const std::string& name);

    // The codes of the classes created, in the order they were met.
    const std::vector<std::string>& Created() const { return created_; }

private:
    void Remember(const ClassRow& c);

    TdmData& data_;
    std::unordered_map<std::string, std::string> byKey_;  // upper-case code or name -> code
    std::vector<std::string> created_;
};

}  // namespace orv
