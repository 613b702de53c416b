#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/process/process.h"
#include "platform/shell/background.h"

// The open and save dialogs of the desktop's zenity: run as a program with
// its arguments as a list (never a shell) on a task, its answer posted back.
namespace tolva::platform::shell {

struct FileFilter {
    std::string name;                   // shown in the dialog
    std::vector<std::string> patterns;  // "*.json"
};

struct PickOptions {
    bool several = false;  // more than one path may be picked
    bool folders = false;  // folders instead of files
    std::vector<FileFilter> filters;
};

// The picked paths, none when the dialog was cancelled; an error when it
// could not be shown or failed.
using Picked = std::function<void(Result<std::vector<std::string>>)>;

// The separator of several picked paths (the unit separator, which no path
// element holds in practice).
inline constexpr std::string_view kPickSeparator = "\x1f";

// The absolute path of `program` in the folders of `searchPath` (a PATH
// value; empty elements are skipped, never the working folder), or empty.
std::string findProgram(std::string_view program, std::string_view searchPath);

// zenity's arguments after the program for an open dialog, and for a save
// dialog suggesting `suggested`; `attach` is the X11 id of the window the
// dialog belongs to (empty: none).
std::vector<std::string> zenityOpenArgs(const PickOptions& options, std::string_view attach);
std::vector<std::string> zenitySaveArgs(std::string_view suggested, const PickOptions& options,
                                        std::string_view attach);

// What a zenity run means: exit 0 gives the paths it printed, exit 1 a
// cancel (no paths), anything else the failure.
Result<std::vector<std::string>> zenityAnswer(const process::Outcome& outcome);

// Runs zenity (`program` and `args`) on a task and hands its answer to
// `then` on the UI thread of `poster`'s window.
void pickWithZenity(const Poster& poster, std::string program, std::vector<std::string> args,
                    Picked then);

// The open and save dialogs attached to the X11 window `attach` (empty:
// none): zenity from `searchPath` when it is there, else the answer is a
// failure saying so at once (the caller then asks in the window).
void pickOpen(const Poster& poster, std::string_view attach, const PickOptions& options,
              std::string_view searchPath, Picked then);
void pickSave(const Poster& poster, std::string_view attach, std::string_view suggested,
              const PickOptions& options, std::string_view searchPath, Picked then);

}  // namespace tolva::platform::shell
