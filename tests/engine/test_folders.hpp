#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

// A fresh folder per test, used as both XDG data and cache homes, removed afterwards.
class TestFolders {
public:
    TestFolders() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bv_test_XXXXXX").string();
        root_ = ::mkdtemp(tmpl.data());
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    }
    ~TestFolders() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_CACHE_HOME");
    }
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};
