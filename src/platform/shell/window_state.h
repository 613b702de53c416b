#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/error.h"

namespace tolva::platform::shell {

// Where a window was, saved under a key so that it reopens there. Positions
// and sizes are in screen units; `physical` holds the same bounds in pixels.
struct SavedBounds {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximised = false;
    bool fullScreen = false;
    int physicalX = 0;
    int physicalY = 0;
    int physicalWidth = 0;
    int physicalHeight = 0;

    friend bool operator==(const SavedBounds&, const SavedBounds&) = default;
};

// `window-state.json`: one JSON object keyed by saved-bounds key. A missing or
// damaged file counts as empty; a damaged record is ignored.
class WindowStateFile {
public:
    explicit WindowStateFile(std::filesystem::path file) : file_(std::move(file)) {}

    std::optional<SavedBounds> load(const std::string& key) const;
    // Replaces the record of `key`, keeping the others, and writes the file
    // through a temporary file and a rename.
    Result<void> save(const std::string& key, const SavedBounds& bounds) const;

    const std::filesystem::path& path() const { return file_; }

private:
    std::filesystem::path file_;
};

}  // namespace tolva::platform::shell
