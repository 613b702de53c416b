#pragma once

#include <string>

// A generated git repository for the benchmarks of status readers: 50,000
// tracked files in 2,000 folders, 5,000 of them modified and 2,000 untracked.
namespace tolva::bench {

inline constexpr int kRepoFolders = 2000, kRepoFilesPerFolder = 25;

// The path of file `file` of folder `folder`, relative to the repository.
std::string repoFileName(int folder, int file);

// The repository, made once per run for each kind; with `ignored` it also
// holds a build folder of 2,000 ignored files and 500 ignored files beside
// tracked ones. Empty when git failed.
const std::string& generatedRepository(bool ignored);

}  // namespace tolva::bench
