// Entry import: file bytes, the reader of the type, the store.
#include "orvalis/prep/entry_import.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "orvalis/prep/text_entry_readers.h"
#include "orvalis/prep/text_fields.h"
#include "orvalis/prep/xml_entry_readers.h"
#include "orvalis/prep/xml_load.h"

namespace orv {

std::string ReadEntryFileBytes(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) throw ImportError("File not found: " + path);
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) throw ImportError("Cannot read " + path + ": " + ec.message());
    if (size > kMaxEntryFileBytes) throw ImportError(path + " is larger than 200 MB");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    if (!in && !in.eof()) throw ImportError("Cannot read " + path);
    return os.str();
}

EntryFile ReadEntryFile(const std::string& bytes, const ImportOptions& options, const RunnerRow& base,
                        const Date& today) {
    switch (options.type) {
        case EntryFileType::Qesta:
        case EntryFileType::Iof3: {
            pugi::xml_document doc;
            LoadXml(bytes, doc, "The entry file");
            return options.type == EntryFileType::Qesta ? ReadQestaEntryList(doc, base, today)
                                                        : ReadIofEntryList(doc, options, base);
        }
        case EntryFileType::Zarn:
        case EntryFileType::Ostrel:
        case EntryFileType::CsvExcel: {
            const auto lines = EntryTextLines(bytes, options.codePage);
            for (const std::string& l : lines) {
                const size_t at = l.find_first_not_of(" \t\xEF\xBB\xBF");
                if (at == std::string::npos) continue;
                if (l[at] == '<') throw ImportError("The file is an XML file, not a text entry file");
                break;
            }
            if (options.type == EntryFileType::Zarn) return ReadZarnFile(lines, options, base);
            if (options.type == EntryFileType::Ostrel) return ReadOstrelFile(lines, base);
            return ReadCsvEntryFile(lines, base);
        }
    }
    throw ImportError("Unknown entry file type");
}

ImportReport ImportEntryFile(TdmData& data, const std::string& path, const ImportOptions& options,
                             const Clock& clock) {
    const std::string bytes = ReadEntryFileBytes(path);
    const RunnerRow base = data.NewRunner();
    data.CancelRunnerInsert();
    const LocalDateTime now = clock.Now();
    const EntryFile file = ReadEntryFile(bytes, options, base, Date{now.year, now.month, now.day});
    ImportReport report = StoreEntries(data, file, options);
    report.skipped = file.skipped;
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
