// Competitor filter over the Runner table.
#include "orvalis/prep/runner_filter.h"

#include "orvalis/prep/text_fields.h"
#include "orvalis/db/db_error.h"
#include "orvalis/db/schema.h"
#include "orvalis/db/statement.h"

namespace orv {

const std::vector<FilterField>& RunnerFilterFields() {
    static const std::vector<FilterField> fields = {
        {"number", "Number"},   {"firstname", "Firstname"}, {"lastname", "Lastname"}, {"codenr", "CodeNr"},
        {"codestr", "Code (str)"}, {"chipnr", "ChipNr"},   {"class", "Class"},        {"club", "Club"},
        {"country", "Country"}, {"group", "Start groupe"}, {"sex", "Sex"},           {"startdays", "Days"},
        {"resultlevel", "Result"}, {"organization", "Organization"}, {"email", "E-mail"}, {"id", "ID"},
    };
    return fields;
}

std::vector<int> FilterRunners(TdmData& data, const std::string& field, const std::string& text) {
    std::vector<int> out;
    if (field.empty() || text.empty()) {
        Statement s = data.ResultsDb().Prepare("SELECT id FROM Runner ORDER BY number, id");
        while (s.Step()) out.push_back(s.Int(0));
        return out;
    }
    const ColumnDef* col = TableByName(kRunnerTable).Find(field);
    if (!col) throw DbError(DbErrorKind::Other, "Runner has no field " + field);
    const bool integer = col->type == ColumnType::AutoInc || col->type == ColumnType::Int16 ||
                         col->type == ColumnType::Int32 || col->type == ColumnType::UInt16 ||
                         col->type == ColumnType::Int64 || col->type == ColumnType::Bool;
    const std::string sql = "SELECT id FROM Runner WHERE " + Quoted(col->name) +
                            (integer ? " = ?1" : " = ?1 COLLATE NOCASE") + " ORDER BY number, id";
    Statement s = data.ResultsDb().Prepare(sql);
    if (integer) s.Bind(1, WholeNumber(text).value_or(0));
    else s.Bind(1, text);
    while (s.Step()) out.push_back(s.Int(0));
    return out;
}

}  // namespace orv
