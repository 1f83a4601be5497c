// Matching the class names of entries to the event's classes; creating the missing ones.
#include "orvalis/prep/entry_classes.h"

#include "common/text_case.h"
#include "common/text_trim.h"
#include "orvalis/db/schema.h"

namespace orv {

EntryClasses::EntryClasses(TdmData& data) {
    for (const ClassRow& c : data.ReadClasses()) Remember(c);
}

void EntryClasses::Remember(const ClassRow& c) {
    // A code wins over another class's full name.
    if (!c.name.empty()) byKey_.emplace(Utf8ToUpper(c.name), c.shortname);
    byKey_[Utf8ToUpper(c.shortname)] = c.shortname;
}

std::string EntryClasses::Resolve(const std::string& name) {
    const std::string wanted = Trim(name);
    if (wanted.empty()) return name;
    if (auto it = byKey_.find(Utf8ToUpper(wanted)); it != byKey_.end()) return it->second;
    ClassRow c;
    c.shortname = FitToColumn(*TableByName("Class").Find("shortname"), wanted);
    c.name = FitToColumn(*TableByName("Class").Find("name"), wanted);
    // A long name cut to the code's length may meet a class that is already there.
    if (auto it = byKey_.find(Utf8ToUpper(c.shortname)); it != byKey_.end()) {
        byKey_.emplace(Utf8ToUpper(wanted), it->second);
        return it->second;
    }
    c.sex.push_back('-');  // neither men's nor women's
    Remember(c);
    byKey_.emplace(Utf8ToUpper(wanted), c.shortname);
    created_.push_back(c.shortname);
    toCreate_.push_back(c);
    return c.shortname;
}

void EntryClasses::Create(TdmData& data, const std::vector<ClassRow>& classes) {
    for (ClassRow c : classes)
        if (!data.FindClass(c.shortname)) data.InsertClass(c);
}

}  // namespace orv
