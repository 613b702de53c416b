#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/project/project.h"
#include "base/error.h"

// The project file (".rivoruv-project"): JSON with comments and trailing
// commas whose "folders" name the window's folders relative to the file.
// Every key, known or not, is kept as raw JSON text and written back; see
// README.md for the written form.
namespace tolva::app::project {

inline constexpr std::string_view kProjectExtension = ".rivoruv-project";

// One "folders" entry as read: its "path" (empty without one: the file's own
// folder) and all of its keys as raw JSON.
struct ProjectFolder {
    std::string path;
    std::map<std::string, std::string> extra;
    bool operator==(const ProjectFolder&) const = default;
};

// What reading a project file gave: on an error, the folders and keys read
// before it (none for unreadable text, the keys for a bad "folders", the
// folders before a bad "path").
struct ProjectRead {
    std::vector<ProjectFolder> folders;
    std::map<std::string, std::string> keys;
    std::optional<Error> error;
};

// Reads the project file at `path` through the safe reader (a FIFO or device
// is refused, never waited on).
ProjectRead readProject(const std::string& path);
// The same over the file's bytes.
ProjectRead readProjectText(std::string_view bytes);

// The bytes `project` is written as to `path`: its `meta` with "folders"
// rebuilt from its folders (each entry's kept keys, "path" relative to the
// file's folder), keys sorted, one tab per level, a final "\n".
std::string projectFileText(const Project& project, const std::string& path);

}  // namespace tolva::app::project
