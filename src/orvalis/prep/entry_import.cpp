// Entry import: the file's size, the reader of the type, the record checks, the store.
#include "orvalis/prep/entry_import.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "orvalis/prep/entry_text_stream.h"
#include "orvalis/prep/text_entry_readers.h"
#include "orvalis/prep/text_fields.h"
#include "orvalis/prep/xml_entry_readers.h"
#include "orvalis/prep/xml_load.h"

namespace orv {

namespace {

// Formats a byte count in binary megabytes with one decimal: 1572864 bytes gives "1.5 MB" and the
// 64 MiB limit gives "64.0 MB".
std::string Megabytes(uintmax_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return buf;
}

}  // namespace

void CheckEntryFileSize(const std::string& path, size_t maxBytes) {
    std::error_code ec;
    // The error_code overload does not throw, so a missing path and a path that cannot be examined
    // both come out as "File not found".
    if (!std::filesystem::is_regular_file(path, ec)) throw ImportError("File not found: " + path);
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) throw ImportError("Cannot read " + path + ": " + ec.message());
    if (size > maxBytes)
        throw ImportError(path + " is " + Megabytes(size) + "; entry files are read up to " + Megabytes(maxBytes) +
                          ", far more than any entry list needs");
}

// Checks the size first so that an oversized file is refused before any of it is read into memory.
std::string ReadEntryFileBytes(const std::string& path, size_t maxBytes) {
    CheckEntryFileSize(path, maxBytes);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    // A stream that failed without stopping at end of file, such as one that could not be opened,
    // is refused.
    if (!in && !in.eof()) throw ImportError("Cannot read " + path);
    return os.str();
}

EntryFile ReadEntryFile(const std::string& path, const ImportOptions& options, const RunnerRow& base,
                        const Date& today) {
    // Checked here as well because text readers stream lines from the path and never go through
    // ReadEntryFileBytes.
    CheckEntryFileSize(path);
    EntryFile file;
    switch (options.type) {
        case EntryFileType::Qesta:
        case EntryFileType::Iof3: {
            pugi::xml_document doc;
            // XML types are parsed from the whole byte buffer; the line table lets readers name
            // where an element came from.
            const XmlLines lines = LoadXml(ReadEntryFileBytes(path), doc, "The entry file");
            file = options.type == EntryFileType::Qesta ? ReadQestaEntryList(doc, lines, base, today)
                                                        : ReadIofEntryList(doc, lines, options, base);
            break;
        }
        case EntryFileType::Zarn:
        case EntryFileType::Ostrel:
        case EntryFileType::CsvExcel: {
            EntryTextStream lines(path, options.codePage);
            file = options.type == EntryFileType::Zarn     ? ReadZarnFile(lines, options, base)
                   : options.type == EntryFileType::Ostrel ? ReadOstrelFile(lines, base)
                                                           : ReadCsvEntryFile(lines, base);
            break;
        }
    }
    // Every record is checked only after the whole file has been read, so a failing record throws
    // before anything is stored.
    for (const EntryRecord& e : file.runners) RequireRunnerFits(e.runner, e.where);
    return file;
}

ImportReport ImportEntryFile(TdmData& data, const std::string& path, const ImportOptions& options,
                             const Clock& clock) {
    // The new-runner record is taken and the pending insert cancelled, so only its defaults are
    // used.
    const RunnerRow base = data.NewRunner();
    data.CancelRunnerInsert();
    const LocalDateTime now = clock.Now();
    const EntryFile file = ReadEntryFile(path, options, base, Date{now.year, now.month, now.day});
    ImportReport report = StoreEntries(data, file, options);
    // The plan's report knows nothing of skipped lines; they come from the reader's result.
    report.skipped = file.skipped;
    report.skippedCount = file.skippedCount;
    report.skipRule = file.skipRule;
    return report;
}

std::optional<EntryFileType> EntryFileTypeByName(const std::string& name) {
    if (name == "qesta") return EntryFileType::Qesta;
    if (name == "zarn") return EntryFileType::Zarn;
    if (name == "ostrel") return EntryFileType::Ostrel;
    if (name == "csv") return EntryFileType::CsvExcel;
    if (name == "iof3") return EntryFileType::Iof3;
    return std::nullopt;
}

}  // namespace orv
