#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace tolva::platform::shell {

// A fresh directory under the system's temporary directory, removed with its
// contents at the end of a test.
class TestDir {
public:
    TestDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tolva-shell-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~TestDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace tolva::platform::shell
