#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

// The Windows form of installing the launcher: the launcher's folder joins
// the user's `Path` value. Only the list operation runs here; the registry
// and the broadcast of the change sit behind `UserPathStore`.
namespace tolva::app::cli {

struct PathAppend {
    std::string value;
    bool changed = false;
};

// `current` with `folder` appended, unless an entry already names it (letter
// case, "/" for "\", surrounding quotes and blanks, and trailing separators
// beyond a drive root ignored), in which case `current` comes back as it
// was. Blank entries are dropped from a changed value.
PathAppend appendWindowsPath(std::string_view current, std::string_view folder);

// The user's `Path` value and the notice that it changed.
class UserPathStore {
public:
    virtual ~UserPathStore() = default;
    // The value; empty when it is missing.
    virtual Result<std::string> read() = 0;
    // Stores the value (as an expandable string).
    virtual Result<void> write(const std::string& value) = 0;
    // Tells running programs that the environment changed; failures are not
    // reported.
    virtual void broadcastChange() = 0;
};

// Adds `folder` to the store's value when it is not already there; nothing
// is written or broadcast when it is.
Result<void> addWindowsUserPath(UserPathStore& store, std::string_view folder);

}  // namespace tolva::app::cli
