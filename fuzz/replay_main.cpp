// Replays files through a harness: each argument is a file, or a folder whose
// files (at any depth) are replayed in name order. Used as an ordinary test
// under the sanitizers, and to check a finding by hand.

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/harness.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        fs::path arg = argv[i];
        if (fs::is_directory(arg)) {
            for (const auto& entry : fs::recursive_directory_iterator(arg)) {
                if (entry.is_regular_file()) files.push_back(entry.path());
            }
        } else if (fs::is_regular_file(arg)) {
            files.push_back(arg);
        } else {
            fmt::print(stderr, "no such file or folder: {}\n", arg.string());
            return 2;
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        fmt::print(stderr, "nothing to replay\n");
        return 2;
    }
    for (const fs::path& file : files) {
        // Named first, so that a crash says which input it was.
        fmt::print("{}\n", file.string());
        std::fflush(stdout);
        const std::vector<uint8_t> bytes = readFile(file);
        fuzzOne(bytes);
    }
    fmt::print("replayed {} inputs\n", files.size());
    return 0;
}
