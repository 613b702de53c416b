#pragma once

#include <filesystem>
#include <string>
#include <system_error>

// Where a test finds what the build put beside its executable (its pictures'
// folder, the helper programs it starts). Found at run time, so that no build
// folder's absolute path is compiled in: the objects are the same in every
// clone, and a compiler cache shared between clones serves them all.
namespace tolva::testing {

// The folder of the running executable.
inline const std::string& executableDir() {
    static const std::string dir = [] {
        std::error_code error;
        auto self = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::string(".") : self.parent_path().string();
    }();
    return dir;
}

// `name` in the folder of the running executable.
inline std::string besideExecutable(const char* name) {
    return executableDir() + "/" + name;
}

}  // namespace tolva::testing

// The test programs' pictures land beside them.
#define TOLVA_ARTIFACT_DIR (::tolva::testing::executableDir().c_str())
