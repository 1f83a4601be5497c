// A benchmark's own folder below the system's temporary folder, removed with everything in it
// when the benchmark ends.
#pragma once
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace orv::bench {

class TempFolder {
public:
    // "orv_bench_<name>_<random number>"
    explicit TempFolder(const std::string& name) {
        std::random_device rd;
        path = std::filesystem::temp_directory_path() / ("orv_bench_" + name + "_" + std::to_string(rd()));
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The sub-folder, made when missing.
    std::string Sub(const std::string& name) const {
        std::filesystem::create_directories(path / name);
        return (path / name).string();
    }

    std::filesystem::path path;
};

}  // namespace orv::bench
