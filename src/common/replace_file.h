// Writing a file whole or not at all: the text goes to "<path>.tmp", which then takes the
// place of the file, so a reader never sees half a file and a failed write leaves the old
// one as it was.
#pragma once
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orv {

// "Cannot write <path>: <reason>"
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws FileWriteError; no temporary file is left behind.
void ReplaceFile(const std::string& path, std::string_view bytes);
// The same with the text written by `write` into the temporary file's stream; what `write`
// throws goes on to the caller, the file as it was.
void ReplaceFile(const std::string& path, const std::function<void(std::ostream&)>& write);

}  // namespace orv
