// The classes an entry file names: each is matched to a class of the event by its code or
// its full name (without regard to case) and gets that class's code; a name no class has
// becomes a new class (code = the name cut to the column, full name = the name as written).
// The classes are only worked out here, without writing; Create saves them through the data
// module's record rules with their class days.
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

    // The code of the class an entry names; a name the event has no class of adds a class to
    // create. An empty name stays empty.
    std::string Resolve(const std::string& name);

    // The codes of the classes to create, in the order they were met.
    const std::vector<std::string>& Created() const { return created_; }
    // The classes to create.
    const std::vector<ClassRow>& ToCreate() const { return toCreate_; }

    // Saves the classes to create inside the caller's transaction; one that another program
    // created meanwhile is left as it is. Throws DbError.
    static void Create(TdmData& data, const std::vector<ClassRow>& classes);

private:
    void Remember(const ClassRow& c);

    std::unordered_map<std::string, std::string> byKey_;  // upper-case code or name -> code
    std::vector<std::string> created_;
    std::vector<ClassRow> toCreate_;
};

}  // namespace orv
