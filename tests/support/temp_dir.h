// A fresh temporary directory per test, removed afterwards.
#pragma once
#include <filesystem>
#include <random>
#include <string>

namespace orv::test {

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        // The name joins two draws of std::random_device, so two TempDir objects, even in parallel
        // test processes, are unlikely to get the same folder.
        path_ = std::filesystem::temp_directory_path() / ("orv_test_" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    std::string Path() const { return path_.string(); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace orv::test
