/*
 * Reads project file bytes into folder entries and raw key texts, and turns a project back into
 * bytes. Reading strips comments, checks the whole text as JSON and only then cuts it into spans,
 * so the span helpers work on text that has already parsed. Values travel as raw text; a folder's
 * "path" alone is decoded on reading and rebuilt on writing. A failed read returns early, with the
 * error beside what was filled so far.
 */
#include "app/services/project/project_file.h"

#include <algorithm>

#include "app/services/project/jsonc.h"
#include "base/nul_byte.h"
#include "platform/sys/files.h"
#include "platform/sys/read_file.h"

namespace tolva::app::project {

namespace {

namespace sys = platform::sys;

// The result is a view into `text` and is good only while that buffer lives.
std::string_view spanText(std::string_view text, Span s) {
    return text.substr(s.begin, s.end - s.begin);
}

// The members of the object at `object` as a map, the last of equal keys
// winning.
std::map<std::string, std::string> rawMap(std::string_view text, Span object) {
    // Assignment in text order lets a later duplicate replace an earlier one: `{"a": 1, "a": 2}`
    // leaves "2". Values are copied, so the map outlives `text`.
    std::map<std::string, std::string> out;
    for (auto& m : objectMembers(text, object))
        out[std::move(m.key)] = std::string(spanText(text, m.value));
    return out;
}

bool startsWith(std::string_view raw, char c) {
    return !raw.empty() && raw.front() == c;
}

}  // namespace

ProjectRead readProjectText(std::string_view bytes) {
    ProjectRead out;
    // Before the comments go, so the offset is the file's.
    if (auto nul = nulByteError(bytes)) {
        out.error = Error{*nul};
        return out;
    }
    const std::string text = projStripJSONC(bytes);
    if (auto ok = checkJSON(text); !ok) {
        out.error = ok.error();
        return out;
    }
    // Valid JSON need not be an object: `[1, 2]` passes the check above and is refused here.
    const Span top = valueAt(text, 0);
    if (!startsWith(spanText(text, top), '{')) {
        out.error = Error{"the project file is not a JSON object"};
        return out;
    }
    // Stored before "folders" is examined, so the errors below still return the keys.
    out.keys = rawMap(text, top);
    const auto folders = out.keys.find("folders");
    if (folders == out.keys.end()) return out;
    // A view of the string held in `out.keys`, with offsets from 0; that map must stay unchanged
    // while the spans are in use.
    const std::string_view list = folders->second;
    const Span listSpan{0, list.size()};
    auto elements = arrayElements(list, listSpan);
    // `all_of` is true for no elements, so the "[" has to be tested separately. The whole list is
    // checked before any entry is taken: `[{"path": "a"}, 3]` yields no folders.
    const bool objects = startsWith(list, '[') &&
                         std::all_of(elements.begin(), elements.end(),
                                     [&](Span e) { return startsWith(spanText(list, e), '{'); });
    if (!objects) {
        out.error = Error{"\"folders\" is not an array of objects"};
        return out;
    }
    for (const Span e : elements) {
        ProjectFolder folder{{}, rawMap(list, e)};
        if (const auto path = folder.extra.find("path"); path != folder.extra.end()) {
            // A raw `7` or `null` fails here, before the entry is added.
            auto decoded = decodeString(path->second);
            if (!decoded) {
                out.error = Error{"a folder's \"path\" is not a string"};
                return out;
            }
            folder.path = std::move(*decoded);
        }
        out.folders.push_back(std::move(folder));
    }
    return out;
}

ProjectRead readProject(const std::string& path) {
    auto content = sys::readRegularFile(path);
    if (!content) return ProjectRead{{}, {}, content.error()};
    return readProjectText(content->bytes);
}

void Project::loadProjectFields(const std::string& projectPath,
                                const std::vector<ProjectFolder>& entries,
                                std::map<std::string, std::string> keys) {
    // The keys are replaced while `folders` is added to, so folders already in the project stay in
    // front.
    meta = std::move(keys);
    folderMeta.clear();
    const std::string home(sys::folderOf(sys::cleanPath(projectPath)));
    for (const auto& entry : entries) {
        const std::string folder =
            sys::cleanPath(entry.path.starts_with('/') ? entry.path : joinPath(home, entry.path));
        folders.push_back(folder);
        // Keyed by the same cleaned path as in `folders`, which is how `projectFileText` finds the
        // keys again.
        folderMeta[folder] = entry.extra;
    }
}

std::string projectFileText(const Project& project, const std::string& path) {
    std::map<std::string, std::string> top = project.meta;
    const std::string home(sys::folderOf(sys::cleanPath(path)));
    std::string list;
    for (const auto& folder : project.folders) {
        std::map<std::string, std::string> entry;
        if (const auto kept = project.folderMeta.find(folder); kept != project.folderMeta.end())
            entry = kept->second;
        const auto relative = relativeTo(home, sys::cleanPath(folder));
        // Overwrites the kept "path", which may be relative to another file's folder. Without a
        // relative form the folder is written as it stands.
        entry["path"] = quoteJSON(relative ? *relative : folder);
        std::string object = "\n\t\t{";
        const char* comma = "";
        for (const auto& [key, raw] : entry) {
            object += comma;
            object += "\n\t\t\t" + quoteJSON(key) + ": " + relayJSON(raw, 3);
            comma = ",";
        }
        list += (list.empty() ? "" : ",") + object + "\n\t\t}";
    }
    top["folders"] = list.empty() ? "[]" : "[" + list + "\n\t]";
    std::string out = "{";
    const char* comma = "";
    for (const auto& [key, raw] : top) {
        out += comma;
        // "folders" was laid out above at its final depth; other values still need their tabs.
        out += "\n\t" + quoteJSON(key) + ": " + (key == "folders" ? raw : relayJSON(raw, 1));
        comma = ",";
    }
    return out + "\n}\n";
}

}  // namespace tolva::app::project
