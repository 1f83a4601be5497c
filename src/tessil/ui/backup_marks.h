// The check marks of the backup dialog's card list: "&Mark" checks every entry containing the number text
// (an empty text unchecks all); a double-click inverts every mark; the card numbers of a backup file's lines.
#pragma once
#include <string>
#include <vector>

namespace orv {

std::vector<bool> MarkEntries(const std::vector<std::string>& entries, std::vector<bool> marks, const std::string& filter);
std::vector<bool> InvertMarks(std::vector<bool> marks);

// Field 1 (the card number) of a raw backup line split at runs of blanks; empty when the line has none.
std::string BackupLineCard(const std::string& line);

}  // namespace orv
