// Choosing and preparing the program directory, and the last event directory kept there.
#include "orvalis/shell/program_dir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "common/ini_file.h"
#include "orvalis/db/event_database.h"

namespace fs = std::filesystem;

namespace orv {

namespace {

// A working directory counts as the program directory when it already holds its files.
bool HoldsOrvalisFiles(const std::string& dir) {
    std::error_code ec;
    return fs::exists(JoinPath(dir, "runners.abs"), ec) || fs::is_directory(JoinPath(dir, "common"), ec);
}

}  // namespace

ProgramDirInputs ProcessProgramDirInputs(const std::optional<std::string>& override_) {
    return ProcessProgramFolderInputs(override_);
}

std::string ChooseProgramDir(const ProgramDirInputs& in) { return ChooseProgramFolder(in, "orvalis", HoldsOrvalisFiles); }

std::string PrepareProgramDir(const ProgramDirInputs& in) {
    const std::string dir = ChooseProgramDir(in);
    // An empty override counts as no override, so the parent check below runs only for a nonempty
    // --program-dir value.
    if (in.override_ && !in.override_->empty()) {
        std::error_code ec;
        // absolute() resolves a relative override against the current directory before its parent
        // is taken, so "events/x" is checked as <current dir>/events.
        const fs::path parent = fs::absolute(dir, ec).lexically_normal().parent_path();
        if (!fs::is_directory(parent, ec))
            throw std::runtime_error("the program directory " + dir + " cannot be created: " + parent.string() +
                                     " does not exist");
    }
    // The empty name stands for the directory itself, so it is created before "temp" and "common"
    // inside it.
    for (const char* sub : {"", "temp", "common"}) {
        std::error_code ec;
        const std::string p = *sub ? JoinPath(dir, sub) : dir;
        // The error code is ignored on purpose: the is_directory test decides, so a directory that
        // already exists passes and anything that is still not a directory afterwards throws.
        fs::create_directories(p, ec);
        if (!fs::is_directory(p)) throw std::runtime_error("cannot create the program directory " + p);
    }
    return dir;
}

namespace {

// Returns how many files it copied; a missing source tree gives 0 rather than an error.
// Subdirectories are recreated even when they are empty, and existing target files are skipped, so
// a second run copies only files added to the source since the first.
int CopyMissing(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_directory(from, ec)) return 0;
    int copied = 0;
    for (const auto& entry : fs::recursive_directory_iterator(from, ec)) {
        const fs::path target = to / fs::relative(entry.path(), from);
        if (entry.is_directory()) {
            fs::create_directories(target, ec);
            continue;
        }
        if (fs::exists(target)) continue;
        fs::create_directories(target.parent_path(), ec);
        // copy_file fails on an existing target with default options; the exists check above keeps
        // the operator's files out of that path.
        if (!fs::copy_file(entry.path(), target, ec) || ec)
            throw std::runtime_error("Cannot copy " + entry.path().string() + " to " + target.string());
        ++copied;
    }
    return copied;
}

}  // namespace

int SeedProgramDir(const std::string& shareDir, const std::string& programDir) {
    return CopyMissing(fs::path(shareDir) / "common", fs::path(programDir) / "common") +
           CopyMissing(fs::path(shareDir) / "localweb", fs::path(programDir) / "localweb");
}

std::string ShippedShareDir() {
    std::error_code ec;
    // On Linux /proc/self/exe links to the running executable. Where it cannot be read, the
    // relative "share" is used, which resolves against the current directory.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "share";
    return (exe.parent_path() / "share").string();
}

std::string OpenProgramDir(const std::optional<std::string>& override_) {
    // The directory is prepared before seeding, so "common" already exists when the shipped files
    // are copied into it.
    const std::string dir = PrepareProgramDir(ProcessProgramDirInputs(override_));
    SeedProgramDir(ShippedShareDir(), dir);
    return dir;
}

void CopyStyleSheets(const std::string& dir, const std::string& programDir) {
    for (const char* sheet : {"style.css", "style_p.css"}) {
        std::error_code ec;
        const fs::path from = fs::path(programDir) / "common" / sheet;
        const fs::path to = fs::path(dir) / sheet;
        if (fs::exists(to, ec) || !fs::exists(from, ec)) continue;
        if (!fs::copy_file(from, to, ec) || ec)
            throw std::runtime_error("Cannot copy " + from.string() + " to " + to.string() + ": " + ec.message());
    }
}

std::string LastEventDir(const std::string& programDir) {
    // Reads the program directory's own setup.ini on each call; the stored value is returned as it
    // is, without checking that the directory exists.
    return IniFile::Load(JoinPath(programDir, "setup.ini")).GetString("event", "dir", programDir);
}

void StoreLastEventDir(const std::string& programDir, const std::string& eventDir) {
    // The existing file is loaded first and only event/dir is changed, so the other sections and
    // keys of setup.ini survive the save.
    const std::string path = JoinPath(programDir, "setup.ini");
    IniFile ini = IniFile::Load(path);
    ini.Set("event", "dir", eventDir);
    ini.Save(path);
}

}  // namespace orv
