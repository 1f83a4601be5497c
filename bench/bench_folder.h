// A benchmark's own folder below the system's temporary folder, removed with everything in it
// when the benchmark ends; or a folder named by an environment variable, kept for the next run.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace orv::bench {

class TempFolder {
public:
    // "orv_bench_<name>_<random number>", or the folder the variable keepEnv names when set.
    explicit TempFolder(const std::string& name, const char* keepEnv = nullptr) {
        const char* keep = keepEnv ? std::getenv(keepEnv) : nullptr;
        keep_ = keep && *keep;
        if (keep_) {
            path = keep;
        } else {
            std::random_device rd;
            path = std::filesystem::temp_directory_path() / ("orv_bench_" + name + "_" + std::to_string(rd()));
        }
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ec;
        if (!keep_) std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The sub-folder, made when missing.
    std::string Sub(const std::string& name) const {
        std::filesystem::create_directories(path / name);
        return (path / name).string();
    }

    std::filesystem::path path;

private:
    bool keep_ = false;
};

}  // namespace orv::bench
