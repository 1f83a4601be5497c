// Import of an entry file into the event: checks the file's size, reads it with the reader of
// its type (text files as a stream of lines, XML files parsed whole), checks every record, then
// stores them all (entry_store). Nothing is stored when the file cannot be read.
#pragma once
#include <string>

#include "orvalis/db/tdm_data.h"
#include "orvalis/prep/entry_file.h"
#include "orvalis/prep/entry_store.h"

namespace orv {

// Largest entry file read (bytes): an IOF XML list of tens of thousands of entries is far
// smaller, so a larger file is refused before it is read at all.
inline constexpr size_t kMaxEntryFileBytes = 64u * 1024u * 1024u;

// Refuses (ImportError) a file that is missing or larger than maxBytes.
void CheckEntryFileSize(const std::string& path, size_t maxBytes = kMaxEntryFileBytes);

// Reads a file's bytes; throws ImportError when it is missing, unreadable or too large.
std::string ReadEntryFileBytes(const std::string& path, size_t maxBytes = kMaxEntryFileBytes);

// Reads the file's records with the reader of options.type and checks them; base is the
// new-runner record every runner starts from, today the entry date of entries that give none.
EntryFile ReadEntryFile(const std::string& path, const ImportOptions& options, const RunnerRow& base,
                        const Date& today);

// Reads and stores. Throws ImportError (naming the line or element) or DbError.
ImportReport ImportEntryFile(TdmData& data, const std::string& path, const ImportOptions& options, const Clock& clock);

// The type by its command-line name: qesta, zarn, ostrel, csv, iof3.
std::optional<EntryFileType> EntryFileTypeByName(const std::string& name);

}  // namespace orv
