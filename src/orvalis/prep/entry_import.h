// Import of an entry file into the event: reads the whole file with the reader of its type,
// then stores it (entry_store). Nothing is stored when the file cannot be read.
#pragma once
#include <string>

#include "orvalis/db/tdm_data.h"
#include "orvalis/prep/entry_file.h"
#include "orvalis/prep/entry_store.h"

namespace orv {

// Largest entry file read (bytes).
inline constexpr size_t kMaxEntryFileBytes = 200u * 1024u * 1024u;

// Reads a file's bytes; throws ImportError when it is missing, unreadable or too large.
std::string ReadEntryFileBytes(const std::string& path);

// Reads the file's records with the reader of options.type; base is the new-runner record
// every runner starts from, today the entry date of entries that give none.
EntryFile ReadEntryFile(const std::string& bytes, const ImportOptions& options, const RunnerRow& base,
                        const Date& today);

// Reads and stores. Throws ImportError (naming the line or element) or DbError.
ImportReport ImportEntryFile(TdmData& data, const std::string& path, const ImportOptions& options, const Clock& clock);

// The type by its command-line name: qesta, zarn, ostrel, csv, iof3.
std::optional<EntryFileType> EntryFileTypeByName(const std::string& name);

}  // namespace orv
