// Generic query reading and the two export writers of the database editor.
#include "orvalis/db/table_export.h"

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <stdexcept>

#include "common/utf8.h"
#include "orvalis/db/column_text.h"
#include "orvalis/db/db_error.h"
#include "orvalis/db/schema.h"
#include "orvalis/db/statement.h"

namespace orv {
namespace {

// When withRowid is set, result column 0 is the rowid. It is left out of columns and cells and
// goes into rowids instead, so rowids[k] belongs to rows[k]. For example, "SELECT rowid, *" on a
// three-column table gives three column names.
TableData Gather(Statement& s, bool withRowid) {
    TableData data;
    const int first = withRowid ? 1 : 0;
    for (int i = first; i < s.ColumnCount(); ++i) data.columns.push_back(s.ColumnName(i));
    while (s.Step()) {
        std::vector<TableCell> row;
        for (int i = first; i < s.ColumnCount(); ++i) {
            TableCell cell;
            // The type is read before Text, because fetching the text can convert the stored value
            // and change what sqlite3_column_type reports.
            const int type = sqlite3_column_type(s.Handle(), i);
            if (type != SQLITE_NULL) cell.text = s.Text(i);
            // Only values stored as integer or float count as numbers. A text holding digits, such
            // as '42', stays text.
            cell.number = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
            row.push_back(std::move(cell));
        }
        if (withRowid) data.rowids.push_back(s.Int64(0));
        data.rows.push_back(std::move(row));
    }
    return data;
}

// With an empty function nothing is called. Otherwise it is called at every multiple of 100 rows
// and once when done, e.g. 250 rows give calls at 100, 200 and a final call with 250.
void Progress(const ExportProgress& p, int n, bool done) {
    if (p && (done || n % 100 == 0)) p(n, done);
}

// A limit of -1 exports every row. Otherwise the limit caps the count: 250 rows with limit 100
// give 100, and limit 0 gives only the header.
int RowCount(const TableData& data, const ExportChoice& choice) {
    const int all = static_cast<int>(data.rows.size());
    return choice.limit < 0 ? all : std::min(all, choice.limit);
}

std::string CsvField(const std::string& text) {
    // Quotes a field only when it holds ';', '"', CR or LF. Inner quotes are doubled, so a"b
    // becomes "a""b".
    if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Closes a workbook still owned when WriteXlsx leaves through an exception. On the normal path
// ownership is released before the explicit close, so the workbook is not closed twice.
struct WorkbookCloser {
    void operator()(lxw_workbook* wb) const {
        if (wb) workbook_close(wb);
    }
};

}  // namespace

TableData RunQuery(Database& db, const std::string& sql) {
    Statement s = db.Prepare(sql);
    return Gather(s, false);
}

TableData ReadTable(Database& db, const std::string& table) {
    const TableDef& def = TableByName(table);
    // The table name in the SQL is the schema's own spelling from def, never the caller's text.
    Statement s = db.Prepare("SELECT rowid, * FROM " + Quoted(def.name) + " ORDER BY rowid");
    return Gather(s, true);
}

void UpdateCell(Database& db, const std::string& table, long long rowid, const std::string& column,
                const std::optional<std::string>& value) {
    const TableDef& def = TableByName(table);
    const ColumnDef* col = def.Find(column);
    if (!col) throw DbError(DbErrorKind::Other, "Unknown column " + column);
    // The column is checked against the schema and written with its schema name. The value passes
    // through StorableText before it is bound.
    Statement s = db.Prepare("UPDATE " + Quoted(def.name) + " SET " + Quoted(col->name) + " = ?1 WHERE rowid = ?2");
    if (value) s.Bind(1, StorableText(def, *col, *value));
    else s.BindNull(1);
    s.Bind(2, static_cast<int64_t>(rowid));
    s.Run();
}

bool IsReadOnlySql(Database& db, const std::string& sql) {
    Statement s = db.Prepare(sql);
    // The statement is only prepared, never stepped, so testing a query changes nothing. As with
    // RunQuery, only the first statement of the text is considered.
    return sqlite3_stmt_readonly(s.Handle()) != 0;
}

std::optional<int> ParseExportLimit(const std::string& text) {
    if (text.empty() || text == "All") return -1;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // The overflow check runs before the multiply. The largest n reaching it is 100000000,
        // giving at most 1000000009, which fits an int. Signs, spaces and an empty digit run after
        // text are all rejected, e.g. "-5" and " 5" give nullopt.
        if (n > 100000000) return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

int WriteCsv(const TableData& data, const ExportChoice& choice, std::ostream& out, const ExportProgress& progress) {
    for (size_t i = 0; i < choice.columns.size(); ++i)
        out << (i ? ";" : "") << CsvField(data.columns.at(static_cast<size_t>(choice.columns[i])));
    out << "\r\n";
    const int n = RowCount(data, choice);
    for (int r = 0; r < n; ++r) {
        const auto& row = data.rows[static_cast<size_t>(r)];
        for (size_t i = 0; i < choice.columns.size(); ++i) {
            const TableCell& cell = row.at(static_cast<size_t>(choice.columns[i]));
            out << (i ? ";" : "") << CsvField(cell.text.value_or(""));
        }
        out << "\r\n";
        Progress(progress, r + 1, false);
    }
    Progress(progress, n, true);
    return n;
}

int WriteXlsx(const TableData& data, const ExportChoice& choice, const std::string& path,
              const ExportProgress& progress) {
    std::unique_ptr<lxw_workbook, WorkbookCloser> wb(workbook_new(path.c_str()));
    if (!wb) throw std::runtime_error("Cannot create " + path);
    lxw_worksheet* sheet = workbook_add_worksheet(wb.get(), "AbsDb");
    lxw_format* head = workbook_add_format(wb.get());
    format_set_bold(head);
    format_set_font_name(head, "Arial");
    format_set_font_size(head, 10);
    lxw_format* text = workbook_add_format(wb.get());
    format_set_font_name(text, "Arial");
    format_set_font_size(text, 10);
    lxw_format* number = workbook_add_format(wb.get());
    format_set_font_name(number, "Arial");
    format_set_font_size(number, 10);
    format_set_align(number, LXW_ALIGN_RIGHT);

    const int n = RowCount(data, choice);
    for (size_t i = 0; i < choice.columns.size(); ++i) {
        const size_t c = static_cast<size_t>(choice.columns[i]);
        // Widths are counted in UTF-8 characters over the header and the exported rows only. A
        // widest text of 10 gives 12, and one of 60 is capped at 50.
        size_t width = Utf8Length(data.columns.at(c));
        for (int r = 0; r < n; ++r) {
            const auto& cell = data.rows[static_cast<size_t>(r)][c];
            if (cell.text) width = std::max(width, Utf8Length(*cell.text));
        }
        const auto col = static_cast<lxw_col_t>(i);
        worksheet_set_column(sheet, col, col, static_cast<double>(std::min<size_t>(width + 2, 50)), nullptr);
        worksheet_write_string(sheet, 0, col, data.columns[c].c_str(), head);
    }
    for (int r = 0; r < n; ++r) {
        const auto& row = data.rows[static_cast<size_t>(r)];
        for (size_t i = 0; i < choice.columns.size(); ++i) {
            const TableCell& cell = row.at(static_cast<size_t>(choice.columns[i]));
            // NULL cells are left empty in the sheet; an empty text is still written as a string.
            if (!cell.text) continue;
            const auto xr = static_cast<lxw_row_t>(r + 1);
            const auto xc = static_cast<lxw_col_t>(i);
            // number is set only for integer and float values, whose text is numeric, so std::stod
            // reads it; "42" becomes 42.0.
            if (cell.number) worksheet_write_number(sheet, xr, xc, std::stod(*cell.text), number);
            else worksheet_write_string(sheet, xr, xc, cell.text->c_str(), text);
        }
        Progress(progress, r + 1, false);
    }
    // The workbook file is written by workbook_close. Progress reports done only after a
    // successful close.
    const lxw_error err = workbook_close(wb.release());
    if (err != LXW_NO_ERROR) throw std::runtime_error("Cannot write " + path + ": " + lxw_strerror(err));
    Progress(progress, n, true);
    return n;
}

}  // namespace orv
