#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tolva::app {
struct Doc;
}

namespace tolva::app::project {

// One go-to entry: an open document or a project file, with the class masks
// that let a scorer skip it cheaply.
struct GotoFile {
    // The open document it stands for; none for a project file.
    std::weak_ptr<Doc> tab;
    // The project file's absolute path; the document's path for a tab.
    std::string path;
    // A file's base name or a tab's title: shown and matched first.
    std::string label;
    // The display path (`Project::rel`); empty for an untitled tab.
    std::string detail;
    uint64_t labelMask = 0;
    uint64_t detailMask = 0;
    bool labelASCII = true;
    bool detailASCII = true;
};

}  // namespace tolva::app::project
